// A picture test pattern in the running service: the picture's progress
// reaches the desktop client through the push thread and the test mode
// reaches the FPGA link through the output threads; a helper destroyed
// while its reporter waits for a done flag that never comes returns at once
// and nothing of that reporter is pushed after.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <memory>
#include <vector>

#include "core/EventWait.h"
#include "core/TestHome.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/miravoToHost.h"
#include "platform/FpgaLink.h"
#include "service/notify/PushClient.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

using namespace pushclient;

namespace {

constexpr size_t kRaw = 32;  // raw-Ethernet header before the payload

// The next task-progress notification; false when none comes.
bool nextProgress(int fd, ResponseFrame::CTaskProgress& progress)
{
    for (;;) {
        SJoined joined;
        if (!readNotification(fd, joined)) {
            return false;
        }
        if (joined.id == miravoToHost::kTaskProgress) {
            return progress.ParseFromArray(joined.payload.data(), static_cast<int>(joined.payload.size()));
        }
    }
}

// The FPGA link's payloads of that command code.
std::vector<Bytes> linkPayloads(uint8_t code)
{
    std::vector<Bytes> out;
    for (const auto& frame : platform::desktop::FpgaLinkFrames()) {
        if (frame.link == platform::EFpgaLink::Lan && frame.bytes.size() > kRaw + 16 && frame.bytes[kRaw + 16] == code) {
            out.emplace_back(frame.bytes.begin() + static_cast<std::ptrdiff_t>(kRaw), frame.bytes.end());
        }
    }
    return out;
}

// Time stands still: a wait ends only when the reporter is stopped.
class CStillClock : public IProgressClock {
public:
    TimePoint now() override { return TimePoint{}; }
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint,
                   const std::function<bool()>& stop) override
    {
        wake.wait(lock, stop);
        return true;
    }
};

}  // namespace

TEST(TestPatternPush, PictureProgressToTheClientAndTestModeToTheLink)
{
    TestHome::path();
    CPushRoad road;
    ASSERT_TRUE(road.connect());
    const int fd = road.fd();
    platform::desktop::ClearFpgaLinkFrames();
    CDeviceSimulator::getInstance();
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 0;
    CDeviceSimulator::m_helper.m_outputGroups.front()->SetTestMode(0, 0);
    CMiravoHelper* helper = CMiravoBase::getInstance()->getHelper();

    ASSERT_TRUE(helper->GetMiravoTrans()->SetPrcTestpattern(true, 16));
    std::vector<ResponseFrame::CTaskProgress> reports;
    do {
        ResponseFrame::CTaskProgress progress;
        ASSERT_TRUE(nextProgress(fd, progress)) << "after " << reports.size();
        reports.push_back(progress);
    } while (reports.back().cur_status() != 1);
    ASSERT_EQ(reports.size(), 101u);
    for (size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].task_type(), 13);
        if (i > 0) {
            EXPECT_GE(reports[i].cur_progress(), reports[i - 1].cur_progress());
        }
    }
    EXPECT_EQ(reports.back().cur_progress(), 100);

    ASSERT_TRUE(eventwait::until([] { return !linkPayloads(0x64).empty() && !linkPayloads(0x62).empty(); }));
    const std::vector<Bytes> modes = linkPayloads(0x64);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].at(30), 25) << "the stored picture's mode";
    EXPECT_EQ(modes[0].at(26), 1) << "on";
    EXPECT_EQ(linkPayloads(0x62).size(), 1u);

    // A helper of its own, its reporter waiting at 1 for a flag that never comes.
    auto own = std::make_unique<CMiravoHelper>();
    CMiravoTrans* trans = own->GetMiravoTrans();
    trans->setProgressClock(std::make_shared<CStillClock>());
    trans->SetPicSendDoneFlag(false);
    ASSERT_TRUE(trans->ThreadSendHandlePicProgress());
    ResponseFrame::CTaskProgress first;
    ASSERT_TRUE(nextProgress(fd, first));
    EXPECT_EQ(first.cur_progress(), 1);
    const auto start = std::chrono::steady_clock::now();
    own.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, eventwait::kTimeout) << "the destructor does not wait out the climb";
    // A report queued after it comes next: nothing of the stopped reporter in between.
    helper->GetMiravoTrans()->SendHandlePorcess(100, 1);
    ResponseFrame::CTaskProgress next;
    ASSERT_TRUE(nextProgress(fd, next));
    EXPECT_EQ(next.task_type(), 14);
    EXPECT_EQ(next.cur_progress(), 100);
}
