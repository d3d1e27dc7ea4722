#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// Reader of the FPGA report file replayed at start: a JSON object whose
// member "fpgaInfo" is an array of frames, each an array of byte values.
namespace fpgatestfile {

using Frames = std::vector<std::vector<uint8_t>>;

// Reads the frames of the file at path. False when the file is missing or
// unusable; frames then holds nothing usable.
bool read(const std::string& path, Frames& frames);

// The same from a stream; name only labels the log lines.
bool parse(std::istream& in, const std::string& name, Frames& frames);

}  // namespace fpgatestfile
