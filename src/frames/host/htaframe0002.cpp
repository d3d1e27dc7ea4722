#include "frames/host/htaframe0002.h"

#include "core/CurrentInstance.h"
#include "core/frameFactory.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CDealHtaFrame0002Thread.h"

bool CHostToArmFrame000200::isReady()
{
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.GetDeviceParamReady();
}

FrameList CHostToArmFrame000200::localProcess()
{
    CDealHtaFrame0002Thread* reassembly = currentinstance::get<CDealHtaFrame0002Thread>();
    if (reassembly != nullptr) {
        reassembly->setFrameWrapper(m_frameWrapper);
    }
    return {};
}

BEXON_REGISTER_FRAME(CHostToArmFrame000200)

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe0002;
const int g_frameLink_htaframe0002 = 1;
