#pragma once

// A field of a packed record, copied out: a check that took it by reference
// (EXPECT_EQ does) would bind a reference to a misaligned address.
template <typename T>
constexpr T copyOf(T value)
{
    return value;
}
