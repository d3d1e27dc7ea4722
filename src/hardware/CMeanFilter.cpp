/*
 * Works on a temperature matrix in place, with -1.0 marking an empty cell that is left out of sums
 * and means. The stages that look at neighbouring cells take pointers to the map's rows in key
 * order, compute on a copy indexed by plain row numbers, and write results back through the
 * pointers. The stages do not call one another, so their order is the caller's choice: the two
 * outlier stages create empty cells, and dealOutlier() fills them from the nearest valid one.
 */
#include "hardware/CMeanFilter.h"

#include <cmath>
#include <string>

#include <fmt/format.h>
#include <fmt/printf.h>
#include <spdlog/spdlog.h>

namespace {

using Matrix = CMeanFilter::TemperatureMatrix;
using Rows = CMeanFilter::Rows;

// The matrix rows in key order; empty, with a log line, when a row's length
// differs from the first row's.
std::vector<std::vector<float>*> rowsInOrder(Matrix& matInput, const char* stage)
{
    // The pointers lead into the caller's map, so they hold only while no row is erased from it.
    std::vector<std::vector<float>*> rows;
    rows.reserve(matInput.size());
    for (auto& [key, row] : matInput) {
        if (!rows.empty() && row.size() != rows.front()->size()) {
            spdlog::info("{}: row {} has {} cells, the first row {}; matrix left alone", stage, key, row.size(),
                         rows.front()->size());
            // Callers take an empty result as the signal to stop, before anything has been
            // written.
            return {};
        }
        rows.push_back(&row);
    }
    return rows;
}

Rows copyRows(const std::vector<std::vector<float>*>& rows)
{
    Rows copy;
    copy.reserve(rows.size());
    for (const std::vector<float>* row : rows) {
        copy.push_back(*row);
    }
    return copy;
}

// Sum and count of the valid cells of a size x size block at (r0, c0).
struct SBlockSum {
    float sum = 0.0f;
    uint32_t count = 0;
};

// Does no bounds check: the caller must keep r0 + size and c0 + size within the matrix. A count of
// 0 means the block has no valid cell, and the caller must not divide by it.
SBlockSum blockSum(const Rows& a, size_t r0, size_t c0, size_t size)
{
    SBlockSum s;
    for (size_t i = 0; i < size; ++i) {
        const std::vector<float>& row = a[r0 + i];
        for (size_t j = 0; j < size; ++j) {
            float v = row[c0 + j];
            if (CMeanFilter::IsTemperatureValid(v)) {
                s.sum += v;
                ++s.count;
            }
        }
    }
    return s;
}

std::string rowText(const std::vector<float>& row)
{
    std::string text;
    for (float v : row) {
        text += fmt::sprintf("%f ", v);
    }
    return text;
}

} // namespace

void CMeanFilter::meanFilterOverRange(TemperatureMatrix& matInput, int window)
{
    if (matInput.empty()) {
        return;
    }
    std::vector<std::vector<float>*> rows = rowsInOrder(matInput, "meanFilterOverRange");
    if (rows.empty()) {
        return;
    }
    Rows a = copyRows(rows);
    const size_t r = a.size();
    const size_t c = a.front().size();
    // A negative window means as many cells as there are rows. The block is then cut to the
    // smaller dimension: a 4 x 6 matrix with window -1 uses 4 x 4 blocks at columns 0, 1 and 2.
    size_t w = window < 0 ? r : static_cast<size_t>(window);
    w = std::min({w, r, c});
    if (w < 1) {
        return;
    }
    for (size_t r0 = 0; r0 + w <= r; ++r0) {
        for (size_t c0 = 0; c0 + w <= c; ++c0) {
            SBlockSum s = blockSum(a, r0, c0, w);
            if (s.count == 0) {
                continue;
            }
            // The mean is taken before any cell of the block is dropped, so all its cells are
            // judged alike. For 30, 30, 30 and 70 it is 40: 70 is 30 away and goes, while the
            // others are 10 away and stay.
            float mean = s.sum / static_cast<float>(s.count);
            for (size_t i = 0; i < w; ++i) {
                for (size_t j = 0; j < w; ++j) {
                    float& v = a[r0 + i][c0 + j];
                    if (IsTemperatureValid(v) && std::fabs(v - mean) > 15.0f) {
                        // The working copy is changed along with the matrix, so blocks visited
                        // later leave this cell out of their means. The result therefore depends
                        // on the scan order.
                        v = kInvalidTemperature;
                        (*rows[r0 + i])[c0 + j] = kInvalidTemperature;
                    }
                }
            }
        }
    }
}

