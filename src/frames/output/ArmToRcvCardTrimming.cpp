// Trimming (seam correction) commands: card packet 0x58 with its command
// byte, tunnelled to one card (port form) or to every card (broadcast).
#include <algorithm>
#include <cstring>

#include <spdlog/spdlog.h>

#include "frames/output/ArmToRcvCardFrame.h"
#include "hardware/CDeviceSimulator.h"

namespace {

constexpr uint8_t kTrimmingPacket = 0x58;
constexpr uint8_t kWriteFactors = 0x85;
constexpr uint8_t kReadFactors = 0x44;
constexpr uint8_t kResetFactors = 0x23;
constexpr uint8_t kReloadFactors = 0x66;
constexpr uint8_t kSolidFactors = 0x77;
constexpr uint8_t kWriteDelta = 0x88;
constexpr uint8_t kDeltaInterval = 0x89;
constexpr size_t kShortPacket = 18;
constexpr size_t kReadPacket = 22;
constexpr uint16_t kAllCardPorts = CArmToRcvCardFrame::kAllPorts;

// The first six bytes of every trimming packet.
void packetHead(uint8_t* p, uint16_t card, uint8_t command)
{
    p[0] = kTrimmingPacket;
    p[1] = 0;
    p[2] = 0;
    CArmToRcvCardFrame::putBe16(p + 3, card);
    p[5] = command;
}

void putRect(uint8_t* p, uint16_t x, uint16_t y, uint16_t width, uint16_t rows)
{
    CArmToRcvCardFrame::putBe16(p, x);
    CArmToRcvCardFrame::putBe16(p + 2, y);
    CArmToRcvCardFrame::putBe16(p + 4, width);
    CArmToRcvCardFrame::putBe16(p + 6, rows);
}

std::vector<uint8_t> shortPacket(uint16_t card, uint8_t command)
{
    std::vector<uint8_t> packet(kShortPacket, 0);
    packetHead(packet.data(), card, command);
    return packet;
}

std::vector<uint8_t> joined(const uint8_t* header, size_t headerSize, const std::vector<uint8_t>& body,
                            uint32_t trailer)
{
    std::vector<uint8_t> out(header, header + headerSize);
    out.insert(out.end(), body.begin(), body.end());
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(trailer >> (8 * i)));
    }
    return out;
}

// The piece size of a cut beyond two halves: a multiple of the width, 0
// when none can be found.
int64_t pieceSize(int64_t n, int64_t width, int64_t limit)
{
    const int64_t k = n / limit;
    if (n % limit == 0 && limit % width == 0) {
        return limit;
    }
    const int64_t p0 = n / (k + 1);
    if (p0 % width == 0) {
        return p0;
    }
    for (int64_t step = 1; step < width; ++step) {
        const int64_t p = p0 - step;
        if (p <= 0) {
            return 0;
        }
        if (p % width == 0) {
            return p;
        }
    }
    return 0;
}

// The row-wise cut of both kinds: `bytesPerPixel` and `maxBytes` bound a
// piece, `limit` is the piece size in pixels.
std::vector<tagSTrimmingRect> cut(const char* name, int64_t x, int64_t y, int64_t width, int64_t height,
                                  int64_t limit, int64_t bytesPerPixel, size_t maxBytes)
{
    std::vector<tagSTrimmingRect> pieces;
    auto piece = [&](int64_t py, int64_t rows) {
        pieces.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(py), static_cast<uint16_t>(width),
                          static_cast<uint16_t>(rows)});
    };
    if (width < 0 || height < 0) {
        spdlog::error("{}: rectangle {} x {} refused", name, width, height);
        return pieces;
    }
    const int64_t n = width * height;
    if (n * bytesPerPixel > static_cast<int64_t>(CArmToRcvCardFrame::kMaxTrimmingData)) {
        spdlog::error("{}: {} x {} pixels need {} bytes, more than {}", name, width, height, n * bytesPerPixel,
                      CArmToRcvCardFrame::kMaxTrimmingData);
        return pieces;
    }
    if (n <= limit) {
        piece(y, height);
    } else if (n <= 2 * limit) {
        piece(y, height / 2);
        piece(y + height / 2, height - height / 2);
    } else {
        const int64_t p = pieceSize(n, width, limit);
        if (p <= 0) {
            spdlog::error("{}: no piece size for rows of {} pixels ({} x {})", name, width, width, height);
            return pieces;
        }
        const int64_t count = (n + p - 1) / p;
        if (count > static_cast<int64_t>(CArmToRcvCardFrame::kMaxPieces)) {
            spdlog::error("{}: {} x {} needs {} pieces, more than {}", name, width, height, count,
                          CArmToRcvCardFrame::kMaxPieces);
            return pieces;
        }
        const int64_t rows = p / width;
        for (int64_t i = 0; i + 1 < count; ++i) {
            piece(y + i * rows, rows);
        }
        piece(y + (count - 1) * rows, height - (count - 1) * rows);
    }
    for (const tagSTrimmingRect& r : pieces) {
        if (static_cast<size_t>(r.width) * r.height * bytesPerPixel > maxBytes) {
            spdlog::error("{}: a piece of {} x {} does not fit one command", name, r.width, r.height);
            pieces.clear();
            break;
        }
    }
    return pieces;
}

