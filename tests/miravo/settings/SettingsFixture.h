#pragma once
// The dispatcher's helper with its translator, a board root below the test
// HOME, the FPGA frames queued and the progress reports of picture
// transfers kept, on a clock that moves only when the reporter waits.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/TestHome.h"
#include "frames/fpga/FrameRecorder.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/progress/ProgressTestClock.h"
#include "platform/Platform.h"

namespace settingstest {

constexpr size_t kRaw = 32;  // raw-Ethernet header before the payload

// The FPGA command code of a queued wrapper.
inline uint8_t codeOf(const _stFrameWrapper& w) { return w.bufferSize > static_cast<int64_t>(kRaw + 16) ? w.data[kRaw + 16] : 0; }

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::desktop::Reset();
        m_board = TestHome::path() / "board";
        std::filesystem::create_directories(m_board);
        platform::desktop::SetBoardRoot(m_board.string());
        m_helper = std::make_unique<CMiravoHelper>();
        m_trans = m_helper->GetMiravoTrans();
        m_clock = std::make_shared<progresstest::CTestClock>();
        m_trans->setProgressClock(m_clock);
        m_trans->setProgressSink([this](const SPrcProgressInfo& info) { m_reports.add({m_clock->ms(), info}); });
    }
    void TearDown() override
    {
        m_helper.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_board, ec);
        platform::desktop::Reset();
    }

    // The wrappers of that command code queued so far.
    std::vector<std::shared_ptr<_stFrameWrapper>> framesOf(uint8_t code) const
    {
        std::vector<std::shared_ptr<_stFrameWrapper>> out;
        for (const auto& w : m_sent.sent()) {
            if (codeOf(*w) == code) {
                out.push_back(w);
            }
        }
        return out;
    }
    std::vector<platform::SPlatformCall> callsOf(const std::string& kind) const
    {
        std::vector<platform::SPlatformCall> out;
        for (const auto& call : platform::desktop::Calls()) {
            if (call.kind == kind) {
                out.push_back(call);
            }
        }
        return out;
    }
    // The host path of a board path.
    static std::filesystem::path host(const std::string& boardPath) { return platform::MapBoardPath(boardPath); }

    std::filesystem::path m_board;
    FrameRecorder m_sent;
    std::unique_ptr<CMiravoHelper> m_helper;
    CMiravoTrans* m_trans = nullptr;
    std::shared_ptr<progresstest::CTestClock> m_clock;
    progresstest::CReports m_reports;
};

}  // namespace settingstest
