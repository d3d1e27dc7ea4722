#pragma once

// Operations on 3x3 float matrices (row order) and 3-vectors held by the caller.
class CMatrix {
public:
    void SetUnitMatrix(float m[3][3]);
    void SetDiagonalMatrix(float m[3][3], const float d[3]);
    // Gauss-Jordan inverse, pivoting on the first column only; false (and the
    // identity in out) on a zero pivot.
    bool Inversion(const float in[3][3], float out[3][3]);
    // Gauss-Jordan inverse without pivoting or zero test; always true.
    bool PseudoInv(const float in[3][3], float out[3][3]);
    // y = m * x.
    void Solve(const float m[3][3], const float x[3], float y[3]);
    // x = PseudoInv(m) * b; always true.
    bool SolveEqu(const float m[3][3], const float b[3], float x[3]);
    // c = a * b; c may be a or b.
    void matrixMul(const float a[3][3], const float b[3][3], float c[3][3]);
};
