// The picture-transfer progress reporter on a clock of the test's own: the
// series of reports by when the transfer is done, the start and done-flag
// rules, and a reporter stopped by the destructor.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "miravo/progress/ProgressTestClock.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/miravoToHost.h"
#include "vprotocal/ProtocDecode.h"

namespace {

using namespace std::chrono_literals;
using progresstest::CReports;
using progresstest::CTestClock;
using progresstest::SReport;

// Encodes the report with getTaskProgress and reads the bytes back as a
// ResponseFrame.CTaskProgress message, so a comparison checks the wire form and not just the
// struct. A failed decode is recorded with its output, and the text is still returned.
std::string decoded(const SPrcProgressInfo& info)
{
    const SPushToHostFrame frame = miravoToHost::getTaskProgress(info);
    const std::filesystem::path& dir = TestHome::path();
    const auto [out, status] = vprotocal_test::decode(
        "ResponseFrame.CTaskProgress", "ResponseFrame.proto",
        std::string(frame.data.begin(), frame.data.end()), dir);
    EXPECT_EQ(status, 0) << out;
    return out;
}

TEST(PicProgress, SeriesByWhenTheTransferIsDone)
{
    enum class EDone { BeforeStart, After50th, Never };
    // Taken from the constant, so the expected times of the never-done case move with it.
    const long long bound = std::chrono::duration_cast<std::chrono::milliseconds>(CMiravoTrans::kProgressBound).count();
    const struct {
        const char* what;
        EDone done;
        size_t climb;     // reports of the climb, 400 ms apart from progress 1
        uint16_t finishFrom;
        long long step;   // ms between finishing reports
        // For the case done after the 50th, that report leaves at 49 * 400 = 19600 ms. The next
        // tick is 20000 ms, and the first finishing report follows one 14 ms step later, at 20014.
        long long finishStart;  // ms of the first finishing report
    } cases[] = {
        {"done before start", EDone::BeforeStart, 0, 0, 7, 7},
        {"done after the 50th", EDone::After50th, 50, 50, 14, 50 * 400 + 14},
        {"never done", EDone::Never, 98, 98, 350, bound + 350},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto clock = std::make_shared<CTestClock>();
        // Declared before trans and so destroyed after it: the sink holds references to reports
        // and clock for as long as a reporter may run.
        CReports reports;
        CMiravoTrans trans(nullptr);
        trans.setProgressClock(clock);
        trans.setProgressSink([&](const SPrcProgressInfo& info) {
            reports.add({clock->ms(), info});
            // Setting the flag from inside the 50th report pins the moment on the test clock. The
            // finish starts again at 50, so this condition holds twice; the second call finds the
            // flag already set.
            if (c.done == EDone::After50th && info.iProgress == 50) {
                trans.SetPicSendDoneFlag(true);
            }
        });
        trans.SetPicSendDoneFlag(c.done == EDone::BeforeStart);
        ASSERT_TRUE(trans.ThreadSendHandlePicProgress());
        ASSERT_TRUE(reports.waitFinished());
        const std::vector<SReport> all = reports.all();
        // Both ends count: a finish from 50 gives 51 reports, 50 to 100. With its climb, each case
        // comes to 101 reports: 0 + 101, 50 + 51 and 98 + 3.
        const size_t finish = 101u - c.finishFrom;
        ASSERT_EQ(all.size(), c.climb + finish);
        const std::vector<SReport>& series = all;
        for (size_t i = 0; i < series.size(); ++i) {
            SCOPED_TRACE(i);
            const SPrcProgressInfo& info = series[i].info;
            EXPECT_EQ(info.iTaskType, 13);
            // Status 1 may appear on the last report only, since waitFinished takes the first one
            // it sees as the end of the series.
            EXPECT_EQ(info.iStatus, i + 1 == series.size() ? 1 : 0);
            if (i < c.climb) {
                EXPECT_EQ(info.iProgress, static_cast<int>(i + 1));
                EXPECT_EQ(series[i].ms, static_cast<long long>(i) * 400);
            } else {
                // The finish counts from its own start: in the never-done case, index 98 is k = 0,
                // with progress 98 at bound + 350.
                const size_t k = i - c.climb;
                EXPECT_EQ(info.iProgress, c.finishFrom + static_cast<int>(k));
                EXPECT_EQ(series[i].ms, c.finishStart + static_cast<long long>(k) * c.step);
            }
        }
        EXPECT_EQ(series.back().info.iProgress, 100);
        EXPECT_EQ(decoded(series.back().info), "task_type: 13\ncur_status: 1\ncur_progress: 100\n");
    }
}

TEST(PicProgress, StartAndDoneFlagRules)
{
    auto clock = std::make_shared<CTestClock>();
    std::vector<SPrcProgressInfo> pushed;
    std::mutex mutex;
    CMiravoTrans trans(nullptr);
    trans.setProgressClock(clock);
    trans.setProgressSink([&](const SPrcProgressInfo& info) {
        std::lock_guard<std::mutex> lock(mutex);
        pushed.push_back(info);
    });

    // The setter returns 1 when the flag changes and 0 when it already has that value, so the
    // first call also shows that a new object starts with the flag down.
    EXPECT_EQ(trans.SetPicSendDoneFlag(true), 1);
    EXPECT_EQ(trans.SetPicSendDoneFlag(true), 0);
    EXPECT_EQ(trans.SetPicSendDoneFlag(false), 1);

    // The arguments are progress, then status. The report has reached the sink when the call
    // returns, and its task type is 14, where the reporter's series carries 13.
    EXPECT_TRUE(trans.SendHandlePorcess(100, 1));
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].iTaskType, 14);
    EXPECT_EQ(pushed[0].iStatus, 1);
    EXPECT_EQ(pushed[0].iProgress, 100);
    EXPECT_EQ(decoded(pushed[0]), "task_type: 14\ncur_status: 1\ncur_progress: 100\n");

    {
        LogCapture log;
        // Throws in place of starting a thread, to show that the failure becomes a false return
        // and one log line instead of an exception.
        trans.setThreadStarter([](std::function<void()>) -> std::thread {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                    "thread constructor failed");
        });
        EXPECT_FALSE(trans.ThreadSendHandlePicProgress());
        EXPECT_EQ(log.count("the progress thread cannot start"), 1u);
    }
    trans.setThreadStarter([](std::function<void()> body) { return std::thread(std::move(body)); });
    // A start while the reporter runs is refused: one series only.
    CReports reports;
    std::mutex gateMutex;
    std::condition_variable gate;
    bool open = false;
    // Holds the reporter inside its first report until the gate opens. Without this, the series
    // could run to its end on the test clock before the second start is tried, and that start
    // would no longer meet a running reporter.
    trans.setProgressSink([&](const SPrcProgressInfo& info) {
        std::unique_lock<std::mutex> lock(gateMutex);
        gate.wait(lock, [&] { return open; });
        reports.add({clock->ms(), info});
    });
    trans.SetPicSendDoneFlag(true);
    EXPECT_TRUE(trans.ThreadSendHandlePicProgress()) << "a failed start leaves the reporter free";
    EXPECT_FALSE(trans.ThreadSendHandlePicProgress());
    {
        // The flag changes under the mutex the sink waits with, so the wake-up cannot fall between
        // its check of open and its sleep.
        std::lock_guard<std::mutex> lock(gateMutex);
        open = true;
    }
    gate.notify_all();
    ASSERT_TRUE(reports.waitFinished());
    EXPECT_EQ(reports.all().size(), 101u);
}

TEST(PicProgress, DestructorStopsAWaitingReporter)
{
    CReports reports;
    {
        // No test clock is set here, so the reporter really waits between reports. The inner block
        // ends the object's life while reports lives on to be read.
        CMiravoTrans trans(nullptr);
        trans.setProgressSink([&](const SPrcProgressInfo& info) { reports.add({0, info}); });
        trans.SetPicSendDoneFlag(false);
        ASSERT_TRUE(trans.ThreadSendHandlePicProgress());
        ASSERT_TRUE(reports.waitCount(1));
    }
    const std::vector<SReport> all = reports.all();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().info.iProgress, 1) << "the first report leaves at once";
    // A second report is allowed, as this thread may be slow to reach the destructor after the
    // first.
    EXPECT_LE(all.size(), 2u);
    EXPECT_EQ(all.back().info.iStatus, 0) << "no finish after the stop";
}

}  // namespace
