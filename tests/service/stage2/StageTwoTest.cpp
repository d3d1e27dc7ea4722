#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/EventWait.h"
#include "service/CenterManager.h"
#include "service/DataManager.h"
#include "core/LogCapture.h"
#include "service/LogManager.h"
#include "core/TestHome.h"
#include "service/ThreadManager.h"
#include "service/libevent.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/FpgaToArmFrame0a.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "platform/Platform.h"

namespace {

std::vector<std::string> prcLogs()
{
    std::vector<std::string> lines;
    CMiravoBase::getInstance()->getHelper()->getDeviceBase()->GetPrcLogs(lines);
    return lines;
}

bool prcLogHas(const std::string& text)
{
    for (const auto& line : prcLogs()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A board-information packet of the given records (each record's length).
std::shared_ptr<_stFrameWrapper> boardInfo(std::vector<uint16_t> records, uint8_t count = 1, uint8_t index = 0,
                                           int lengthField = -1)
{
    std::vector<uint8_t> bytes(24, 0);
    bytes[16] = 0x0a;
    bytes[17] = count;
    bytes[18] = index;
    size_t total = 0;
    for (uint16_t len : records) {
        std::vector<uint8_t> rec(len >= 2 ? len : 2, 0);
        rec[0] = static_cast<uint8_t>(len & 0xFF);
        rec[1] = static_cast<uint8_t>(len >> 8);
        bytes.insert(bytes.end(), rec.begin(), rec.end());
        total += rec.size();
    }
    uint16_t field = lengthField >= 0 ? static_cast<uint16_t>(lengthField) : static_cast<uint16_t>(total);
    bytes[22] = static_cast<uint8_t>(field & 0xFF);
    bytes[23] = static_cast<uint8_t>(field >> 8);
    if (bytes.size() < 57) {
        bytes.resize(57, 0);
    }
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->channelType = FrameChannelType_FTA_SPI;
    wrapper->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    return wrapper;
}

size_t indexOf(const std::vector<std::string>& lines, const std::string& text)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos) {
            return i;
        }
    }
    return lines.size();
}

}  // namespace

TEST(LogRelay, LineRules)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"[t] [info] text\n", "[t] [Info] text\n"},
        {"[info] a [info] b", "[Info] a [info] b"},
        {"[warning] x", "[warning] x"},
        {std::string("[info] a\0tail", 13), "[Info] a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CLogManager::relayedLine(reinterpret_cast<const uint8_t*>(c.in.data()),
                                           static_cast<int32_t>(c.in.size())),
                  c.out);
    }
}