void CMeanFilter::normalDistribution(TemperatureMatrix& matInput)
{
    uint64_t n = 0;
    float sum = 0.0f;
    for (const auto& [key, row] : matInput) {
        for (float v : row) {
            if (IsTemperatureValid(v)) {
                sum += v;
                ++n;
            }
        }
    }
    if (n < 2) {
        spdlog::info("normalDistribution validCnt matInput size < 2");
        return;
    }
    const float mean = sum / static_cast<float>(n);
    float squares = 0.0f;
    for (const auto& [key, row] : matInput) {
        for (float v : row) {
            if (IsTemperatureValid(v)) {
                float d = v - mean;
                squares = static_cast<float>(static_cast<double>(squares) +
                                             static_cast<double>(d) * static_cast<double>(d));
            }
        }
    }
    // Divides by n, not n - 1. With 19 cells at 30 and one at 70, the mean is 32 and the deviation
    // about 8.72, so the range is about 5.8 to 58.2 and 70 is dropped.
    const float sd = std::sqrt(squares / static_cast<float>(n));
    const float high = 3.0f * sd + mean;
    const float low = -3.0f * sd + mean;
    spdlog::info("normalDistribution range : {} ~ {}", low, high);
    // The limits stay fixed during this pass; they are not recomputed as cells are dropped.
    for (auto& [key, row] : matInput) {
        for (float& v : row) {
            if (IsTemperatureValid(v) && (v < low || v > high)) {
                v = kInvalidTemperature;
            }
        }
    }
}

void CMeanFilter::dealOutlier(TemperatureMatrix& matInput, [[maybe_unused]] int unused)
{
    if (matInput.empty()) {
        spdlog::info("dealOutlier validCnt matInput empty");
        return;
    }
    std::vector<std::vector<float>*> rows = rowsInOrder(matInput, "dealOutlier");
    if (rows.empty()) {
        return;
    }
    // Stays unchanged while the matrix is filled, so each empty cell takes an original reading and
    // never one that was filled in a moment ago.
    const Rows a = copyRows(rows);
    std::vector<TemperaturePoint> points;
    points.reserve(a.size() * a.front().size());
    for (size_t r = 0; r < a.size(); ++r) {
        for (size_t c = 0; c < a[r].size(); ++c) {
            if (IsTemperatureValid(a[r][c])) {
                // Points are row and column numbers, not map keys, so a gap between two keys does
                // not add distance.
                points.push_back({static_cast<int>(r), static_cast<int>(c)});
            }
        }
    }
    // Without a valid cell there is nothing to copy from; the matrix keeps its empty cells and the
    // tree is not searched.
    if (points.empty()) {
        spdlog::info("dealOutlier validCnt pointsVect empty");
        return;
    }
    TemperatureTree tree(points.begin(), points.end());
    for (size_t r = 0; r < a.size(); ++r) {
        for (size_t c = 0; c < a[r].size(); ++c) {
            if (IsTemperatureValid(a[r][c])) {
                continue;
            }
            const TemperaturePoint& source = tree.nearest({static_cast<int>(r), static_cast<int>(c)});
            (*rows[r])[c] = a[static_cast<size_t>(source.get(0))][static_cast<size_t>(source.get(1))];
        }
    }
}

