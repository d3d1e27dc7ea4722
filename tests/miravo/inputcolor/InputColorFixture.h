#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CmiravoOptLog.h"
#include "miravo/SignalMask.h"
#include "miravo/SyncAnswer.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

// Requests of main frame 5 straight to the dispatcher, for the input-signal
// and colour tests.
namespace inputcolortest {

constexpr int kNoAnswer = -1;

// The temporary HOME from the program's start.
inline const auto& g_home = TestHome::path();

inline CMiravoBase* base()
{
    (void)g_home;
    return CMiravoBase::getInstance();
}

inline CDeviceBase& device() { return *base()->getHelper()->getDeviceBase(); }

// The input the tests address: slot 16, board 27, index 0, HDMI.
inline SSignalMask heldMask() { return TestSignalMask(16, 27, 0, 1); }

// Makes the device model hold the input (once).
inline void holdInput()
{
    CDeviceBase& d = device();
    std::vector<SSignalMask> masks;
    d.GetInputSignalMasks(masks);
    for (const SSignalMask& m : masks) {
        if (!(m < heldMask()) && !(heldMask() < m)) {
            return;
        }
    }
    SInputSignal signal;
    signal.mask = heldMask();
    ASSERT_TRUE(d.AddInputSignalInfo(signal));
}

// The op_result of the one sync answer, or kNoAnswer.
inline int send(uint8_t sub, uint8_t grand, const std::string& payload, uint16_t serial = 0x21)
{
    // The temporary HOME first: the dispatcher's folders follow it.
    (void)base();
    std::vector<FrameWrapperPtr> answers = syncanswer::dispatch(5, sub, grand, serial, payload);
    if (answers.empty()) {
        return kNoAnswer;
    }
    const ResponseFrame::CSyncResponse sync = syncanswer::onlySync(answers, sub);
    EXPECT_EQ(sync.original_op_grandframe(), static_cast<int8_t>(grand));
    EXPECT_EQ(sync.res_addtion_1() | sync.res_addtion_2() | sync.res_addtion_3() | sync.res_addtion_4() |
                  sync.res_addtion_5(),
              0);
    return sync.op_result();
}

// The operation log as it is now.
inline std::string operationLog()
{
    std::ifstream in(base()->getHelper()->GetMiravoLog()->filePath(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The operation names of the lines written after the first `from` bytes.
inline std::vector<std::string> operationsSince(size_t from)
{
    const std::string log = operationLog();
    std::vector<std::string> names;
    size_t at = std::min(from, log.size());
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) {
            end = log.size();
        }
        const std::string line = log.substr(at, end - at);
        const size_t name = line.find("CMiravoHelper/");
        names.push_back(name == std::string::npos ? line : line.substr(name + 14));
        at = end + 1;
    }
    return names;
}

}  // namespace inputcolortest
