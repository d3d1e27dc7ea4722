#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/frameWrapper.h"

class CCompostieBaseFrame;

// The step of a receiving-card parameter save whose progress is reported.
enum ESaveRcvCardParamStep : int {
    ESaveRcvCardParamStep_Param = 0,     // card parameters, progress up to 80
    ESaveRcvCardParamStep_Cabinet = 1,   // cabinet and module information, up to 99
};

// Saves the receiving-card parameters of the named cabinets: two steps,
// each followed by a wait for a fresh detection pass, reported only as
// task-progress notifications (task type 2). Runs on the caller's thread.
class CSaveRcvCardParamOp {
public:
    using Frames = std::vector<std::shared_ptr<_stFrameWrapper>>;
    using Sleep = std::function<void(std::chrono::milliseconds)>;

    static constexpr int kTaskType = 2;
    static constexpr int kPauseRounds = 50;
    static constexpr int kWaitRounds = 500;
    static constexpr std::chrono::milliseconds kRound{100};
    static constexpr uint32_t kBudgetExtraMs = 10000;

    static void SaveRcvCardParamOp(const std::vector<std::string>& cabinetIds);
    static void GetRcvCardParam(const std::vector<std::string>& cabinetIds);
    static void GetRcvCardCabinetAndModuleParam(const std::vector<std::string>& cabinetIds);
    static void addProgress(uint16_t percent, ESaveRcvCardParamStep step);
    static uint32_t GetFrameTotalTime(const Frames& frames);
    // Follows a sent batch's record until it reports 100 or the budget is
    // spent, reporting its progress as the step's.
    static void followSendProgress(CCompostieBaseFrame& record, ESaveRcvCardParamStep step, uint32_t budgetMs);

    // Every round's sleep; tests shorten it. An empty function restores it.
    static void setSleep(Sleep sleep);
};
