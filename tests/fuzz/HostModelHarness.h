#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/frameWrapper.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"

// A small hardware model for the host command targets (one output board of
// eight net ports, one input board), with HOME pointed at a temporary folder
// that is removed at exit.
struct SHostModelHarness {
    explicit SHostModelHarness(std::string pattern)
    {
        home = ::mkdtemp(pattern.data());
        ::setenv("HOME", home.c_str(), 1);
        spdlog::set_level(spdlog::level::off);
        CDeviceSimulator* model = CDeviceSimulator::getInstance();
        CMiravoBase::getInstance();
        auto* board = static_cast<COutputBoardSimulator*>(
            model->createSubBoardSimulator(9, 128, EBoardSet_VideoOutputBoard, 1).get());
        for (uint8_t i = 0; i < 8; ++i) {
            board->createOutputPortSimulator(130, i, 0xFF, 0);
        }
        model->createSubBoardSimulator(2, 17, EBoardSet_VideoInputBoard, 1);
    }
    ~SHostModelHarness()
    {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    std::string home;
};

// A broadcast host frame of that command around the data, its length field
// true, the target bitmap present when asked. The frame is its own heap
// block of exactly its bytes, so a read past it is reported.
inline std::shared_ptr<_stFrameWrapper> hostCommandFrame(uint16_t command, uint8_t sub, bool bitmap,
                                                         const uint8_t* data, size_t size)
{
    const size_t offset = bitmap ? 48 : 16;
    std::vector<uint8_t> bytes(offset + size, 0);
    bytes[0] = static_cast<uint8_t>(command);
    bytes[1] = static_cast<uint8_t>(command >> 8);
    bytes[2] = sub;
    bytes[3] = static_cast<uint8_t>(bytes.size());
    bytes[4] = static_cast<uint8_t>(bytes.size() >> 8);
    bytes[7] = 0xFF;
    bytes[8] = 0xFF;
    if (bitmap) {
        bytes[9] = 0x01;
        bytes[16] = 0x01;
    }
    std::copy(data, data + size, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    auto frame = std::make_shared<_stFrameWrapper>();
    frame->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    frame->channelType = FrameChannelType_HTA_LAN;
    return frame;
}
