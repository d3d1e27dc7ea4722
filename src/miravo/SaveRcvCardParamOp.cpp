#include "miravo/SaveRcvCardParamOp.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <spdlog/spdlog.h>

#include "core/CurrentInstance.h"
#include "core/FrameRoute.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "frames/output/CompositeFrame.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/OutputFrames.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/miravoToHost.h"
#include "miravo/CMiravoTransShared.h"

namespace {
using transshared::kAll;

constexpr uint64_t kQuietZeroUs = 2000000;

// The time of the last progress update of each step.
std::atomic<uint64_t> g_notSendTimeCnt[2] = {0, 0};

std::mutex g_sleepMutex;
CSaveRcvCardParamOp::Sleep g_sleep;

void sleepRound()
{
    CSaveRcvCardParamOp::Sleep sleep;
    {
        std::lock_guard<std::mutex> lock(g_sleepMutex);
        sleep = g_sleep;
    }
    if (sleep) {
        sleep(CSaveRcvCardParamOp::kRound);
    } else {
        std::this_thread::sleep_for(CSaveRcvCardParamOp::kRound);
    }
}

CMiravoHelper* miravoHelper()
{
    CMiravoBase* base = CMiravoBase::getInstance();
    return base != nullptr ? base->getHelper() : nullptr;
}

void push(int status, int percent)
{
    CMiravoHelper* h = miravoHelper();
    if (h == nullptr) {
        return;
    }
    SPrcProgressInfo info;
    info.iTaskType = CSaveRcvCardParamOp::kTaskType;
    info.iStatus = status;
    info.iProgress = percent;
    h->pushToHost(miravoToHost::getTaskProgress(info));
}

void stamp(ESaveRcvCardParamStep step) { g_notSendTimeCnt[step] = frameroute::timeStamp(); }

// Waits for a detection pass asked for now, pushing the step's progress
// every round; without a detection thread the wait runs to its bound.
void waitForDetection(ESaveRcvCardParamStep step, int percent)
{
    CDetectRcvThread* detect = currentinstance::get<CDetectRcvThread>();
    uint64_t start = 0;
    if (detect != nullptr) {
        detect->rcvCardChanged();
        start = detect->getDetectedCnt();
    }
    for (int round = 0;; ++round) {
        sleepRound();
        push(0, percent);
        stamp(step);
        const bool pending = detect == nullptr || detect->getDetectedCnt() == start || detect->isDetectAll() ||
                             detect->isRcvCardChanged();
        if (round > CSaveRcvCardParamOp::kWaitRounds - 2 || !pending) {
            break;
        }
    }
}

bool oneParamType(const std::vector<SCabinetInfo>& cabinets)
{
    return std::all_of(cabinets.begin(), cabinets.end(),
                       [&](const SCabinetInfo& c) { return c.uParamType == cabinets.front().uParamType; });
}

// What one step builds for a target: a device port id and a card index.
using Builder = std::function<CSaveRcvCardParamOp::Frames(uint16_t port, uint16_t card)>;

struct SStep {
    const char* name;
    ESaveRcvCardParamStep step;
    bool wholeWallShutterSync;
    Builder build;
    std::function<std::shared_ptr<CCompostieBaseFrame>()> record;
};

void append(CSaveRcvCardParamOp::Frames& frames, const CSaveRcvCardParamOp::Frames& more)
{
    frames.insert(frames.end(), more.begin(), more.end());
}

void runStep(const SStep& s, const std::vector<std::string>& cabinetIds)
{
    CMiravoHelper* h = miravoHelper();
    CDeviceBase* device = h != nullptr ? h->getDeviceBase() : nullptr;
    if (device == nullptr) {
        spdlog::warn("{}: no device model", s.name);
        return;
    }
    std::vector<SCabinetInfo> all;
    device->GetAllCabinetInfo(all);
    CSaveRcvCardParamOp::Frames frames;
    if (cabinetIds.size() == all.size() && oneParamType(all)) {
        spdlog::info("{} portIdx = 0xffff", s.name);
        if (s.wholeWallShutterSync) {
            CArmToFpgaFrame::setShutterSync(1, {}, 1);
        }
        append(frames, s.build(kAll, kAll));
    } else {
        std::map<uint32_t, std::set<uint32_t>> targets;
        for (const std::string& text : cabinetIds) {
            const SUUID id(text);
            if (id == GetNULL_UUID() || !device->HoldsCabinet(id)) {
                spdlog::warn("{}: no cabinet {}, skipped", s.name, text);
                continue;
            }
            const SCabinetInfo cabinet = device->GetCabinetInfo(id);
            const int card = device->GetRcvIndexByCabinet(cabinet.iPortIndex, cabinet.iStringIndex);
            targets[static_cast<uint32_t>(cabinet.iPortIndex)].insert(static_cast<uint32_t>(card));
        }
        std::vector<uint16_t> ports;
        for (const auto& [port, cards] : targets) {
            ports.push_back(TransFlatPortIdx(static_cast<uint16_t>(port)));
        }
        CArmToFpgaFrame::setShutterSync(0, ports, 1);
        for (auto it = targets.begin(); it != targets.end();) {
            std::vector<SCabinetInfo> onPort;
            device->GetCabinetInfoByPort(static_cast<int>(it->first), onPort);
            if (onPort.size() == it->second.size() && oneParamType(onPort)) {
                const uint16_t port = TransFlatPortIdx(static_cast<uint16_t>(it->first));
                spdlog::info("{} portIdx = {}", s.name, port);
                append(frames, s.build(port, kAll));
                it = targets.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& [flat, cards] : targets) {
            const uint16_t port = TransFlatPortIdx(static_cast<uint16_t>(flat));
            for (uint32_t card : cards) {
                spdlog::info("{} portIdx = {},index = {}", s.name, port, card);
                append(frames, s.build(port, static_cast<uint16_t>(card)));
            }
        }
    }
    if (!frames.empty()) {
        auto serial = std::make_shared<COutputSerialFrame>(frames);
        std::shared_ptr<CCompostieBaseFrame> record = s.record();
        serial->setCpFrame(record);
        if (!CArmToFpgaFrame::sendOutputFrame(serial)) {
            spdlog::warn("{} failed: frames not queued", s.name);
            return;
        }
        CSaveRcvCardParamOp::followSendProgress(*record, s.step,
                                                CSaveRcvCardParamOp::GetFrameTotalTime(frames) +
                                                    CSaveRcvCardParamOp::kBudgetExtraMs);
    }
    spdlog::info("{} finished", s.name);
}

} // namespace

void CSaveRcvCardParamOp::setSleep(Sleep sleep)
{
    std::lock_guard<std::mutex> lock(g_sleepMutex);
    g_sleep = std::move(sleep);
}

void CSaveRcvCardParamOp::SaveRcvCardParamOp(const std::vector<std::string>& cabinetIds)
{
    GetRcvCardParam(cabinetIds);
    for (int round = 0; round < kPauseRounds; ++round) {
        sleepRound();
        push(0, 80);
        stamp(ESaveRcvCardParamStep_Param);
    }
    waitForDetection(ESaveRcvCardParamStep_Param, 80);
    GetRcvCardCabinetAndModuleParam(cabinetIds);
    waitForDetection(ESaveRcvCardParamStep_Cabinet, 99);
    push(1, 100);
}

void CSaveRcvCardParamOp::GetRcvCardParam(const std::vector<std::string>& cabinetIds)
{
    runStep({"GetRcvCardParam", ESaveRcvCardParamStep_Param, true,
             [](uint16_t port, uint16_t card) { return CArmToRcvCardFrame::setSaveRcvParam(port, card); },
             [] { return std::make_shared<CSaveRcvCardParamCPFrame>(); }},
            cabinetIds);
}

void CSaveRcvCardParamOp::GetRcvCardCabinetAndModuleParam(const std::vector<std::string>& cabinetIds)
{
    runStep({"GetRcvCardCabinetAndModuleParam", ESaveRcvCardParamStep_Cabinet, false,
             [](uint16_t port, uint16_t card) {
                 Frames frames = CArmToRcvCardFrame::setCabinetInfo(port, card);
                 append(frames, CArmToRcvCardFrame::setModuleInfo(port, card));
                 return frames;
             },
             [] { return std::make_shared<CSaveRcvCardCabinetAndMuduleParamCPFrame>(); }},
            cabinetIds);
}

void CSaveRcvCardParamOp::followSendProgress(CCompostieBaseFrame& record, ESaveRcvCardParamStep step,
                                             uint32_t budgetMs)
{
    uint32_t elapsed = 0;
    while (elapsed < budgetMs) {
        sleepRound();
        const unsigned int p = record.getSendProgress();
        const double scaled = step == ESaveRcvCardParamStep_Param ? p * 0.8 : p * 0.2 + 80;
        addProgress(static_cast<uint16_t>(scaled), step);
        if (record.getSendProgress() == 100) {
            break;
        }
        elapsed += static_cast<uint32_t>(kRound.count());
    }
}

void CSaveRcvCardParamOp::addProgress(uint16_t percent, ESaveRcvCardParamStep step)
{
    if (step != ESaveRcvCardParamStep_Param && step != ESaveRcvCardParamStep_Cabinet) {
        return;
    }
    const uint64_t now = frameroute::timeStamp();
    const uint64_t last = g_notSendTimeCnt[step].load();
    if (percent != 0 || now - last >= kQuietZeroUs) {
        const uint16_t cap = step == ESaveRcvCardParamStep_Param ? 80 : 99;
        push(0, std::min(cap, percent));
    }
    g_notSendTimeCnt[step] = now;
}

uint32_t CSaveRcvCardParamOp::GetFrameTotalTime(const Frames& frames)
{
    uint32_t total = 0;
    for (const auto& frame : frames) {
        if (frame) {
            total += frame->interval;
        }
    }
    return total;
}
