#include "upgrade/jobs/RKFrontPanelFwUpgrade.h"

#include <algorithm>
#include <memory>

#include <spdlog/spdlog.h>

#include "core/Crc32.h"
#include "core/FrameRoute.h"
#include "core/frameWrapper.h"
#include "frames/fpga/ArmToFrontFrame.h"
#include "frames/fpga/PayloadBytes.h"

namespace {
using payloadbytes::putU32;

constexpr uint32_t kCrcBytes = 4;

void putU16(uint8_t* at, uint32_t v)
{
    at[0] = static_cast<uint8_t>(v & 0xFF);
    at[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void sendToFrontPanel(const std::vector<uint8_t>& frame)
{
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->setData(frame.data(), static_cast<int64_t>(frame.size()));
    wrapper->channelType = FrameChannelType_ATFA_RS232;
    frameroute::sendFrame(wrapper);
}

}  // namespace

CRKFrontPanelFwUpgrade::CRKFrontPanelFwUpgrade(std::vector<SRkUpgradeProcessor> targets, tagSFirmwarePack* block,
                                               const tagSInterface& iface, CEventCreator* creator)
    : CFwUpgradeBase(std::move(targets), block, iface, creator)
{
    spdlog::debug("CRKFrontPanelFwUpgrade constructed");
}

void CRKFrontPanelFwUpgrade::lockIO(bool lock) { CArmToFrontFrame0040::lockFrontPanel(lock); }

uint32_t CRKFrontPanelFwUpgrade::dataLength() const
{
    return m_pFwPack != nullptr && m_pFwPack->data != nullptr ? m_pFwPack->programLength : 0;
}

void CRKFrontPanelFwUpgrade::updateUpgradeTime()
{
    const uint32_t length = dataLength();
    m_upgradeTime.writeCount = static_cast<uint32_t>((static_cast<uint64_t>(length) + kPiece - 1) / kPiece);
    m_upgradeTime.totalTime += static_cast<int>(m_upgradeTime.writeCount * 5);
}

void CRKFrontPanelFwUpgrade::upgrade()
{
    lockIO(true);
    updateUpgradeTime();
    const uint32_t length = dataLength();
    // A file longer than this would not fit its u32 length.
    if (m_upgradeTime.writeCount == 0 || length > UINT32_MAX - kCrcBytes) {
        spdlog::error("CRKFrontPanelFwUpgrade: the program block holds no data ({} bytes), nothing sent", length);
        setUpgradeResult(2);
    } else {
        sendUpgradeFileLength(static_cast<int>(length + kCrcBytes));
        CCrc32 crc32;
        const uint32_t crc = crc32.CrcCompute(m_pFwPack->data, length, true);
        sendUpgradeFile(m_pFwPack->data, length + kCrcBytes, crc);
    }
    lockIO(false);
}

bool CRKFrontPanelFwUpgrade::sendUpgradeFileLength(int fileLength)
{
    std::vector<uint8_t> frame(kLengthFrame, 0);
    putU16(frame.data(), kCommand);
    frame[2] = 0;
    putU16(frame.data() + 3, kLengthFrame);
    putU32(frame.data() + 20, static_cast<uint32_t>(fileLength));
    sendToFrontPanel(frame);
    return true;
}

bool CRKFrontPanelFwUpgrade::sendUpgradeFile(const uint8_t* data, uint32_t fileLength, uint32_t crc)
{
    const uint32_t length = fileLength >= kCrcBytes ? fileLength - kCrcBytes : 0;
    for (uint32_t offset = 0; offset < length;) {
        const uint32_t n = std::min(length - offset, kPiece);
        sleepFor(std::chrono::microseconds(5));
        sendUpgradeBuffer(data + offset, offset, n, 0);
        setUpgradePercent(static_cast<unsigned int>(addProgress(5)));
        offset += n;
    }
    uint8_t crcBytes[kCrcBytes];
    putU32(crcBytes, crc);
    sendUpgradeBuffer(crcBytes, length, kCrcBytes, 1);
    setUpgradePercent(10000);
    setUpgradeResult(0);
    return true;
}

bool CRKFrontPanelFwUpgrade::sendUpgradeBuffer(const uint8_t* bytes, uint32_t offset, uint32_t n, uint8_t last)
{
    const uint32_t count = std::min(n, kPiece);
    std::vector<uint8_t> frame(kDataHeader + count, 0);
    putU16(frame.data(), kCommand);
    frame[2] = 1;
    putU16(frame.data() + 3, static_cast<uint32_t>(frame.size()));
    frame[20] = last;
    putU32(frame.data() + 21, offset);
    putU32(frame.data() + 25, count);
    std::copy(bytes, bytes + count, frame.begin() + kDataHeader);
    sendToFrontPanel(frame);
    return true;
}
