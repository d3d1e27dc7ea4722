#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/Worker.h"

class COutputBaseFrame;

class CParamInitWorker : public CWorker {
public:
    void process(const std::shared_ptr<CBaseEvent>& event) override;
    bool matched(const std::shared_ptr<CBaseEvent>& event) override;

    // Staged push of the power-on parameters to the FPGAs; blocks about 15 s.
    static void SendParamToFpgaPowerOn();
    // Power-on stage: 0 screen not blanked, 1 blanked, 2 parameters queued, 3 done.
    static std::atomic<uint8_t> s_powerOnStage;
    // The wait between two progress passes, given the frame followed; one second.
    static std::function<void(const std::shared_ptr<COutputBaseFrame>&)> s_powerOnPassWait;
};
