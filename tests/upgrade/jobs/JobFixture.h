#pragma once
// The flash jobs on the worker pool of the service's managers, a fixture
// chassis, the waits of a job run by its injected sleep, and the frames as
// they reach the desktop links.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/EventWait.h"
#include "core/FrameRoute.h"
#include "core/TestHome.h"
#include "core/WorkerManager.h"
#include "hardware/CBasicData.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/ChassisSupport.h"
#include "platform/FpgaLink.h"
#include "service/CenterManager.h"
#include "upgrade/FwUpgradeBase.h"
#include "upgrade/OpFlash.h"
#include "frames/fpga/ArmToFpgaFrame.h"

namespace jobtest {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t kInputType = 16;
constexpr uint32_t kMarker = 0xFEEDF00D;  // address of the frame that closes a run's frames
constexpr size_t kRaw = 32;               // raw-Ethernet header of an FPGA frame

// Told by the pool when a job has ended; keeps the jobs it was told of, so
// that a later job never shares an ended one's address.
class CJobCreator : public CEventCreator {
public:
    void eventDone(const std::shared_ptr<CBaseEvent>& event) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done.push_back(event);
    }
    bool ended(const std::shared_ptr<CBaseEvent>& event) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_done.begin(), m_done.end(), event) != m_done.end();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<CBaseEvent>> m_done;
};

// The waits of one run, by kind, and what the test does at a given wait.
struct SWaits {
    int erasePolls = 0;   // 100 ms
    int writePauses = 0;  // 5.5 ms
    int verifyPolls = 0;  // 300 ms
    std::vector<bool> frontPanelUpgrading;
};

struct SFlagPlan {
    int eraseAt = -1;   // the erase-done flag is set during this erase poll (from 1)
    int verifyAt = -1;  // verify finished and passed are set during this verify poll
    std::function<std::vector<tagSEachFpgaVersion*>()> chips;
    uint8_t eraseReport = 0x08;  // the flags set at eraseAt: erase done
};

// Makes every wait of the job count, and set the flags as planned.
inline void planWaits(CFwUpgradeBase& job, SWaits& waits, const SFlagPlan& plan)
{
    job.setSleep([&job, &waits, plan](std::chrono::microseconds d) {
        waits.frontPanelUpgrading.push_back(job.isFrontPanelUpgrading());
        uint8_t set = 0;
        if (d == std::chrono::milliseconds(100)) {
            set = ++waits.erasePolls == plan.eraseAt ? plan.eraseReport : 0;
        } else if (d == std::chrono::microseconds(5500)) {
            ++waits.writePauses;
        } else if (d == std::chrono::milliseconds(300)) {
            set = ++waits.verifyPolls == plan.verifyAt ? 0x05 : 0;
        } else {
            ADD_FAILURE() << "unexpected wait of " << d.count() << " us";
        }
        if (set != 0) {
            for (tagSEachFpgaVersion* chip : plan.chips()) {
                chip->flag |= set;
            }
        }
    });
}

// A board that reports at once: the flags of an erase or a check are set on
// the chips as soon as the step's frame is handed on (an FPGA slow-upgrade
// frame or a front-panel flash frame), before the job goes on. Frames of
// other threads may still be on their way through it after its removal, so
// keep it static.
class CQuickReportRoute : public IFrameRoute {
public:
    static constexpr uint8_t kErase = 1;
    static constexpr uint8_t kCheck = 2;

    // The steps answered at once and the chips that answer; the route is
    // put in front of the service's route.
    void install(uint8_t steps, std::function<std::vector<tagSEachFpgaVersion*>()> chips)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_steps = steps;
            m_chips = std::move(chips);
        }
        IFrameRoute* const service = frameroute::installed();
        ASSERT_NE(service, nullptr);
        ASSERT_NE(service, this);
        m_next = service;
        frameroute::install(this);
    }
    void remove() { frameroute::install(m_next.load()); }

    void setInputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override { m_next.load()->setInputFrame(wrapper); }
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        m_next.load()->setOutputFrame(wrapper);
        const uint8_t step = stepOf(*wrapper);
        std::lock_guard<std::mutex> lock(m_mutex);
        if ((step & m_steps) == 0) {
            return;
        }
        for (tagSEachFpgaVersion* chip : m_chips()) {
            chip->flag |= step == kErase ? 0x08 : 0x05;  // erase done; check finished and passed
        }
    }
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) override { m_next.load()->setOutputFrame(frame); }
    uint64_t getTimeStamp() const override { return m_next.load()->getTimeStamp(); }

