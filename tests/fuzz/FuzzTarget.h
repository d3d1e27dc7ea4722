#pragma once

// The entry point each fuzz target defines: libFuzzer calls it with every
// input, and so does the corpus replay (replay_main.cpp).
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
