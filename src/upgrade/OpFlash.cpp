#include "upgrade/OpFlash.h"

#include <cstring>
#include <memory>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/FrameRoute.h"
#include "core/frameWrapper.h"

COpFlash* COpFlash::m_pInstance = nullptr;

COpFlash* COpFlash::GetInstance()
{
    static COpFlash instance;
    m_pInstance = &instance;
    return &instance;
}

void COpFlash::OpFrontPanelFlash(uint16_t n, const tagSOpFlash* record, uint8_t /*unused*/)
{
    if (record == nullptr) {
        return;
    }
    if (n < kMinLength || n > kMaxLength) {
        spdlog::error("OpFrontPanelFlash length {} out of range, nothing sent", n);
        return;
    }
    std::vector<uint8_t> frame(static_cast<size_t>(n) - 8, 0);
    frame[0] = 0x06;
    frame[3] = static_cast<uint8_t>((n - 8) & 0xFF);
    frame[4] = static_cast<uint8_t>(((n - 8) >> 8) & 0xFF);
    std::memcpy(frame.data() + 8, record, static_cast<size_t>(n) - 16);

    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->setData(frame.data(), static_cast<int64_t>(frame.size()));
    wrapper->channelType = FrameChannelType_ATFA_RS232;
    wrapper->controlType = FrameControlType_UPGRADE_ATFA_RS232;
    spdlog::info("OpFrontPanelFlash operation: {}", wrapper->toString());
    frameroute::sendFrame(wrapper);
}
