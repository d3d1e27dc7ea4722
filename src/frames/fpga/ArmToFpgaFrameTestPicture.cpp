// FPGA builders of the pictures an output group shows over its canvas: the
// custom test picture, the logo and the subtitle.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <spdlog/spdlog.h>

#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/PayloadBytes.h"
#include "hardware/CDeviceSimulator.h"

namespace {
using payloadbytes::putU16;
using payloadbytes::putU32;

constexpr uint8_t kSubTestPicture = 3;
constexpr uint8_t kSubTestPictureMasked = 6;
constexpr uint8_t kSubLogo = 1;
constexpr uint8_t kSubSubtitle = 2;
// Picture frames: 54 header bytes, the first picture bytes after them.
constexpr size_t kPictureHeader = 54;
constexpr size_t kLogoHeader = 1314;
constexpr uint32_t kLogoFirstBytes = 1024;
constexpr uint32_t kLogoPiece = 16384;

struct SPixelFormat {
    uint16_t pixelsPerFrame;
    uint8_t bits;
    uint8_t bytesPerPixel;
    uint32_t dataSize;
};

SPixelFormat pixelFormat(uint8_t depth)
{
    switch (depth) {
    case 0:
        return {420, 8, 3, 1260};
    case 1:
        return {320, 10, 4, 1280};
    default:
        return {256, 12, 5, 1280};
    }
}

uint8_t testPictureSubCode(uint8_t maskFlag) { return maskFlag != 0 ? kSubTestPictureMasked : kSubTestPicture; }

// The logo and subtitle frames go to all boards, chip 1.
tagSA2FCmdDeal logoCmd(uint8_t code, uint16_t length)
{
    return CArmToFpgaFrame::newCmd(CArmToFpgaFrame::kAllSlot, CArmToFpgaFrame::kAllBoardType, 1, code, length);
}

tagSA2FCmdDealLarge largeRecord(uint16_t length)
{
    tagSA2FCmdDealLarge cmd;
    cmd.slot = CArmToFpgaFrame::kAllSlot;
    cmd.boardType = CArmToFpgaFrame::kAllBoardType;
    cmd.length = length;
    return cmd;
}

void sendLogoParam(uint8_t group, bool enabled)
{
    tagSOGLogoInfo logo;
    if (!CDeviceSimulator::m_helper.GetOGLogoInfo(group, logo)) {
        return;
    }
    tagSA2FCmdDeal cmd = logoCmd(A2FCmd_PictureParam, 83);
    cmd.payload[17] = kSubLogo;
    cmd.payload[34] = enabled ? static_cast<uint8_t>(logo.enable & 1) : 0;
    const uint16_t w = logo.displaySize.width;
    const uint16_t h = logo.displaySize.height;
    putU16(&cmd.payload[39], w);
    putU16(&cmd.payload[41], h);
    cmd.payload[43] = 8;
    putU16(&cmd.payload[49], w);
    putU16(&cmd.payload[53], h);
    putU16(&cmd.payload[57], w);
    putU16(&cmd.payload[61], h);
    cmd.payload[67] = 8;
    CArmToFpgaFrame::sendSFrameWrapper(cmd, enabled ? "setLogoParam" : "A2FDisableLogo");
}

void sendSubtitleParam(uint8_t group, bool enabled)
{
    tagSOGSubtitleInfo sub;
    if (!CDeviceSimulator::m_helper.GetOGSubtitleInfo(group, sub)) {
        return;
    }
    tagSA2FCmdDeal cmd = logoCmd(A2FCmd_PictureParam, 93);
    cmd.payload[17] = kSubSubtitle;
    cmd.payload[34] = enabled ? static_cast<uint8_t>(sub.enable & 0xFF) : 0;
    putU32(&cmd.payload[39], sub.pictureSize);
    cmd.payload[43] = 1;
    putU16(&cmd.payload[47], sub.pictureCorpArea.x);
    putU16(&cmd.payload[49], sub.pictureCorpArea.width);
    putU16(&cmd.payload[51], sub.pictureCorpArea.y);
    putU16(&cmd.payload[53], sub.pictureCorpArea.height);
    putU16(&cmd.payload[55], sub.displayPos.x);
    putU16(&cmd.payload[57], sub.displaySize.width);
    putU16(&cmd.payload[59], sub.displayPos.y);
    putU16(&cmd.payload[61], sub.displaySize.height);
    putU32(&cmd.payload[63], sub.displayAreaOffset);
    std::memcpy(&cmd.payload[67], &sub.param.bytes[67], 16);
    // The scroll record is a u32 then a u16; the frame carries the u16 field first.
    putU16(&cmd.payload[85], sub.scroll.direction);
    putU32(&cmd.payload[87], sub.scroll.speed);
    CArmToFpgaFrame::sendSFrameWrapper(cmd, enabled ? "setSubtitleParam" : "A2FDisableSubtitle");
}
} // namespace

