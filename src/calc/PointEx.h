#pragma once

// A point of the plane on its coordinate type (chromaticity x, y in the colour code).
template <typename T>
struct CPointEx {
    T x{};
    T y{};

    CPointEx() = default;
    CPointEx(T px, T py) : x(px), y(py) {}
};
