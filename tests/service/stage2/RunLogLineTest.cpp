#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>

#include "service/CenterManager.h"
#include "service/LogManager.h"
#include "core/TestHome.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CPushLog2Host.h"

namespace {

using Line = std::optional<std::string>;

// A chassis whose input slots start at 3: an HDMI board in slot 3 (port 0
// lost, port 1 locked), an ST 2110 board in slot 4 (port 0 locked) and an
// absent board in slot 6.
class RunLogLine : public ::testing::Test {
protected:
    static CDeviceSimulator* model() { return CDeviceSimulator::getInstance(); }

    void SetUp() override
    {
        m_back = static_cast<CBackBoardSimulator*>(model()->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1).get());
        setBase(3);
        auto* hdmi = input(3, 17, 1);
        hdmi->CreateInputPortSimulator(17, 0, 0, 0);
        lock(hdmi->CreateInputPortSimulator(17, 1, 0, 0));
        lock(input(4, 45, 1)->CreateInputPortSimulator(36, 0, 0, 0));  // an ST 2110 board makes only ST 2110 ports
        lock(input(6, 17, 0)->CreateInputPortSimulator(17, 0, 0, 0));
    }
    void TearDown() override
    {
        for (uint8_t slot : {3, 4, 6, 7, 241}) {
            while (model()->DeleteSubBoardSimulator(slot, 0) == 1) {
            }
        }
    }

    void setBase(uint16_t inputSlotStart)
    {
        tagSBoardCntAndSlot record;
        record.inputSlotStart = inputSlotStart;
        m_back->SetBoardCntAndSlot(record);
    }
    static CInputBoardSimulator* input(uint8_t slot, uint8_t type, uint8_t present)
    {
        return static_cast<CInputBoardSimulator*>(
            model()->createSubBoardSimulator(slot, type, EBoardSet_VideoInputBoard, present).get());
    }
    static void lock(CInputPortSimulator* port)
    {
        tagSVibEachSignalInfo info;
        info.signal = 0x03;  // only bit 0 is the lock
        port->getVideoSource()->SetSignalInfo(info);
    }
    static tagSVsyncInfoVsyncSource source(uint16_t slot, uint8_t type, uint8_t port)
    {
        tagSVsyncInfoVsyncSource s;
        s.slot = slot;
        s.boardType = type;
        s.signalType = 99;  // not used by the line
        s.portIdx = port;
        return s;
    }

    CBackBoardSimulator* m_back = nullptr;
};

TEST_F(RunLogLine, SignalChanged)
{
    struct Case {
        uint16_t base;
        uint16_t slot, boardType, videoType, port;
        Line line;
    };
    const Case cases[] = {
        {3, 3, 17, 17, 1, "1-HDMI2 signal was locked"},
        {3, 3, 17, 17, 0, "1-HDMI1 signal was lost"},
        {3, 3, 17, 33, 1, "1-DP2 signal was locked"},  // the name follows the given video type
        {3, 3, 17, 19, 1, "1-ErrorType2 signal was locked"},
        {4, 4, 45, 17, 0, "1-HDMI signal was locked"},
        {3, 4, 45, 36, 0, "2-ST2110 signal was locked"},
        {0, 3, 17, 17, 1, "4-HDMI2 signal was locked"},
        {0x0103, 3, 17, 17, 1, "1-HDMI2 signal was locked"},  // low byte of the base
        {5, 3, 17, 16, 1, "255-DVI2 signal was locked"},      // counted in 8 bits
        {3, 3, 0x0111, 17, 1, "1-HDMI2 signal was locked"},   // board type taken as 8 bits
        {3, 3, 17, 17, 0x0101, "1-HDMI2 signal was locked"},  // port index taken as 8 bits
        {3, 3, 17, 17, 2, std::nullopt},                      // no such port
        {3, 3, 18, 17, 1, std::nullopt},                      // no board of that type
        {3, 9, 17, 17, 0, std::nullopt},                      // empty slot
        {3, 6, 17, 17, 0, std::nullopt},                      // board not present
        {3, 241, 241, 17, 0, std::nullopt},                   // not an input board
    };
    for (const auto& c : cases) {
        setBase(c.base);
        EXPECT_EQ(CPushLog2Host::signalChangedLine(c.slot, c.boardType, c.videoType, c.port), c.line)
            << c.slot << "/" << c.boardType << "/" << c.port << " base " << c.base;
    }
}

