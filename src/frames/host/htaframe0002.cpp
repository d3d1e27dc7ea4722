#include "frames/host/htaframe0002.h"

#include <mutex>
#include <utility>

#include "core/CurrentInstance.h"
#include "core/frameFactory.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CDealHtaFrame0002Thread.h"

namespace {
// The flag is read again under the lock, so that a pack is not counted
// after the count was taken for the flag set.
std::mutex g_droppedMutex;
uint64_t g_droppedBeforeReady = 0;
}  // namespace

bool CHostToArmFrame000200::isReady()
{
    CDeviceSimulator::getInstance();
    if (CDeviceSimulator::m_helper.GetDeviceParamReady()) {
        return true;
    }
    std::lock_guard<std::mutex> lock(g_droppedMutex);
    if (CDeviceSimulator::m_helper.GetDeviceParamReady()) {
        return true;
    }
    ++g_droppedBeforeReady;
    return false;
}

uint64_t CHostToArmFrame000200::takeDroppedBeforeReady()
{
    std::lock_guard<std::mutex> lock(g_droppedMutex);
    return std::exchange(g_droppedBeforeReady, 0);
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
