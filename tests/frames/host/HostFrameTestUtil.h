#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/frameFactory.h"
#include "core/net/NetTestSupport.h"
#include "core/baseFrame.h"

namespace hosttest {

using Bytes = std::vector<uint8_t>;

// A host frame addressed to this device, over TCP unless fd names a datagram socket.
inline FrameWrapperPtr frame(uint16_t command, uint8_t sub, const Bytes& data, int64_t fd = 0)
{
    const Bytes bytes = nettest::hostFrame(command, sub, 0, 0xFFFF, 0, data);
    auto w = std::make_shared<_stFrameWrapper>();
    w->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    w->fd = fd;
    w->channelType = FrameChannelType_HTA_LAN;
    return w;
}

// A datagram's wrapper: the UDP socket and the sender's address.
inline FrameWrapperPtr datagram(uint16_t command, uint8_t sub, const Bytes& data)
{
    auto w = frame(command, sub, data, 5);
    const uint8_t sender[16] = {2, 0, 0x30, 0x39, 127, 0, 0, 1};
    std::memcpy(w->peer, sender, sizeof(sender));
    return w;
}

inline FrameWrapperPtr raw(const Bytes& bytes, int64_t fd = 0)
{
    auto w = std::make_shared<_stFrameWrapper>();
    w->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    w->fd = fd;
    w->channelType = FrameChannelType_HTA_LAN;
    return w;
}

inline Bytes bytesOf(const _stFrameWrapper& w) { return Bytes(w.data, w.data + w.bufferSize); }

// Runs a frame through a fresh object of its class: what process answers.
inline FrameList run(const FrameWrapperPtr& w)
{
    std::shared_ptr<CBaseFrame> object = CBaseFrameFactory::createFrame(w);
    if (!object) {
        return {};
    }
    object->setFrameWrapper(w);
    if (!object->isReady() || !object->isComplete()) {
        return {};
    }
    return object->process();
}

inline uint16_t u16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8)); }
inline uint32_t u32(const Bytes& b, size_t at) { return u16(b, at) | (static_cast<uint32_t>(u16(b, at + 2)) << 16); }

}  // namespace hosttest