bool portKnown(uint16_t port)
{
    if (port >= CArmToRcvCardFrame::kPortCount) {
        return false;
    }
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    const auto index = static_cast<uint8_t>(port);
    return model->getOutputPortSimulator(index, 1) != nullptr && model->getOutputBoardSimulator(index, 1) != nullptr;
}

// The factor packets of every piece whose bytes the data holds.
std::vector<std::vector<uint8_t>> factorPackets(uint16_t card, uint16_t x, uint16_t y, uint16_t width,
                                                uint16_t height, const uint8_t* data, size_t length)
{
    std::vector<std::vector<uint8_t>> packets;
    size_t offset = 0;
    for (const tagSTrimmingRect& r : CArmToRcvCardFrame::splitTrimmingFactorCmd(x, y, width, height)) {
        const auto size = static_cast<uint16_t>(r.width * r.height);
        if (offset + size > length) {
            continue;
        }
        tagSA2RWriteTrimming write;
        packetHead(write.header, card, kWriteFactors);
        putRect(write.header + 6, r.x, r.y, r.width, r.height);
        write.factors.assign(data + offset, data + offset + size);
        packets.push_back(write.buffer());
        offset += size;
    }
    return packets;
}

std::vector<std::vector<uint8_t>> deltaPackets(int card, int moduleWidth, int moduleHeight, int x, int y, int width,
                                               int height, bool vertical, const std::vector<uint8_t>& delta)
{
    std::vector<std::vector<uint8_t>> packets;
    size_t offset = 0;
    for (const tagSTrimmingRect& r : CArmToRcvCardFrame::splitTrimmingDeltaCmd(x, y, width, height)) {
        const size_t size = 2u * r.width * r.height;
        if (offset + size > delta.size()) {
            continue;
        }
        tagSA2RWriteTrimmingDelta write;
        packetHead(write.header, static_cast<uint16_t>(card), kWriteDelta);
        putRect(write.header + 6, r.x, r.y, r.width, r.height);
        CArmToRcvCardFrame::putBe16(write.header + 18, static_cast<uint16_t>(moduleWidth));
        CArmToRcvCardFrame::putBe16(write.header + 20, static_cast<uint16_t>(moduleHeight));
        write.header[22] = vertical ? 1 : 0;
        write.deltas.assign(delta.begin() + static_cast<std::ptrdiff_t>(offset),
                            delta.begin() + static_cast<std::ptrdiff_t>(offset + size));
        packets.push_back(write.buffer());
        offset += size;
    }
    return packets;
}

void sendEach(uint16_t port, const std::vector<std::vector<uint8_t>>& packets)
{
    for (const auto& packet : packets) {
        CArmToRcvCardFrame::sendToRcv(port, packet.data(), static_cast<uint16_t>(packet.size()), 0);
    }
}

CArmToRcvCardFrame::Wrappers batchOf(uint16_t port, const std::vector<std::vector<uint8_t>>& packets,
                                     uint32_t interval)
{
    CArmToRcvCardFrame::Wrappers wrappers;
    for (const auto& packet : packets) {
        auto more = CArmToRcvCardFrame::sendToRcv_ex(port, packet.data(), static_cast<uint16_t>(packet.size()),
                                                     interval);
        wrappers.insert(wrappers.end(), more.begin(), more.end());
    }
    return wrappers;
}

} // namespace

std::vector<uint8_t> tagSA2RWriteTrimming::buffer() const
{
    return joined(header, sizeof(header), factors, trailer);
}

std::vector<uint8_t> tagSA2RWriteTrimmingDelta::buffer() const
{
    return joined(header, sizeof(header), deltas, trailer);
}

std::vector<tagSTrimmingRect> CArmToRcvCardFrame::splitTrimmingFactorCmd(uint16_t x, uint16_t y, uint16_t width,
                                                                         uint16_t height)
{
    return cut("splitTrimmingFactorCmd", x, y, width, height, kFactorPieceLimit, 1, kMaxFactorBytes);
}