TEST(LogRelay, OwnLinesOnlyBecomeProcessorLog)
{
    TestHome::path();
    LogCapture capture;
    CLogManager* relay = CCenterManager::getInstance()->getLoggerManager();
    ASSERT_NE(relay, nullptr);
    ASSERT_EQ(relay->getBoundPort(), CLogManager::kRelayPort);
    CCenterManager::getInstance()->getThreadManager()->init();

    int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(other, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(relay->getBoundPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const char foreign[] = "[x] [info] foreign line\n";
    ASSERT_GT(::sendto(other, foreign, sizeof(foreign) - 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0);
    ::close(other);

    relay->getLogger()->debug("below info");
    relay->getLogger()->info("relayed text");
    ASSERT_TRUE(eventwait::until([] { return prcLogHas("relayed text"); }));
    std::string line;
    for (const auto& l : prcLogs()) {
        if (l.find("relayed text") != std::string::npos) {
            line = l;
        }
    }
    EXPECT_NE(line.find("] [Info] relayed text\n"), std::string::npos) << line;
    EXPECT_EQ(line.front(), '[');
    EXPECT_FALSE(prcLogHas("foreign line"));
    EXPECT_FALSE(prcLogHas("below info"));
    EXPECT_GE(capture.count("is not the relay's own, dropped"), 1u);
    EXPECT_TRUE(eventwait::until([&] { return capture.count("notification 0x010601") >= 1; }));
}

TEST(BoardInfo, PacketChecks)
{
    LogCapture capture;
    struct Case {
        std::vector<uint16_t> records;
        int lengthField;
        bool kept;
        const char* log;
    };
    const Case cases[] = {
        {{40}, 0, false, "Fpga Frame len over, len = 0"},
        {{40}, 1513, false, "Fpga Frame len over, len = 1513"},
        {{40}, 41, false, "Fpga Frame records run past the packet, len = 41"},
        {{20, 20}, 39, false, "Fpga Frame each board len error, len = 20"},
        {{40}, 39, false, "Fpga Frame each board len error, len = 40"},
        {{1537}, 1512, false, "Fpga Frame each board len over, len = 1537"},
        {{20, 20}, -1, true, nullptr},
        {{1512}, -1, true, nullptr},
        {{0, 40}, 42, false, "Fpga Frame each board len error, len = 0"},
    };
    for (const auto& c : cases) {
        CFpgaToArmFrame0a frame("CFpgaToArmFrame0a");
        auto packet = boardInfo(c.records, 2, 0, c.lengthField);
        frame.setFrameWrapper(packet);
        EXPECT_EQ(frame.packetCount(), c.kept ? 1u : 0u) << c.lengthField;
        if (c.log != nullptr) {
            EXPECT_GE(capture.count(c.log), 1u) << c.log;
        }
    }
    CFpgaToArmFrame0a frame("CFpgaToArmFrame0a");
    auto shortPacket = std::make_shared<_stFrameWrapper>();
    std::vector<uint8_t> bytes(56, 0);
    shortPacket->setData(bytes.data(), 56);
    frame.setFrameWrapper(shortPacket);
    EXPECT_EQ(frame.packetCount(), 0u);
    EXPECT_GE(capture.count("bufferSize error, fw->bufferSize = 56"), 1u);
}

// One byte of records left: too few for a record's length. The second
// packet ends right there, so reading that length would pass its end.
TEST(BoardInfo, LastByteCannotHoldARecordLength)
{
    LogCapture capture;
    struct Case {
        size_t size;
        uint16_t lengthField;
        uint16_t firstRecord;
    };
    const Case cases[] = {
        {57, 21, 20},
        {57, 33, 32},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(c.size, 0);
        bytes[16] = 0x0a;
        bytes[17] = 1;
        bytes[22] = static_cast<uint8_t>(c.lengthField & 0xFF);
        bytes[23] = static_cast<uint8_t>(c.lengthField >> 8);
        bytes[24] = static_cast<uint8_t>(c.firstRecord);
        bytes[24 + c.firstRecord] = 1;  // the low byte of a length of 1
        auto packet = std::make_shared<_stFrameWrapper>();
        packet->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
        EXPECT_FALSE(CFpgaToArmFrame0a::isFrameValid(packet)) << c.lengthField;
        CFpgaToArmFrame0a frame("CFpgaToArmFrame0a");
        frame.setFrameWrapper(packet);
        EXPECT_EQ(frame.packetCount(), 0u) << c.lengthField;
    }
    EXPECT_EQ(capture.count("Fpga Frame each board len error, len = 1"), 4u);

    auto header = std::make_shared<_stFrameWrapper>();
    std::vector<uint8_t> bytes(23, 0);
    header->setData(bytes.data(), 23);
    EXPECT_FALSE(CFpgaToArmFrame0a::isFrameValid(header));
    EXPECT_GE(capture.count("bufferSize error, fw->bufferSize = 23"), 1u);
}

TEST(BoardInfo, CompleteOnLastPacket)
{
    CFpgaToArmFrame0a frame("CFpgaToArmFrame0a");
    EXPECT_FALSE(frame.isComplete());
    frame.setFrameWrapper(boardInfo({40}, 3, 0));
    EXPECT_FALSE(frame.isComplete());
    frame.setFrameWrapper(boardInfo({40}, 3, 1));
    EXPECT_FALSE(frame.isComplete());
    frame.setFrameWrapper(boardInfo({40}, 3, 2));
    EXPECT_TRUE(frame.isComplete());
    EXPECT_EQ(frame.packetCount(), 3u);
}

// Must run after the relay test has made the managers and the first stage.
TEST(StageTwo, FirstReportRunsParameterInitialisationOnce)
{
    TestHome::path();
    platform::desktop::Reset();
    platform::SCommandResult running;
    running.exitStatus = 0;
    platform::desktop::SetCommandResult("ps -e |grep com.vantrel.quillet", running);
    LogCapture capture;
    CCenterManager::getInstance()->getThreadManager()->init();
    // The marker is named after the UDP port bound: a free one here.
    EXPECT_TRUE(CMiravoHelper::readyMarkerPath().empty());
    CLibevent::getInstance()->createUdpDiscover();
    ASSERT_TRUE(eventwait::until([] { return CLibevent::getInstance()->getUdpBoundPort() != 0; }));
    std::string marker = CMiravoHelper::readyMarkerPath();
    EXPECT_EQ(std::filesystem::path(marker).filename().string(),
              std::to_string(CLibevent::getInstance()->getUdpBoundPort()));
    std::error_code ec;
    std::filesystem::remove(marker, ec);
    ASSERT_FALSE(CDeviceSimulator::m_helper.GetDeviceParamReady());
    ASSERT_FALSE(CFpgaToArmFrame0a::paramInited());

    auto* data = CCenterManager::getInstance()->getDataManager();
    data->setInputFrame(boardInfo({40}, 2, 0));
    EXPECT_FALSE(CFpgaToArmFrame0a::paramInited());
    data->setInputFrame(boardInfo({40}, 2, 1));
    EXPECT_TRUE(CFpgaToArmFrame0a::paramInited());
    ASSERT_TRUE(eventwait::until([&] { return capture.count("CMiravoHelper/InitFinished stage 0") >= 1; }));
    EXPECT_TRUE(CDeviceSimulator::m_helper.GetDeviceParamReady());
    EXPECT_TRUE(eventwait::until([&] { return std::filesystem::exists(marker); }));

    data->setInputFrame(boardInfo({40}, 1, 0));
    auto lines = capture.lines();
    std::vector<std::string> order{"InitParamInfo InitParamToMiravo", "InitParamInfo SetParamInfoToProcessor",
                                   "intent = am broadcast", "SetDeviceParamReady ready",
                                   "CMiravoHelper/InitFinished stage 0"};
    size_t last = 0;
    for (const auto& text : order) {
        size_t at = indexOf(lines, text);
        ASSERT_LT(at, lines.size()) << text;
        EXPECT_GE(at, last) << text;
        last = at;
    }
    EXPECT_EQ(capture.count("SetDeviceParamReady ready"), 1u);
    // The initial copy ran once, the request copy at its end with it.
    EXPECT_EQ(capture.count("InitParamInfo InitParamToMiravo"), 1u);
    EXPECT_EQ(capture.count("InitParamInfo SetParamInfoToProcessor"), 1u);
    EXPECT_EQ(capture.count("SetInputSignalInfos lst size = "), 1u);
    CDeviceBase* device = CMiravoBase::getInstance()->getHelper()->getDeviceBase();
    EXPECT_EQ(device->GetPreEchoViewAddress(), "rtsp://127.0.0.1:8000/preview/data");
    // The helper's refresh before each request leaves the device model alone.
    device->SetPreEchoViewAddress("set by the application");
    CMiravoBase::getInstance()->getHelper()->SetRealParamInfo();
    EXPECT_EQ(device->GetPreEchoViewAddress(), "set by the application");
    EXPECT_EQ(capture.count("quillet not running!"), 0u);
    EXPECT_EQ(CDeviceSimulator::m_helper.m_outputGroups[0]->initCount(), 1u);
    CLibevent::getInstance()->destroyUdpDiscover();
}
