#include "frames/fpga/ArmToFrontFrame.h"

#include <spdlog/spdlog.h>

#include "core/CenterManager.h"
#include "core/DataManager.h"
#include "core/Usart.h"
#include "core/frameFactory.h"

CArmToFrontFrame0001::CArmToFrontFrame0001(std::string className) : CArmToHostBaseFrame(std::move(className))
{
    InitAnswerFuncMap();
}

void CArmToFrontFrame0001::InitAnswerFuncMap()
{
    // The status blocks are entered here as their writers are added.
    m_table.clear();
}

uint32_t CArmToFrontFrame0001::WriteData2FrontPanleBuffer(std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!wrapper || wrapper->data == nullptr || wrapper->bufferSize < static_cast<int64_t>(kRoom)) {
        spdlog::error("CArmToFrontFrame0001/WriteData2FrontPanleBuffer buffer below {} bytes", kRoom);
        return 0;
    }
    uint8_t* buffer = wrapper->data;
    uint32_t position = 8;
    auto it = m_table.find(1);
    if (kRoom - position >= kMinRoom) {
        while (it != m_table.end() && it->first != kEndKey && kRoom - position >= kMinRoom) {
            wrapper->debug = it->second.first;
            if (it->second.second) {
                position += it->second.second(buffer + position);
            }
            ++it;
        }
    }
    buffer[0] = 0xF1;
    buffer[1] = 0x00;
    buffer[2] = 0;
    buffer[3] = static_cast<uint8_t>(position & 0xFF);
    buffer[4] = static_cast<uint8_t>((position >> 8) & 0xFF);
    wrapper->channelType = FrameChannelType_ATFA_RS232;
    wrapper->fd = CUsart::getInstance()->GetFrontPanelUsartFd();
    wrapper->bufferSize = position;
    return position;
}

void CArmToFrontFrame0040::lockFrontPanel(bool lock)
{
    uint8_t frame[9] = {0x40, 0x00, 0, 9, 0, 0, 0, 0, static_cast<uint8_t>(lock ? 1 : 0)};
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->setData(frame, sizeof(frame));
    wrapper->channelType = FrameChannelType_ATFA_RS232;
    wrapper->controlType = FrameControlType_UPGRADE_ATFA_RS232;
    spdlog::info("CArmToFrontFrame0040: lock/unlock front panel: {} {}", lock, wrapper->toString());
    CCenterManager::getInstance()->getDataManager()->setOutputFrame(wrapper);
}

BEXON_REGISTER_FRAME(CArmToFrontFrame0001)