std::vector<tagSTrimmingRect> CArmToRcvCardFrame::splitTrimmingDeltaCmd(int x, int y, int width, int height)
{
    return cut("splitTrimmingDeltaCmd", x, y, width, height, kDeltaPieceLimit, 2, kMaxDeltaBytes);
}

void CArmToRcvCardFrame::sendTrimmingFactor(uint16_t port, uint16_t card, uint16_t x, uint16_t y, uint16_t width,
                                            uint16_t height, const uint8_t* data, uint16_t length)
{
    if (data == nullptr || !portKnown(port)) {
        return;
    }
    sendEach(port, factorPackets(card, x, y, width, height, data, length));
}

CArmToRcvCardFrame::Wrappers CArmToRcvCardFrame::sendTrimmingFactor_ex(uint16_t port, uint16_t card, uint16_t x,
                                                                       uint16_t y, uint16_t width, uint16_t height,
                                                                       const std::vector<uint8_t>& data,
                                                                       int interval)
{
    if (!portKnown(port)) {
        return {};
    }
    if (data.size() > kMaxTrimmingData) {
        spdlog::error("sendTrimmingFactor_ex: {} bytes of factors, more than {}", data.size(), kMaxTrimmingData);
        return {};
    }
    return batchOf(port, factorPackets(card, x, y, width, height, data.data(), data.size()),
                   static_cast<uint32_t>(interval));
}

void CArmToRcvCardFrame::readTrimmingFactor(uint16_t port, uint16_t card, uint16_t x, uint16_t y, uint16_t width,
                                            uint16_t height)
{
    if (!portKnown(port)) {
        return;
    }
    std::vector<uint8_t> packet(kReadPacket, 0);
    packetHead(packet.data(), card, kReadFactors);
    putRect(packet.data() + 6, x, y, width, height);
    sendToRcv(port, packet.data(), static_cast<uint16_t>(packet.size()), 0);
}

void CArmToRcvCardFrame::resetTrimmingFactor(uint16_t port, uint16_t card)
{
    spdlog::info("resetTrimmingFactor portIdx = {},rcvCardIdx = {}", port, card);
    const std::vector<uint8_t> packet = shortPacket(port == kAllCardPorts ? kAllCardPorts : card, kResetFactors);
    sendToRcv(port, packet.data(), static_cast<uint16_t>(packet.size()), 0);
}

void CArmToRcvCardFrame::reloadTrimmingFactor()
{
    const std::vector<uint8_t> packet = shortPacket(kAllCardPorts, kReloadFactors);
    sendToRcv(kAllCardPorts, packet.data(), static_cast<uint16_t>(packet.size()), 0);
}

void CArmToRcvCardFrame::sendTrimmingSolidCmd()
{
    const std::vector<uint8_t> packet = shortPacket(kAllCardPorts, kSolidFactors);
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (uint8_t type : CDeviceSimulator::m_helper.getOutputBoardTypes()) {
        if (model->getSubBoardSimulator(kAllCardPorts, type, 1) == nullptr) {
            continue;
        }
        SendFrameTransParentToRcv(
            tunnelCommand(kAllCardPorts, type, kAllCardPorts, packet.data(), static_cast<uint16_t>(packet.size()), 0));
    }
}

void CArmToRcvCardFrame::writeTrimmingDelta(int port, int card, int moduleWidth, int moduleHeight, int x, int y,
                                            int width, int height, bool vertical, const std::vector<uint8_t>& delta)
{
    const auto p = static_cast<uint16_t>(port);
    if (!portKnown(p)) {
        return;
    }
    sendEach(p, deltaPackets(card, moduleWidth, moduleHeight, x, y, width, height, vertical, delta));
}

CArmToRcvCardFrame::Wrappers CArmToRcvCardFrame::writeTrimmingDelta_ex(int port, int card, int moduleWidth,
                                                                       int moduleHeight, int x, int y, int width,
                                                                       int height, bool vertical,
                                                                       const std::vector<uint8_t>& delta,
                                                                       uint32_t interval)
{
    const auto p = static_cast<uint16_t>(port);
    if (!portKnown(p)) {
        return {};
    }
    if (delta.size() > kMaxTrimmingData) {
        spdlog::error("writeTrimmingDelta_ex: {} bytes of deltas, more than {}", delta.size(), kMaxTrimmingData);
        return {};
    }
    return batchOf(p, deltaPackets(card, moduleWidth, moduleHeight, x, y, width, height, vertical, delta), interval);
}

CArmToRcvCardFrame::Wrappers CArmToRcvCardFrame::writeTrimingDeltaInterval(uint32_t interval)
{
    const std::vector<uint8_t> packet = shortPacket(kAllCardPorts, kDeltaInterval);
    return sendToRcv_ex(kAllCardPorts, packet.data(), static_cast<uint16_t>(packet.size()), interval);
}
