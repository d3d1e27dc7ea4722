// Board-information reports through the frame intake: the first starts the
// parameter initialisation, every later one runs the model's follow-up.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/EventWait.h"
#include "service/CenterManager.h"
#include "service/DataManager.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "service/ThreadManager.h"
#include "frames/fpga/FpgaToArmFrame0a.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"
#include "platform/Platform.h"

namespace {

// One report packet holding the records.
std::shared_ptr<_stFrameWrapper> report(const std::vector<RecordBuilder*>& records)
{
    std::vector<uint8_t> bytes(24, 0);
    bytes[16] = 0x0a;
    bytes[17] = 1;
    for (RecordBuilder* record : records) {
        bytes.insert(bytes.end(), record->bytes().begin(), record->bytes().end());
    }
    const auto length = static_cast<uint16_t>(bytes.size() - 24);
    bytes[22] = static_cast<uint8_t>(length & 0xFF);
    bytes[23] = static_cast<uint8_t>(length >> 8);
    if (bytes.size() < 57) {
        bytes.resize(57, 0);
    }
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->channelType = FrameChannelType_FTA_SPI;
    wrapper->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    return wrapper;
}

const std::vector<std::string> kFollowUp = {
    "CDeviceSimulatorHelper/autoSetSubBoardScalerParam",   "CDeviceSimulatorHelper/DealVsyncChange",
    "CDeviceSimulatorHelper/DealOutputFrameIntervalChange", "CDeviceSimulatorHelper/DealLayerInputStable",
    "CDeviceSimulatorHelper/DealInputSignalChange",        "CDeviceSimulatorHelper/ModifyBoardHotplug",
};

}  // namespace

TEST(BoardReportIntake, FirstStartsInitialisationLaterOnesFollowUpInOrder)
{
    TestHome::path();
    platform::desktop::Reset();
    platform::SCommandResult running;
    running.exitStatus = 0;
    platform::desktop::SetCommandResult("ps -e |grep com.vantrel.quillet", running);
    LogCapture capture;
    CCenterManager::getInstance()->getThreadManager()->init();
    ASSERT_FALSE(CFpgaToArmFrame0a::paramInited());
    CDataManager* data = CCenterManager::getInstance()->getDataManager();

    // An input board whose port shows a 1080p signal.
    RecordBuilder input(440, 3, 17);
    input.u8(32, 1).port(0, 17, 0, 0x01 | (1 << 1)).u32(40 + 3, 2083333).u16(40 + 11, 1080).u16(40 + 13, 1920);
    data->setInputFrame(report({&input}));
    EXPECT_TRUE(CFpgaToArmFrame0a::paramInited());
    ASSERT_TRUE(eventwait::until([&] { return capture.count("SetDeviceParamReady ready") >= 1; }));
    for (const std::string& step : kFollowUp) {
        EXPECT_EQ(capture.count(step), 0u) << step;
    }
    ASSERT_NE(CDeviceSimulator::getInstance()->getInputPortSimulator(3, 17, 0, 1), nullptr);

    data->setInputFrame(report({&input}));
    const std::vector<std::string> lines = capture.lines();
    size_t at = 0;
    for (const std::string& step : kFollowUp) {
        size_t found = at;
        while (found < lines.size() && lines[found].find(step) == std::string::npos) {
            ++found;
        }
        ASSERT_LT(found, lines.size()) << step << " missing or out of order";
        EXPECT_EQ(capture.count(step), 1u) << step;
        at = found + 1;
    }
    // The input is seen for the first time: its colour conversion is sent.
    EXPECT_EQ(capture.count("DealInputSignalChange: slotNum: 3, signalIdx: 0, bInputChange: 1"), 1u);
    // Only the first report started the initialisation.
    EXPECT_EQ(capture.count("SetDeviceParamReady ready"), 1u);
}
