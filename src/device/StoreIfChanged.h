#pragma once

#include <cmath>

// Stores value when it differs from stored; returns whether it changed.
template <typename T>
bool StoreIfChanged(T& stored, const T& value)
{
    if (stored == value)
        return false;
    stored = value;
    return true;
}

// The same for doubles that count as equal within tolerance.
inline bool StoreIfChanged(double& stored, double value, double tolerance)
{
    if (std::fabs(stored - value) <= tolerance)
        return false;
    stored = value;
    return true;
}
