#include "service/HardwareDetection.h"

#include <spdlog/spdlog.h>

#include "frames/output/DetectRcvThread.h"
#include "hardware/SimulatedHardware.h"
#include "service/CenterManager.h"
#include "service/ThreadManager.h"
#include "service/libevent.h"

namespace {

CDetectRcvThread* detectionThread() { return CCenterManager::getInstance()->getThreadManager()->getDetectRcvThread(); }

}  // namespace

void installHardwareDetection()
{
    CSimulatedHardware::SHooks hooks;
    // A changed report goes out at once, by the road of every report.
    hooks.reportChanged = [] { CLibevent::getInstance()->replayNow(); };
    // Changed cards are found as the processor finds them: by its
    // detection passes, started with the first change.
    hooks.cardsChanged = [] {
        CDetectRcvThread* detection = detectionThread();
        if (detection == nullptr) {
            spdlog::warn("hardware events: no detection thread, the cards' change is not detected");
            return true;
        }
        detection->rcvCardChanged();
        return detection->hasThread();
    };
    hooks.startDetection = [] {
        if (CDetectRcvThread* detection = detectionThread()) {
            spdlog::info("hardware events: receiving-card detection started");
            detection->Start();
        }
    };
    CSimulatedHardware::instance().setHooks(std::move(hooks));
}
