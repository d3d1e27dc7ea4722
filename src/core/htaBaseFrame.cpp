#include "core/htaBaseFrame.h"

#include "core/CenterManager.h"
#include "core/DataManager.h"
#include "core/frameFactory.h"

uint64_t CHostToArmBaseFrame::m_sendParamFlagToFpga = 0;

CHostToArmBaseFrame::CHostToArmBaseFrame(std::string className) : CBaseFrame(std::move(className))
{
    m_sendParamFlagToFpga = 0;
}

void CHostToArmBaseFrame::setFrameWrapper(std::shared_ptr<_stFrameWrapper> wrapper)
{
    CBaseFrame::setFrameWrapper(std::move(wrapper));
    // Addressing and validity of the header are decided here.
    forMe = m_frameWrapper != nullptr && m_frameWrapper->bufferSize >= 16;
    dataOffset = 16;
    valid = true;
}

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
    CCenterManager::getInstance()->getDataManager()->setOutputFrame(answer);
}

BEXON_REGISTER_FRAME(CHostToArmBaseFrame)

// Keeps this file linked in with the frame registry.
extern const int g_frameLink_htaBaseFrame;
const int g_frameLink_htaBaseFrame = 1;