private:
    static uint8_t stepOf(const _stFrameWrapper& w)
    {
        if (w.channelType == FrameChannelType_ATF_LAN && w.bufferSize > static_cast<int64_t>(kRaw + 17) &&
            w.data[kRaw + 16] == 0x06) {
            const uint8_t op = w.data[kRaw + 17];
            return op == 0x32 ? kErase : op == 0x87 ? kCheck : 0;
        }
        if (w.channelType == FrameChannelType_ATFA_RS232 && w.controlType == FrameControlType_UPGRADE_ATFA_RS232 &&
            w.bufferSize > 22) {
            return w.data[22] == SLOW_UPGRADE_ERASE ? kErase : w.data[22] == SLOW_UPGRADE_CRC_CHECK ? kCheck : 0;
        }
        return 0;
    }

    std::atomic<IFrameRoute*> m_next{nullptr};
    std::mutex m_mutex;
    uint8_t m_steps = 0;
    std::function<std::vector<tagSEachFpgaVersion*>()> m_chips;
};

inline void startService()
{
    TestHome::path();
    CCenterManager::getInstance();
}

// Runs the job on the worker pool; true when the pool told its creator the end.
inline bool runOnPool(const std::shared_ptr<CBaseEvent>& job, const CJobCreator& creator)
{
    if (!CCenterManager::getInstance()->getWorkerManager()->run(job)) {
        return false;
    }
    return eventwait::until([&] { return creator.ended(job); });
}

inline Bytes payloadOf(const platform::SFpgaLinkFrame& frame)
{
    return frame.bytes.size() > kRaw ? Bytes(frame.bytes.begin() + kRaw, frame.bytes.end()) : Bytes{};
}

inline uint32_t u32At(const Bytes& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Sends the closing frames after a run and waits for both: every frame
// the run queued before for that board type and slot (the FPGA link keeps
// one queue per target) and for the front panel is then in the records.
inline void closeRun(uint8_t boardType, uint16_t slot = 0xFFFF)
{
    CArmToFpgaFrame::sLowUpgrade(slot, boardType, 0, 0, 0x00, kMarker, 0, nullptr, 0);
    tagSOpFlash marker;
    marker.address = kMarker;
    COpFlash::GetInstance()->OpFrontPanelFlash(39, &marker, 4);
    const bool closed = eventwait::until([] {
        bool fpga = false;
        bool panel = false;
        for (const auto& f : platform::desktop::FpgaLinkFrames()) {
            const Bytes p = payloadOf(f);
            fpga = fpga || (f.link == platform::EFpgaLink::Lan && p.size() >= 22 && p[16] == 0x06 &&
                            u32At(p, 18) == kMarker);
            panel = panel || (f.link == platform::EFpgaLink::FrontPanel && f.bytes.size() == 31 &&
                              u32At(f.bytes, 23) == kMarker);
        }
        return fpga && panel;
    });
    ASSERT_TRUE(closed) << "the closing frames did not arrive";
}

// The slow-upgrade payloads on the FPGA link before the closing one.
inline std::vector<Bytes> slowUpgradePayloads()
{
    std::vector<Bytes> out;
    for (const auto& f : platform::desktop::FpgaLinkFrames()) {
        const Bytes p = payloadOf(f);
        if (f.link != platform::EFpgaLink::Lan || p.size() < 22 || p[16] != 0x06) {
            continue;
        }
        if (u32At(p, 18) == kMarker) {
            break;
        }
        out.push_back(p);
    }
    return out;
}

// The front-panel frames before the closing one, with their channel and
// control type.
inline std::vector<platform::SFpgaLinkFrame> frontPanelFrames()
{
    std::vector<platform::SFpgaLinkFrame> out;
    for (const auto& f : platform::desktop::FpgaLinkFrames()) {
        if (f.link != platform::EFpgaLink::FrontPanel) {
            continue;
        }
        if (f.bytes.size() == 31 && u32At(f.bytes, 23) == kMarker) {
            break;
        }
        out.push_back(f);
    }
    return out;
}

inline int statusOf(int slot)
{
    auto records = CDeviceSimulator::m_helper.getBasicData()->getUpgrade();
    return records.count(slot) != 0 ? records[slot].result : -1;
}

inline Bytes pattern(size_t n, uint8_t seed)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) {
        out[i] = static_cast<uint8_t>((i * 31 + seed) ^ (i >> 8));
    }
    return out;
}

const Bytes kLock = {0x40, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x01};
const Bytes kUnlock = {0x40, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00};

}  // namespace jobtest
