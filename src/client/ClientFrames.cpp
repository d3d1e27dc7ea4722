#include "client/ClientFrames.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "core/hostFrameHeader.h"
#include "core/tcpPacking.h"
#include "miravo/CMiravoBase.h"

namespace clientframes {

static_assert(kFrameOverhead == hostframe::kHeaderSize + CMiravoBase::kPackHeaderSize + 1);

namespace {
void putU16(uint8_t* p, size_t value)
{
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

bool isHeartbeat(const uint8_t* bytes, size_t size)
{
    return size >= 4 && std::memcmp(bytes, kHeartbeat, 4) == 0;
}
}  // namespace

size_t maxSlice() { return tcppacking::kMaxFrame - kFrameOverhead; }

std::vector<uint8_t> requestFrame(const SOperationId& op, uint16_t serial, uint16_t mode, uint16_t count,
                                  uint16_t index, const uint8_t* slice, size_t length)
{
    const size_t total = kFrameOverhead + length;
    std::vector<uint8_t> frame(total, 0);
    uint8_t* out = frame.data();
    putU16(out, kCommand);
    putU16(out + 3, total);
    putU16(out + 7, hostframe::kBroadcastTarget);
    putU16(out + 14, mode);
    uint8_t* pack = out + hostframe::kHeaderSize;
    pack[0] = static_cast<uint8_t>(op.main);
    pack[1] = static_cast<uint8_t>(op.sub);
    pack[2] = static_cast<uint8_t>(op.grand);
    putU16(pack + 3, serial);
    putU16(pack + 8, count);
    putU16(pack + 10, index);
    putU16(pack + 12, CMiravoBase::kPackHeaderSize + length);
    if (length > 0) {
        std::memcpy(pack + CMiravoBase::kPackHeaderSize, slice, length);
    }
    out[total - 1] = hostframe::checkSum(out, total - 1);
    return frame;
}

std::vector<std::vector<uint8_t>> requestFrames(const SOperationId& op, uint16_t serial, uint16_t mode,
                                                const std::string& body, size_t slice)
{
    std::vector<std::vector<uint8_t>> frames;
    if (slice == 0) {
        return frames;
    }
    const size_t count = std::max<size_t>(1, (body.size() + slice - 1) / slice);
    if (count > kMaxPacks) {
        return frames;
    }
    frames.reserve(count);
    const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
    for (size_t index = 0; index < count; ++index) {
        const size_t at = index * slice;
        const size_t length = std::min(slice, body.size() - std::min(at, body.size()));
        frames.push_back(requestFrame(op, serial, mode, static_cast<uint16_t>(count), static_cast<uint16_t>(index),
                                      bytes + at, length));
    }
    return frames;
}

CStreamReader::EStatus CStreamReader::take(const answerframe::SFrameView& frame, std::vector<SMessage>& out)
{
    SMessage message;
    message.kind = frame.kind;
    std::copy(frame.ids, frame.ids + 3, message.ids);
    message.serial = frame.serial;
    std::string slice(reinterpret_cast<const char*>(frame.payload), frame.length);
    // A count of 0 or 1 is a frame of its own.
    if (frame.count <= 1) {
        message.payload = std::move(slice);
        out.push_back(std::move(message));
        return EStatus::Ok;
    }
    if (frame.index >= frame.count) {
        m_fault = fmt::format("chunk {} of a message of {} chunks", frame.index, frame.count);
        m_broken = true;
        return EStatus::NotFrame;
    }
    const auto key = std::make_tuple(message.kind, message.notificationId(), message.serial);
    SJoin& join = m_joins[key];
    if (!join.chunks.empty() && join.count != frame.count) {
        join.chunks.clear();
    }
    join.count = frame.count;
    join.chunks[frame.index] = std::move(slice);
    if (join.chunks.size() == join.count) {
        for (auto& [index, chunk] : join.chunks) {
            message.payload += chunk;
        }
        m_joins.erase(key);
        out.push_back(std::move(message));
    }
    return EStatus::Ok;
}

CStreamReader::EStatus CStreamReader::feed(const uint8_t* bytes, size_t size, std::vector<SMessage>& out)
{
    if (m_broken) {
        return EStatus::NotFrame;
    }
    m_held.insert(m_held.end(), bytes, bytes + size);
    size_t at = 0;
    while (at < m_held.size()) {
        const uint8_t* p = m_held.data() + at;
        const size_t left = m_held.size() - at;
        if (p[0] == kHeartbeat[0]) {
            if (left < kHeartbeatSize) {
                break;
            }
            if (!isHeartbeat(p, left)) {
                m_fault = "bytes that are neither a frame nor a heartbeat";
                m_broken = true;
                return EStatus::NotFrame;
            }
            at += kHeartbeatSize;
            continue;
        }
        answerframe::SFrameView frame;
        const answerframe::EReadResult read = answerframe::read(p, left, frame);
        if (read == answerframe::EReadResult::Partial) {
            break;
        }
        if (read == answerframe::EReadResult::NotFrame) {
            m_fault = fmt::format("bytes that are not a frame (first byte 0x{:02x})", p[0]);
            m_broken = true;
            return EStatus::NotFrame;
        }
        if (take(frame, out) != EStatus::Ok) {
            return EStatus::NotFrame;
        }
        at += frame.size;
    }
    m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(at));
    return EStatus::Ok;
}

CStreamReader::EStatus CStreamReader::feedDatagram(const uint8_t* bytes, size_t size, std::vector<SMessage>& out)
{
    if (isHeartbeat(bytes, size) && size == kHeartbeatSize) {
        return EStatus::Ok;
    }
    answerframe::SFrameView frame;
    if (answerframe::read(bytes, size, frame) != answerframe::EReadResult::Frame || frame.size != size) {
        m_fault = fmt::format("a datagram of {} bytes that is not one frame", size);
        return EStatus::NotFrame;
    }
    return take(frame, out);
}

}  // namespace clientframes