void CMeanFilter::meanFilter(TemperatureMatrix& matInput, int k)
{
    if (matInput.empty()) {
        return;
    }
    std::vector<std::vector<float>*> rows = rowsInOrder(matInput, "meanFilter");
    if (rows.empty()) {
        return;
    }
    const Rows a = copyRows(rows);
    printfMatInput(a);
    if (k < 1) {
        return;
    }
    // The border puts the block for cell (r0, c0) at the same indexes in the padded matrix. With k
    // = 3 the pad is 1, so a 4 x 6 matrix becomes 6 x 8 and each block is centred on its cell.
    // With k = 2 the pad is also 1, and the block covers the cell and its neighbours above and to
    // the left.
    const Rows b = makeRepeatBorder(a, k / 2);
    if (b.empty()) {
        return;
    }
    printfMatInput(b);
    const auto size = static_cast<size_t>(k);
    // Rows of zero length are not padded, so they end here.
    if (b.size() < size || b.front().size() < size) {
        return;
    }
    const size_t cols = b.front().size();
    // An even k pads one cell less than the block needs: blocks past the
    // matrix's own cells have no cell to write.
    for (size_t r0 = 0; r0 + size <= b.size() && r0 < rows.size(); ++r0) {
        std::vector<float>& out = *rows[r0];
        for (size_t c0 = 0; c0 + size <= cols && c0 < out.size(); ++c0) {
            SBlockSum s = blockSum(b, r0, c0, size);
            // An empty cell also gets a value when its block holds a valid one; a block with none
            // leaves the cell as it was.
            if (s.count > 0) {
                out[c0] = s.sum / static_cast<float>(s.count);
            }
        }
    }
}

CMeanFilter::Rows CMeanFilter::makeRepeatBorder(const Rows& matInput, int b)
{
    if (matInput.empty() || b < 0) {
        return {};
    }
    const auto pad = static_cast<size_t>(b);
    const size_t r = matInput.size();
    Rows out(r + 2 * pad);
    for (size_t i = 0; i < r; ++i) {
        const std::vector<float>& row = matInput[i];
        if (row.empty()) {
            continue;
        }
        std::vector<float>& padded = out[i + pad];
        // The zeros only reserve room for the side borders; the last loop overwrites them.
        padded.assign(pad, 0.0f);
        padded.insert(padded.end(), row.begin(), row.end());
        padded.insert(padded.end(), pad, 0.0f);
    }
    // Whole rows are copied above and below before the sides are filled, so the last loop
    // completes the corners too. With b = 1, the row 1, 2 is first 0, 1, 2, 0 and ends as 1, 1, 2,
    // 2.
    for (size_t j = 0; j < pad; ++j) {
        out[j] = out[pad];
        out[r + pad + j] = out[r + pad - 1];
    }
    // Each row repeats its own edge cells, so a row of another length is
    // never read past its end.
    for (std::vector<float>& row : out) {
        if (row.size() <= 2 * pad) {
            continue;
        }
        const size_t len = row.size();
        for (size_t j = 0; j < pad; ++j) {
            row[j] = row[pad];
            row[len - pad + j] = row[len - pad - 1];
        }
    }
    return out;
}

void CMeanFilter::printfMatInput(const Rows& matInput)
{
    // Avoids building the text of every row when it would not be logged.
    if (!spdlog::should_log(spdlog::level::info)) {
        return;
    }
    spdlog::info("{}:matInput vector list", "printfMatInput");
    for (const std::vector<float>& row : matInput) {
        spdlog::info("{}", rowText(row));
    }
}

void CMeanFilter::printfMatInput(const TemperatureMatrix& matInput)
{
    if (!spdlog::should_log(spdlog::level::info)) {
        return;
    }
    spdlog::info("{}:matInput map list", "printfMatInput");
    for (const auto& [key, row] : matInput) {
        spdlog::info("{}", rowText(row));
    }
}

void CMeanFilter::printfTemperature(const CardTemperatures& temperatures)
{
    if (!spdlog::should_log(spdlog::level::info)) {
        return;
    }
    spdlog::info("{}:rcvCardTemp list", "printfTemperature");
    for (const auto& [key, temperature] : temperatures) {
        spdlog::info("{}", fmt::sprintf("portIdx = %ld,rcvIdx = %ld,tempeature = %f", static_cast<long>(key.portIdx),
                                        static_cast<long>(key.rcvIdx), temperature));
    }
}