TEST_F(RunLogLine, SignalSlotWithoutBackBoardCountsFromZero)
{
    m_back->SetBoardKey(241, 241, EBoardSet_BackBoard, 0);
    EXPECT_EQ(CPushLog2Host::signalChangedLine(3, 17, 17, 1), Line("4-HDMI2 signal was locked"));
}

TEST_F(RunLogLine, GenlockChanged)
{
    struct Case {
        tagSVsyncInfoVsyncSource src;
        int state;
        Line line;
    };
    const Case cases[] = {
        {source(3, 17, 1), 1, "1-HDMI2 timing reference was locked"},
        {source(3, 17, 1), 0, "1-HDMI2 timing reference was lost"},
        {source(3, 17, 0), 1, "1-HDMI1 timing reference was locked"},  // the state decides, not the signal
        {source(4, 45, 0), 0, "2-ST2110 timing reference was lost"},
        {source(3, 0xFF, 1), 1, "1-HDMI2 timing reference was locked"},
        {source(3, 17, 1), 2, std::nullopt},
        {source(3, 17, 1), -1, std::nullopt},
        {source(3, 17, 2), 1, std::nullopt},
        {source(9, 17, 0), 1, std::nullopt},
        {source(6, 17, 0), 1, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CPushLog2Host::genlockChangedLine(c.src, c.state), c.line)
            << c.src.slot << "/" << int(c.src.boardType) << "/" << int(c.src.portIdx) << " state " << c.state;
    }
}

TEST_F(RunLogLine, GenlockNameIsInputVideoWhenTheInputBoardLacksThePort)
{
    // Slot 7: the first board (present, but out of the input set) has the
    // port; the input board found for the slot has none.
    auto* first = input(7, 17, 1);
    first->CreateInputPortSimulator(17, 0, 0, 0);
    first->SetBoardKey(7, 17, EBoardSet_Invalid, 1);
    input(7, 46, 1);
    EXPECT_EQ(CPushLog2Host::genlockChangedLine(source(7, 0xFF, 0), 1),
              Line("5-Input Video1 timing reference was locked"));
}

TEST_F(RunLogLine, LinesGoToTheRelayLoggerAtInfo)
{
    TestHome::path();
    CLogManager* relay = CCenterManager::getInstance()->getLoggerManager();
    ASSERT_NE(relay, nullptr);
    ASSERT_NE(relay->getLogger(), nullptr);
    auto ring = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
    ring->set_pattern("%l %v");
    auto& sinks = relay->getLogger()->sinks();
    sinks.push_back(ring);

    CPushLog2Host().PushSignalChangedLog(3, 17, 17, 1);
    CPushLog2Host().PushSignalChangedLog(3, 17, 17, 2);  // no port: nothing
    CPushLog2Host().PushGenlockChangedLog(source(4, 45, 0), tagEVsync{}, 1);
    CPushLog2Host().PushGenlockChangedLog(source(4, 45, 0), tagEVsync{}, 2);  // nothing
    CPushLog2Host().PushGenlockChangedLog(source(9, 17, 0), static_cast<tagEVsync>(1), 0);  // nothing

    sinks.erase(std::remove(sinks.begin(), sinks.end(), ring), sinks.end());
    EXPECT_EQ(ring->last_formatted(), (std::vector<std::string>{"info 1-HDMI2 signal was locked\n",
                                                                "info 2-ST2110 timing reference was locked\n"}));
}

}  // namespace
