/*
 * Loads a stored binary report byte for byte into a frame wrapper on the FrameChannelType_FTA_SPI
 * channel.
 */
#pragma once
// A seed report of the board-information fuzz corpus as a channel-0 packet.

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/frameWrapper.h"

inline std::shared_ptr<_stFrameWrapper> seedReport(const std::string& name)
{
    std::ifstream in(std::string(BEXON_SOURCE_DIR) + "/tests/fuzz/corpus_0a/" + name, std::ios::binary);
    // A file that cannot be opened gives no bytes and raises no error, so a misspelt name ends in
    // length 0.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto packet = std::make_shared<_stFrameWrapper>();
    packet->channelType = FrameChannelType_FTA_SPI;
    packet->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    return packet;
}