void CArmToFpgaFrame::sendTestModeImageParam(uint32_t width, uint32_t height, uint8_t& depth, uint8_t& maskFlag)
{
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_PictureParam, 83);
    cmd.payload[17] = testPictureSubCode(maskFlag);
    cmd.payload[38] = 1;
    putU16(&cmd.payload[39], static_cast<uint16_t>(width));
    putU16(&cmd.payload[41], static_cast<uint16_t>(height));
    cmd.payload[43] = pixelFormat(depth).bits;
    sendSFrameWrapper(cmd, "sendTestModeImageParam");
}

void CArmToFpgaFrame::sendTestModeImageData(const uint8_t* data, uint32_t length, const uint8_t* /*mask*/,
                                            uint32_t /*maskLength*/, uint32_t width, uint32_t height,
                                            uint8_t& depth, uint8_t& maskFlag)
{
    const SPixelFormat format = pixelFormat(depth);
    if (depth == 0) {
        spdlog::info("send test image width:{} height:{} bytes per pixel:{} bits:{}", width, height,
                     format.bytesPerPixel, format.bits);
    }
    const auto frameLength = static_cast<uint16_t>(kPictureHeader + format.dataSize);
    uint64_t position = 0;
    uint32_t count = 0;
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t first = 0; first < width; first += format.pixelsPerFrame) {
            tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_PictureData, frameLength);
            cmd.payload[17] = testPictureSubCode(maskFlag);
            putU16(&cmd.payload[42], format.pixelsPerFrame);
            cmd.payload[44] = format.bits;
            putU16(&cmd.payload[46], static_cast<uint16_t>(first));
            putU16(&cmd.payload[48], static_cast<uint16_t>(row));
            putU32(&cmd.payload[50], format.dataSize);
            if (data != nullptr && position < length) {
                const auto copy = static_cast<size_t>(std::min<uint64_t>(length - position, format.dataSize));
                std::memcpy(&cmd.payload[kPictureHeader], data + position, copy);
            }
            sendSFrameWrapper(cmd, "sendTestModeImageData");
            ++count;
            position += std::min<uint64_t>(static_cast<uint64_t>(width - first) * format.bytesPerPixel,
                                           format.dataSize);
        }
    }
    spdlog::info("end send data, count:{}", count);
    spdlog::info("start to send mask");
    spdlog::info("end send mask");
}

void CArmToFpgaFrame::SendTestPicData(bool /*unused*/) {}

void CArmToFpgaFrame::SendFrameMappingPicData(uint8_t& /*unused1*/, bool /*unused2*/) {}

void CArmToFpgaFrame::setLogoParam(uint8_t group, uint8_t /*unused*/) { sendLogoParam(group, true); }

void CArmToFpgaFrame::A2FDisableLogo(uint8_t group) { sendLogoParam(group, false); }

void CArmToFpgaFrame::setSubtitleParam(uint8_t group, uint8_t /*unused*/) { sendSubtitleParam(group, true); }

void CArmToFpgaFrame::A2FDisableSubtitle(uint8_t group) { sendSubtitleParam(group, false); }

void CArmToFpgaFrame::setLogoSubtitleData(uint8_t /*unused*/, uint8_t logo, uint32_t size, uint32_t value,
                                          const uint8_t* data, uint8_t packetIdx, uint8_t /*packetCount*/)
{
    if (size > 0 && data == nullptr) {
        spdlog::warn("setLogoSubtitleData: {} bytes without data, nothing sent", size);
        return;
    }
    uint32_t offset = 0;
    if (packetIdx == 0) {
        const uint32_t first = std::min(size, kLogoFirstBytes);
        tagSA2FCmdDealLarge cmd = largeRecord(static_cast<uint16_t>(kLogoHeader + first));
        cmd.payload[0] = 1;
        putU16(&cmd.payload[1], kAllSlot);
        cmd.payload[6] = kAllBoardType;
        cmd.payload[8] = 1;
        putU16(&cmd.payload[14], static_cast<uint16_t>(size + kLogoHeader - kHeaderSize));
        cmd.payload[16] = A2FCmd_PictureData;
        cmd.payload[17] = logo != 0 ? kSubLogo : kSubSubtitle;
        putU32(&cmd.payload[50], value);
        if (first > 0) {
            std::memcpy(&cmd.payload[kLogoHeader], data, first);
        }
        sendSFrameWrapper(cmd, "setLogoSubtitleData");
        offset = first;
    }
    while (offset < size) {
        const uint32_t piece = std::min(size - offset, kLogoPiece);
        tagSA2FCmdDealLarge cmd = largeRecord(static_cast<uint16_t>(piece));
        std::memcpy(cmd.payload, data + offset, piece);
        sendSFrameWrapper(cmd, "setLogoSubtitleData");
        offset += piece;
    }
}
