/*
 * Small linear algebra on caller-owned 3x3 arrays; the class keeps no state, so calls are
 * independent. Both inverses reduce a copy of the input to the identity while applying the same
 * row steps to an identity matrix, which thereby becomes the inverse. SolveEqu chains the
 * unpivoted inverse with Solve, and the products are built in a local array before being copied
 * out.
 */
#include "calc/Matrix.h"

#include <cmath>
#include <cstring>
#include <utility>

void CMatrix::SetUnitMatrix(float m[3][3])
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[r][c] = r == c ? 1.0f : 0.0f;
        }
    }
}

void CMatrix::SetDiagonalMatrix(float m[3][3], const float d[3])
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[r][c] = r == c ? d[r] : 0.0f;
        }
    }
}

bool CMatrix::Inversion(const float in[3][3], float out[3][3])
{
    float w[3][6];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            w[r][c] = in[r][c];
            w[r][c + 3] = r == c ? 1.0f : 0.0f;
        }
    }
    // Sets the result for the failure return. It is written before the pivot search reads in
    // again, so out and in must be separate arrays.
    SetUnitMatrix(out);

    int pivotRow = 0;
    if (std::fabs(in[1][0]) > std::fabs(in[0][0])) {
        pivotRow = 1;
    }
    if (std::fabs(in[2][0]) > std::fabs(in[pivotRow][0])) {
        pivotRow = 2;
    }
    if (pivotRow != 0) {
        // All six columns move together, so the right half records the exchange and the finished
        // inverse needs no reordering.
        for (int c = 0; c < 6; ++c) {
            std::swap(w[0][c], w[pivotRow][c]);
        }
    }

    for (int j = 0; j < 3; ++j) {
        const float pivot = w[j][j];
        if (pivot == 0.0f) {
            return false;
        }
        const float inv = 1.0f / pivot;
        for (int c = 0; c < 6; ++c) {
            w[j][c] *= inv;
        }
        for (int r = 0; r < 3; ++r) {
            if (r == j) {
                continue;
            }
            // Copied first because the loop sets w[r][j] itself to 0 on its way across the row.
            const float f = w[r][j];
            for (int c = 0; c < 6; ++c) {
                w[r][c] -= f * w[j][c];
            }
        }
    }

    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out[r][c] = w[r][c + 3];
        }
    }
    return true;
}

bool CMatrix::PseudoInv(const float in[3][3], float out[3][3])
{
    float w[3][3];
    std::memcpy(w, in, sizeof(w));
    SetUnitMatrix(out);
    for (int j = 0; j < 3; ++j) {
        // The pivot is saved because w[j][j] becomes 1 partway through the loop, while out's row
        // still has to be divided by the old value.
        const float d = w[j][j];
        for (int c = 0; c < 3; ++c) {
            w[j][c] /= d;
            out[j][c] /= d;
        }
        for (int r = 0; r < 3; ++r) {
            if (r == j) {
                continue;
            }
            const float f = w[r][j];
            for (int c = 0; c < 3; ++c) {
                w[r][c] -= f * w[j][c];
                out[r][c] -= f * out[j][c];
            }
        }
    }
    return true;
}

void CMatrix::Solve(const float m[3][3], const float x[3], float y[3])
{
    float r[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = 0.0f;
        for (int k = 0; k < 3; ++k) {
            r[i] += m[i][k] * x[k];
        }
    }
    std::memcpy(y, r, sizeof(r));
}

// Usable only where each diagonal pivot is nonzero when its turn comes, as the return value
// reports nothing. x may be the same array as b, because Solve buffers its result.
bool CMatrix::SolveEqu(const float m[3][3], const float b[3], float x[3])
{
    float inv[3][3];
    PseudoInv(m, inv);
    Solve(inv, b, x);
    return true;
}

void CMatrix::matrixMul(const float a[3][3], const float b[3][3], float c[3][3])
{
    // Writing straight into c would overwrite elements of a or b that later sums still read.
    float r[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = 0.0f;
            for (int k = 0; k < 3; ++k) {
                r[i][j] += a[i][k] * b[k][j];
            }
        }
    }
    std::memcpy(c, r, sizeof(r));
}
