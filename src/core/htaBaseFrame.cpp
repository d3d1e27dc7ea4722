#include "core/htaBaseFrame.h"

#include "core/FrameRoute.h"
#include "core/frameFactory.h"
#include "core/hostFrameHeader.h"

uint64_t CHostToArmBaseFrame::m_sendParamFlagToFpga = 0;
std::mutex CHostToArmBaseFrame::m_sendParamFlagMutex;

// A new command object leaves the pending groups alone: they wait for the push.
CHostToArmBaseFrame::CHostToArmBaseFrame(std::string className) : CBaseFrame(std::move(className)) {}

void CHostToArmBaseFrame::addSendParamFlag(uint64_t bits)
{
    std::lock_guard<std::mutex> lock(m_sendParamFlagMutex);
    m_sendParamFlagToFpga |= bits;
}

void CHostToArmBaseFrame::setFrameWrapper(std::shared_ptr<_stFrameWrapper> wrapper)
{
    CBaseFrame::setFrameWrapper(std::move(wrapper));
    forMe = false;
    updateLocalProcess();
    updateCmdDataOffset();
    frameIsValid();
}

void CHostToArmBaseFrame::updateLocalProcess()
{
    const auto& w = m_frameWrapper;
    forMe = w != nullptr && w->bufferSize > 0 &&
            hostframe::isForMe(w->data, static_cast<size_t>(w->bufferSize));
}

uint16_t CHostToArmBaseFrame::updateCmdDataOffset()
{
    const auto& w = m_frameWrapper;
    uint8_t flags = (w != nullptr && w->data != nullptr && w->bufferSize > 9) ? w->data[9] : 0;
    dataOffset = hostframe::dataOffset(flags);
    return dataOffset;
}

void CHostToArmBaseFrame::frameIsValid()
{
    const auto& w = m_frameWrapper;
    valid = w != nullptr && w->bufferSize > 0 && hostframe::isValid(w->data, static_cast<size_t>(w->bufferSize));
}

uint8_t CHostToArmBaseFrame::CheckSum(const uint8_t* data, uint16_t count) { return hostframe::checkSum(data, count); }

FrameList CHostToArmBaseFrame::process()
{
    if (forMe && valid) {
        return localProcess();
    }
    return {};
}

void CHostToArmBaseFrame::response(const std::shared_ptr<_stFrameWrapper>& answer)
{
    if (!answer) {
        return;
    }
    frameroute::sendFrame(answer);
}

BEXON_REGISTER_FRAME(CHostToArmBaseFrame)

// Keeps this file linked in with the frame registry.
extern const int g_frameLink_htaBaseFrame;
const int g_frameLink_htaBaseFrame = 1;
