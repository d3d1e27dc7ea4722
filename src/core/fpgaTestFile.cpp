#include "core/fpgaTestFile.h"

#include <fstream>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace fpgatestfile {

bool read(const std::string& path, Frames& frames)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    return parse(in, path, frames);
}

bool parse(std::istream& in, const std::string& name, Frames& frames)
{
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || doc.is_null() || !doc.is_object()) {
        return false;
    }
    auto it = doc.find("fpgaInfo");
    if (it == doc.end() || it->is_null()) {
        return false;
    }
    if (!it->is_array()) {
        spdlog::error("{}: fpgaInfo is not an array", name);
        return false;
    }
    for (size_t index = 0; index < it->size(); ++index) {
        const auto& frame = (*it)[index];
        if (!frame.is_array()) {
            spdlog::error("{}: frame {} is not an array, replay stopped", name, index);
            return false;
        }
        std::vector<uint8_t> bytes;
        bytes.reserve(frame.size());
        for (size_t pos = 0; pos < frame.size(); ++pos) {
            const auto& element = frame[pos];
            if (element.is_number_unsigned()) {
                bytes.push_back(static_cast<uint8_t>(element.get<uint64_t>() & 0xFF));
            } else if (element.is_number_integer()) {
                bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(element.get<int64_t>()) & 0xFF));
            } else {
                spdlog::error("{}: element {} of frame {} is not an integer, replay stopped", name, pos, index);
                return false;
            }
        }
        frames.push_back(std::move(bytes));
    }
    return true;
}

}  // namespace fpgatestfile
