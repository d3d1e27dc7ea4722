// A board pulled and inserted again gives the same notifications, byte for
// byte, however many of the one-second reports fall between the two: the
// reports and the events run from one clock here, the test's own steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/frameWrapper.h"
#include "frames/fpga/FpgaToArmFrame0a.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareEvents.h"
#include "hardware/SimulatedHardware.h"
#include "miravo/InstallHardwareHooks.h"
#include "miravo/hwevents/ShippedHardware.h"
#include "miravo/notify/IntakeFixture.h"

namespace report_phase_test {
namespace {

using nlohmann::json;

class ReportPhase : public IntakeTest {
protected:
    void SetUp() override
    {
        IntakeTest::SetUp();
        installHardwareHooks();
        start();
    }

    // A fresh run: the shipped report taken in, the device ready, the
    // default data installed, and the reports that settle it.
    void start()
    {
        resetToShippedHardware();
        report();  // the first starts the parameter initialisation
        report();
        CDeviceSimulator::m_helper.SetDeviceParamReady(1);
        helper->SetDefaultInfo();
        report();
        report();
        pushed();
    }

    // One report as the replay hands it on, with what follows it.
    static void report()
    {
        uint64_t generation = 0;
        CFpgaToArmFrame0a frame("CFpgaToArmFrame0a");
        for (const auto& bytes : CSimulatedHardware::instance().reportFrames(generation)) {
            auto packet = std::make_shared<_stFrameWrapper>();
            packet->channelType = FrameChannelType_FTA_SPI;
            packet->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
            frame.setFrameWrapper(packet);
            if (frame.isComplete()) {
                frame.process();
            }
        }
    }

    // Every notification pushed, as its id and bytes.
    std::vector<std::string> notes()
    {
        std::vector<std::string> out;
        for (const SPushToHostFrame& f : pushed()) {
            out.push_back(std::to_string(f.id) + ":" + std::string(f.data.begin(), f.data.end()));
        }
        return out;
    }

    // The notifications of a pull, `between` more reports, an insert.
    std::vector<std::string> pullAndInsert(int slot, int between)
    {
        start();
        EXPECT_TRUE(hwevents::apply("board", {{"slot", slot}, {"present", false}}).ok);
        report();
        for (int i = 0; i < between; ++i) {
            report();
        }
        EXPECT_TRUE(hwevents::apply("board", {{"slot", slot}, {"present", true}}).ok);
        report();
        report();
        report();
        return notes();
    }
};

// The ids, those of the receiving cards left out: which cards hang on the
// ports is the wall's matter.
std::vector<uint32_t> idsOf(const std::vector<std::string>& notes)
{
    std::vector<uint32_t> out;
    for (const std::string& note : notes) {
        const auto id = static_cast<uint32_t>(std::stoul(note.substr(0, note.find(':'))));
        if ((id & 0xFFFF00) != 0x010500) {
            out.push_back(id);
        }
    }
    return out;
}

}  // namespace

TEST_F(ReportPhase, APulledBoardGivesTheSameNotificationsWhateverTheReportsBetween)
{
    struct SCase {
        int slot;
        std::vector<uint32_t> ids;
    };
    // The input board: its signal lost and back, the genlock source's
    // board with it; the output board: its two linked ports.
    const std::vector<SCase> cases = {
        {1, {0x010302, 0x010209, 0x010301, 0x010209}},
        {7, {0x010402, 0x010401}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.slot);
        const std::vector<std::string> once = pullAndInsert(c.slot, 0);
        EXPECT_EQ(idsOf(once), c.ids);
        for (int between = 1; between <= 3; ++between) {
            SCOPED_TRACE(between);
            EXPECT_EQ(pullAndInsert(c.slot, between), once);
        }
    }
}

}  // namespace report_phase_test
