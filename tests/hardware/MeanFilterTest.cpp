/*
 * Checks the clean-up steps for temperature matrices in which -1 marks an invalid cell: setting
 * outliers to -1, filling invalid cells from the nearest valid one and averaging each cell with
 * its neighbours. Inputs are written as plain rows, turned into the keyed matrix, changed in place
 * by the function under test and compared with the expected rows. Where a result is visible in the
 * log, a LogCapture must exist before the call whose lines it is to hold. The fill and the
 * nearest-point tree behind it are also compared with brute-force searches over random data. Those
 * generators have fixed seeds, so a failing round comes back on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "hardware/CMeanFilter.h"

namespace {

using Matrix = CMeanFilter::TemperatureMatrix;
using Rows = CMeanFilter::Rows;

// Keys run from 0 without gaps, in row order, which expectNear relies on when it looks rows up by
// index. The key is 16 bits wide, so more than 65536 rows would wrap and overwrite the first ones.
Matrix toMatrix(const Rows& rows)
{
    Matrix m;
    for (size_t r = 0; r < rows.size(); ++r) {
        m[static_cast<uint16_t>(r)] = rows[r];
    }
    return m;
}

// Drops the keys and takes the rows in iteration order, so a result can be compared with its input
// only when that order is ascending by key.
Rows toRows(const Matrix& m)
{
    Rows rows;
    for (const auto& [key, row] : m) {
        rows.push_back(row);
    }
    return rows;
}

// The sizes are asserted before any cell is read, so the indexing below stays in range. A failed
// ASSERT leaves this helper only; the calling test goes on with its next statement.
void expectNear(const Matrix& got, const Rows& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t r = 0; r < want.size(); ++r) {
        const std::vector<float>& row = got.at(static_cast<uint16_t>(r));
        ASSERT_EQ(row.size(), want[r].size()) << "row " << r;
        for (size_t c = 0; c < row.size(); ++c) {
            EXPECT_NEAR(row[c], want[r][c], 1e-5) << "cell " << r << "," << c;
        }
    }
}

// The two numbers of "normalDistribution range : low ~ high".
bool rangeOf(const LogCapture& log, double& low, double& high)
{
    // The first line with the heading decides: it either yields both numbers or, without the
    // separator, ends the search with false. low and high are written only on success, so callers
    // assert the result before using them.
    for (const std::string& line : log.lines()) {
        const std::string head = "normalDistribution range : ";
        auto at = line.find(head);
        if (at == std::string::npos) {
            continue;
        }
        std::string rest = line.substr(at + head.size());
        auto sep = rest.find(" ~ ");
        if (sep == std::string::npos) {
            return false;
        }
        low = std::strtod(rest.substr(0, sep).c_str(), nullptr);
        high = std::strtod(rest.substr(sep + 3).c_str(), nullptr);
        return true;
    }
    return false;
}

TEST(MeanFilter, LocalOutlierInvalidatedOthersKept)
{
    // The nine cells average 290 / 9 = 32.2. The 50 lies 17.8 away and becomes -1, while each 30
    // lies 2.2 away and stays.
    Matrix m = toMatrix({{30, 30, 30}, {30, 50, 30}, {30, 30, 30}});
    CMeanFilter::meanFilterOverRange(m, 3);
    expectNear(m, {{30, 30, 30}, {30, -1, 30}, {30, 30, 30}});

    // A one-row or one-column matrix, or a window below 1, changes nothing.
    const std::vector<Rows> unchanged = {{{10, 90, 10, 40}}, {{10}, {90}, {40}}};
    for (const Rows& rows : unchanged) {
        for (int window : {3, 1, -2}) {
            Matrix one = toMatrix(rows);
            CMeanFilter::meanFilterOverRange(one, window);
            expectNear(one, rows);
        }
    }
    Matrix zero = toMatrix({{30, 30}, {30, 90}});
    CMeanFilter::meanFilterOverRange(zero, 0);
    expectNear(zero, {{30, 30}, {30, 90}});
    // A negative window takes the whole matrix.
    CMeanFilter::meanFilterOverRange(zero, -1);
    // The four cells average 180 / 4 = 45. The 90 is 45 above that and is dropped; the 30s are 15
    // below and stay.
    expectNear(zero, {{30, 30}, {30, -1}});

    // A cell invalidated at one window position is gone for the later ones:
    // without the 60 the second window's mean is 32, and its 20 stays.
    Matrix slide = toMatrix({{20, 60, 38}, {20, 20, 38}});
    // The first window holds 20, 60, 20, 20 with mean 30, so the 60 goes. Were it still counted,
    // the second window would average (60 + 38 + 20 + 38) / 4 = 39 and its 20 would lie 19 below
    // the mean instead of 12.
    CMeanFilter::meanFilterOverRange(slide, 2);
    expectNear(slide, {{20, -1, 38}, {20, 20, 38}});
}

TEST(MeanFilter, GlobalOutliersOutsideThreeDeviations)
{
    LogCapture log;
    std::vector<float> row(10, 20.0f);
    row.push_back(80.0f);
    Matrix m = toMatrix({row});
    CMeanFilter::normalDistribution(m);
    double low = 0;
    double high = 0;
    ASSERT_TRUE(rangeOf(log, low, high));
    // The mean is 280 / 11 = 25.45 and the deviation 17.25, with the squares divided by the count
    // of 11. Three deviations are 51.75, giving -26.29 to 77.20, so the 80 is just outside.
    // Dividing by 10 instead would move the upper limit to about 79.7 and fail here.
    EXPECT_NEAR(low, -26.29, 0.01);
    EXPECT_NEAR(high, 77.20, 0.01);
    std::vector<float> want(10, 20.0f);
    want.push_back(-1.0f);
    expectNear(m, {want});

    // Fewer than two valid cells: logged, nothing changes (empty included).
    for (const Rows& rows : {Rows{{-1, 55, -1}}, Rows{{-1, -1}}, Rows{}}) {
        LogCapture few;
        Matrix small = toMatrix(rows);
        CMeanFilter::normalDistribution(small);
        EXPECT_EQ(few.count("normalDistribution validCnt matInput size < 2"), 1u);
        EXPECT_EQ(few.count("normalDistribution range"), 0u);
        expectNear(small, rows);
    }
}

TEST(MeanFilter, OutlierFillEdges)
{
    // With one valid cell, every other cell has to take its value, however far away it is.
    Matrix one = toMatrix({{-1, -1, -1}, {-1, -1, 42.5f}});
    CMeanFilter::dealOutlier(one, 3);
    expectNear(one, {{42.5f, 42.5f, 42.5f}, {42.5f, 42.5f, 42.5f}});

    LogCapture log;
    Matrix none = toMatrix({{-1, -1}, {-1, -1}});
    CMeanFilter::dealOutlier(none, 3);
    EXPECT_EQ(log.count("dealOutlier validCnt pointsVect empty"), 1u);
    expectNear(none, {{-1, -1}, {-1, -1}});
    // With no valid cell in any neighbourhood there is nothing to average, so the mean filter must
    // leave -1 in place and not divide by a count of zero.
    CMeanFilter::meanFilter(none, 3);
    expectNear(none, {{-1, -1}, {-1, -1}});

    Matrix empty;
    CMeanFilter::dealOutlier(empty, 3);
    EXPECT_EQ(log.count("dealOutlier validCnt matInput empty"), 1u);
    EXPECT_TRUE(empty.empty());
}

// Cell (r, c) holds r * 1000 + c when valid, so a filled value names its source.
TEST(MeanFilter, OutlierFillTakesANearestValidCell)
{
    // Sizes from 1 to 24 include single rows and columns, and the share of invalid cells varies
    // from 0 to 99 percent. A small matrix may therefore end up with no valid cell at all, in
    // which case it must come back unchanged.
    std::mt19937 rng(20261216);
    for (int round = 0; round < 300; ++round) {
        const int rows = 1 + static_cast<int>(rng() % 24);
        const int cols = 1 + static_cast<int>(rng() % 24);
        const unsigned invalidPercent = rng() % 100;
        Rows in(static_cast<size_t>(rows), std::vector<float>(static_cast<size_t>(cols)));
        std::vector<std::pair<int, int>> valid;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                bool keep = rng() % 100 >= invalidPercent;
                // Columns stay below 1000, so value / 1000 and value % 1000 give back the source
                // cell. The largest value, 23023, is exact in a float. Cell (0, 0) holds 0 when
                // valid, which is still distinct from -1.
                in[r][c] = keep ? static_cast<float>(r * 1000 + c) : -1.0f;
                if (keep) {
                    valid.emplace_back(r, c);
                }
            }
        }
        Matrix m = toMatrix(in);
        CMeanFilter::dealOutlier(m, 3);
        const Rows out = toRows(m);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                if (in[r][c] != -1.0f || valid.empty()) {
                    EXPECT_EQ(out[r][c], in[r][c]);
                    continue;
                }
                // Squared distances in whole numbers compare exactly. Several valid cells can be
                // equally near, so the test compares the distance of the chosen source and not its
                // position.
                long best = std::numeric_limits<long>::max();
                for (auto [vr, vc] : valid) {
                    best = std::min(best, static_cast<long>(vr - r) * (vr - r) + static_cast<long>(vc - c) * (vc - c));
                }
                const auto value = static_cast<int>(out[r][c]);
                const int sr = value / 1000;
                const int sc = value % 1000;
                // This has to come before the lookup below: a cell left at -1 would otherwise give
                // a negative index into the input.
                ASSERT_GE(value, 0) << "round " << round << " cell " << r << "," << c;
                ASSERT_NE(in[sr][sc], -1.0f) << "source cell was not valid";
                EXPECT_EQ(static_cast<long>(sr - r) * (sr - r) + static_cast<long>(sc - c) * (sc - c), best)
                    << "round " << round << " cell " << r << "," << c;
            }
        }
    }
}

TEST(MeanFilter, TreeQueriesMatchBruteForce)
{
    using Tree = CMeanFilter::TemperatureTree;
    using Point = CMeanFilter::TemperaturePoint;
    std::vector<Point> none;
    Tree empty(none.begin(), none.end());
    try {
        empty.nearest({0, 0});
        FAIL() << "an empty tree answered";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "tree is empty");
    }

    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        // Small coordinate ranges give many equal coordinates and ties.
        const int range = round % 2 == 0 ? 8 : 2000;
        std::vector<Point> points(1 + rng() % 400);
        for (Point& p : points) {
            p = {static_cast<int>(rng() % range) - range / 2, static_cast<int>(rng() % range) - range / 2};
        }
        Tree tree(points);
        for (int q = 0; q < 50; ++q) {
            // Queries span twice the range of the points, so many lie outside the area the tree
            // covers. With range 8 the points run from -4 to 3 and the queries from -8 to 7.
            const Point query{static_cast<int>(rng() % (range * 2)) - range, static_cast<int>(rng() % (range * 2)) - range};
            double best = std::numeric_limits<double>::max();
            for (const Point& p : points) {
                best = std::min(best, p.distance(query));
            }
            const Point found = tree.nearest(query);
            // Both sides come from the same distance function on whole coordinates, so exact
            // equality holds even for doubles. When points tie, any of them is accepted as long as
            // it is one of the input points.
            EXPECT_EQ(found.distance(query), best);
            EXPECT_EQ(tree.distance(), best);
            EXPECT_NE(std::find(points.begin(), points.end(), found), points.end());
        }
    }

    // A query visits a small part of a large tree.
    std::vector<Point> grid;
    for (int r = 0; r < 100; ++r) {
        for (int c = 0; c < 100; ++c) {
            grid.push_back({r, c * 3});
        }
    }
    Tree big(grid);
    // Columns are multiples of 3, so 151 lies 1 from column 150 and 2 from column 153. The limit
    // on visited nodes, 200 of 10000, fails if the search stops skipping branches.
    EXPECT_EQ(big.nearest({50, 151}), (Point{50, 150}));
    EXPECT_LT(big.visited(), 200u);
    // Extreme coordinates do not overflow the distance.
    std::vector<Point> far = {{std::numeric_limits<int>::min(), 0}, {std::numeric_limits<int>::max(), 0}};
    Tree wide(far);
    // The far point is 2^32 - 2 away, which does not fit in an int. A difference taken in int
    // would wrap and could make the wrong point look nearest.
    EXPECT_EQ(wide.nearest({std::numeric_limits<int>::max() - 1, 0}), far[1]);
}

TEST(MeanFilter, MeanOfTheNeighbourhood)
{
    Matrix full = toMatrix({{10, 20}, {30, 40}});
    CMeanFilter::meanFilter(full, 3);
    // Cells beyond the edge repeat the edge. For the top left cell the window is 10 10 20, 10 10
    // 20, 30 30 40, which sums to 180 and gives 180 / 9 = 20.
    expectNear(full, {{20, 23.333334f}, {26.666666f, 30}});

    Matrix hole = toMatrix({{10, -1}, {30, 40}});
    CMeanFilter::meanFilter(hole, 3);
    // Invalid cells count neither in the sum nor in the divisor, repeated copies included. The
    // hole itself gets a value: its window keeps 10, 10, 30, 40, 40, so 130 / 5 = 26.
    expectNear(hole, {{20, 26}, {27.5f, 32.857143f}});

    // k of 1 keeps the values; an even or non-positive k neither crashes nor writes past the matrix.
    for (int k : {1, 2, 4, 0, -3}) {
        Matrix m = toMatrix({{10, 20, 30}, {40, 50, 60}});
        CMeanFilter::meanFilter(m, k);
        ASSERT_EQ(m.size(), 2u) << "k " << k;
        EXPECT_EQ(m[0].size(), 3u);
        EXPECT_EQ(m[1].size(), 3u);
        if (k <= 1) {
            expectNear(m, {{10, 20, 30}, {40, 50, 60}});
        }
    }
}

TEST(MeanFilter, RepeatBorder)
{
    const Rows a = {{1, 2}, {3, 4}};
    EXPECT_EQ(CMeanFilter::makeRepeatBorder(a, 1), (Rows{{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}}));
    EXPECT_EQ(CMeanFilter::makeRepeatBorder(a, 0), a);
    EXPECT_EQ(CMeanFilter::makeRepeatBorder(a, 2),
              (Rows{{1, 1, 1, 2, 2, 2}, {1, 1, 1, 2, 2, 2}, {1, 1, 1, 2, 2, 2}, {3, 3, 3, 4, 4, 4}, {3, 3, 3, 4, 4, 4},
                    {3, 3, 3, 4, 4, 4}}));
    EXPECT_TRUE(CMeanFilter::makeRepeatBorder({}, 1).empty());
    // An empty row stays empty and a shorter row repeats its own edge.
    EXPECT_EQ(CMeanFilter::makeRepeatBorder(Rows{{1, 2}, {}, {5}}, 1),
              (Rows{{1, 1, 2, 2}, {1, 1, 2, 2}, {}, {5, 5, 5}, {5, 5, 5}}));
}

TEST(MeanFilter, RowsOfUnequalLengthAreLeftAlone)
{
    const Rows ragged = {{30, 30, 30}, {30, -1}, {30, 90, 30}};
    Matrix m = toMatrix(ragged);
    LogCapture log;
    CMeanFilter::meanFilterOverRange(m, 3);
    CMeanFilter::dealOutlier(m, 3);
    CMeanFilter::meanFilter(m, 3);
    // One message from each of the three functions. The unequal row also holds a -1 and the matrix
    // a 90, so a function that went ahead would have something to change.
    EXPECT_EQ(log.count("matrix left alone"), 3u);
    EXPECT_EQ(toRows(m), ragged);
}

TEST(MeanFilter, PrintsRowsAndCards)
{
    LogCapture log;
    CMeanFilter::printfMatInput(toMatrix({{1.5f, -1}}));
    CMeanFilter::printfMatInput(Rows{{2, 3}});
    CMeanFilter::printfTemperature({{{3, 7}, 31.25f}});
    // Compares the whole log, so the order of the lines, the space after each value and the
    // closing line break are all fixed by this test.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"printfMatInput:matInput map list\n", "1.500000 -1.000000 \n",
                                        "printfMatInput:matInput vector list\n", "2.000000 3.000000 \n",
                                        "printfTemperature:rcvCardTemp list\n",
                                        "portIdx = 3,rcvIdx = 7,tempeature = 31.250000\n"}));
}

} // namespace
