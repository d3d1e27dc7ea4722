#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "hardware/KdTree.h"
#include "hardware/RcvCardRecords.h"

// Where a receiving card sits in the temperature matrix.
struct tagSFiterListPosition {
    uint16_t rowIdx = 0;
    uint8_t colIdx = 0;

    bool operator==(const tagSFiterListPosition& other) const = default;
};

// Cleans the temperature map of the wall: one cell per receiving-card
// position, -1.0 where no card reports. The stages change the matrix in
// place: local outliers, global outliers, filling empty cells from the
// nearest valid cell, and a k x k mean.
//
// Rows are taken in key order; every row must have the length of the first,
// else a stage logs and leaves the matrix alone.
class CMeanFilter {
public:
    using TemperatureMatrix = std::map<uint16_t, std::vector<float>>;
    using Rows = std::vector<std::vector<float>>;
    using CardTemperatures = std::map<tagSRcvCardKey, float>;

    static constexpr float kInvalidTemperature = -1.0f;

    CMeanFilter() = default;
    ~CMeanFilter() = default;

    // Invalidates every valid cell more than 15 degrees from the mean of the
    // valid cells of a window x window block, sliding the block over the matrix.
    static void meanFilterOverRange(TemperatureMatrix& matInput, int window);
    // Invalidates the valid cells outside mean +- 3 standard deviations.
    static void normalDistribution(TemperatureMatrix& matInput);
    // Fills each invalid cell with the value of the nearest valid cell (the
    // second argument selects nothing).
    static void dealOutlier(TemperatureMatrix& matInput, int unused);
    // Replaces each cell by the mean of the valid cells of its k x k block.
    static void meanFilter(TemperatureMatrix& matInput, int k);
    // Pads by b cells on every side, each repeating the nearest edge cell.
    static Rows makeRepeatBorder(const Rows& matInput, int b);
    static bool IsTemperatureValid(float temperature) { return temperature != kInvalidTemperature; }

    static void printfMatInput(const Rows& matInput);
    static void printfMatInput(const TemperatureMatrix& matInput);
    static void printfTemperature(const CardTemperatures& temperatures);

    using TemperatureTree = kdtree<int, 2>;
    using TemperaturePoint = point<int, 2>;
};
