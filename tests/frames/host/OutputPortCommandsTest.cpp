// The output-port commands 0x0bxx: size thresholds, what reaches the net
// ports, the area and layout pushes with their arguments, the backup and
// prohibit frames, and the colour-space frames that follow a push while
// dynamic colour-temperature adjust is on.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/net/NetTestSupport.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/FrameRecorder.h"
#include "frames/host/OutputPortCommands.h"
#include "frames/host/SettingCommandTestUtil.h"
#include "frames/output/OutputFrames.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "core/SimulatorModel.h"

namespace output_port_commands_test {

using hosttest::Bytes;

namespace {

const auto& g_outputPortCommandsHome = TestHome::path();

constexpr uint8_t kNetSlot = 5;    // type 131, device ports 0..79
constexpr uint8_t kFibreSlot = 6;  // type 135, device ports 80..95
constexpr uint8_t kNetPortType = 130;

using testmodel::model;
std::shared_ptr<COutputPortSimulator> port(uint8_t d) { return model()->getOutputPortSimulator(d, 1); }
CDeviceBase* device() { return CMiravoBase::getInstance()->getHelper()->getDeviceBase(); }

// The pushes the commands hand to the net-port batch sender.
struct SPush {
    uint64_t mask;
    uint16_t port;
    std::vector<uint16_t> ports;
    uint8_t frame;
    bool operator==(const SPush&) const = default;
};
std::mutex g_pushMutex;
std::vector<SPush> g_pushes;

std::shared_ptr<COutputSerialFrame> recordPush(uint64_t mask, uint16_t p, const std::vector<uint16_t>& ports,
                                               uint8_t frame)
{
    {
        std::lock_guard<std::mutex> lock(g_pushMutex);
        g_pushes.push_back({mask, p, ports, frame});
    }
    return nullptr;
}
std::vector<SPush> pushes()
{
    std::lock_guard<std::mutex> lock(g_pushMutex);
    return g_pushes;
}

const SPush kAreaPush{0x1000000, 0, {}, 0xFF};

void put16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v)
{
    put16(b, at, static_cast<uint16_t>(v));
    put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

Bytes areaCommand(uint16_t portIdx, uint32_t x, uint32_t y, uint32_t w, uint32_t h, size_t size = 18)
{
    Bytes b(std::max<size_t>(size, 18), 0);
    put16(b, 0, portIdx);
    put32(b, 2, x);
    put32(b, 6, y);
    put32(b, 10, w);
    put32(b, 14, h);
    b.resize(size);
    return b;
}

std::vector<uint32_t> areaOf(uint8_t d)
{
    const tagSFobOrNobOutputPortArea a = port(d)->GetFobOrNobOutputPortArea();
    return {a.x, a.y, a.width, a.height, a.flag};
}

FrameList handle(uint8_t command, uint8_t sub, const Bytes& data)
{
    return settingtest::handle(static_cast<uint16_t>(0x0b00 | command), sub, data);
}

// The FPGA command frames of one code among the wrappers sent.
size_t framesOfCode(const FrameRecorder& recorder, uint8_t code)
{
    size_t n = 0;
    for (const auto& w : recorder.sent()) {
        if (w->bufferSize > 48 && w->data[48] == code) {
            ++n;
        }
    }
    return n;
}

// The chip list is filled by board records; a test board takes one directly.
struct ChipAccess : COutputBoardSimulator {
    static auto addChipMember() { return &ChipAccess::addChip; }
};

class OutputPortCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)g_outputPortCommandsHome;
        ASSERT_NE(device(), nullptr);
        auto* net = dynamic_cast<COutputBoardSimulator*>(
            model()->createSubBoardSimulator(kNetSlot, 131, EBoardSet_VideoOutputBoard, 1).get());
        ASSERT_NE(net, nullptr);
        for (uint8_t i = 0; i < 80; ++i) {
            net->createOutputPortSimulator(kNetPortType, i, 0xFF, 0);
        }
        auto* fibre = dynamic_cast<COutputBoardSimulator*>(
            model()->createSubBoardSimulator(kFibreSlot, 135, EBoardSet_VideoOutputBoard, 1).get());
        for (uint8_t i = 80; i < 96; ++i) {
            fibre->createOutputPortSimulator(kNetPortType, i, 0xFF, 0);
        }
        // One FPGA chip each, so the backup and prohibit commands send one frame per board.
        tagSBoardAndSlotChip chip;
        chip.chipType = 1;
        const auto addChip = ChipAccess::addChipMember();
        (net->*addChip)(chip);
        (fibre->*addChip)(chip);
        device()->SetDynaColorTempAdjust(false);
        {
            std::lock_guard<std::mutex> lock(g_pushMutex);
            g_pushes.clear();
        }
        m_before = setNetportBatchSender(&recordPush);
    }
    void TearDown() override
    {
        setNetportBatchSender(m_before);
        device()->SetDynaColorTempAdjust(false);
        for (uint8_t slot : {kNetSlot, kFibreSlot}) {
            while (model()->DeleteSubBoardSimulator(slot, 0xFE) != 0) {
            }
        }
    }
    NetportBatchSender m_before = nullptr;
};

// ---- Areas ----

TEST_F(OutputPortCommands, OnePortAreaIsStoredAndPushedOnAChange)
{
    LogCapture log;
    handle(0x30, 0, areaCommand(3, 0x100, 0x50, 0x400, 0x100, 17));
    EXPECT_EQ(log.count("CHostToArmFrame0b3000 bufferSize is over"), 1U);
    EXPECT_EQ(areaOf(3), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(pushes().empty());

    EXPECT_TRUE(handle(0x30, 0, areaCommand(0x0103, 0x100, 0x50, 0x400, 0x100)).empty());  // low byte selects
    EXPECT_EQ(log.count("portIdx=0x103, x=0x100, y=0x50, width=0x400, height=0x100"), 1U);
    EXPECT_EQ(areaOf(3), (std::vector<uint32_t>{0x100, 0x50, 0x400, 0x100, 0}));
    handle(0x30, 0, areaCommand(3, 0x100, 0x50, 0x400, 0x100));
    EXPECT_EQ(pushes(), (std::vector<SPush>{kAreaPush}));

    handle(0x30, 0, areaCommand(200, 1, 2, 3, 4));  // no such port
    EXPECT_EQ(pushes().size(), 1U);
}

TEST_F(OutputPortCommands, AllPortAreasStopAtEightyAndAtTheFirstMissingPort)
{
    auto command = [](uint16_t count, uint32_t x) {
        Bytes b(6 + 80 * 18, 0);
        put16(b, 0, count);
        for (size_t i = 0; i < 80; ++i) {
            put16(b, 6 + 18 * i, 0xEEEE);  // not read
            put32(b, 6 + 18 * i + 2, x + static_cast<uint32_t>(i));
            put32(b, 6 + 18 * i + 14, 100);
        }
        return b;
    };
    LogCapture log;
    Bytes short1445 = command(200, 10);
    short1445.pop_back();
    handle(0x35, 0, short1445);
    EXPECT_EQ(log.count("CHostToArmFrame0b3500 bufferSize is over"), 1U);
    EXPECT_TRUE(pushes().empty());

    handle(0x35, 0, command(0, 10));
    EXPECT_TRUE(pushes().empty());
    EXPECT_EQ(areaOf(0), (std::vector<uint32_t>{0, 0, 0, 0, 0}));

    handle(0x35, 0, command(200, 10));
    EXPECT_EQ(log.count("netportCnt=200"), 1U);
    EXPECT_EQ(areaOf(0), (std::vector<uint32_t>{10, 0, 0, 100, 0}));
    EXPECT_EQ(areaOf(79), (std::vector<uint32_t>{89, 0, 0, 100, 0}));
    EXPECT_EQ(areaOf(80), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(pushes(), (std::vector<SPush>{kAreaPush}));
    handle(0x35, 0, command(200, 10));
    EXPECT_EQ(pushes().size(), 1U);

    // Only forty ports: the walk ends at port 40, and still pushes once.
    while (model()->DeleteSubBoardSimulator(kNetSlot, 0xFE) != 0) {
    }
    auto* net = dynamic_cast<COutputBoardSimulator*>(
        model()->createSubBoardSimulator(kNetSlot, 131, EBoardSet_VideoOutputBoard, 1).get());
    for (uint8_t i = 0; i < 40; ++i) {
        net->createOutputPortSimulator(kNetPortType, i, 0xFF, 0);
    }
    handle(0x35, 0, command(80, 500));
    EXPECT_EQ(areaOf(39), (std::vector<uint32_t>{539, 0, 0, 100, 0}));
    EXPECT_EQ(areaOf(80), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(pushes().size(), 2U);
}

TEST_F(OutputPortCommands, ColourSpaceFramesFollowEveryPushWhileDynamicAdjustIsOn)
{
    CDeviceSimulator::m_helper.currentOutputGroup()->DeleteLayerInfoInLayerVector(0xFF);
    FrameRecorder recorder;
    LogCapture log;
    device()->SetDynaColorTempAdjust(true);
    handle(0x30, 0, areaCommand(3, 1, 2, 3, 4));
    Bytes layout(10 + 10, 0);
    put16(layout, 5, 1);
    handle(0x33, 0, layout);
    // Each follow-up: the gamut matrix and the recomputed card matrices
    // (both stop at the missing layer 0), then the card matrices' batch.
    EXPECT_EQ(log.count("GetOGLayerInfo find layer 0 fail!"), 4U);
    EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_RcvCardRealTimeColorSpace), 2U);
    EXPECT_EQ(pushes().size(), 2U);
}

// ---- Backup and layout ----

TEST_F(OutputPortCommands, BackupFlagOfOrdinaryPortsOnly)
{
    FrameRecorder recorder;
    LogCapture log;
    handle(0x31, 0, {3, 0});
    EXPECT_EQ(log.count("CHostToArmFrame0b3100 bufferSize is over"), 1U);
    handle(0x31, 0, {3, 0, 0xFF});
    EXPECT_EQ(log.count("CHostToArmFrame0b3100 portIdx=0x03, flag=255"), 1U);
    EXPECT_EQ(port(3)->GetBackup(), 1);
    EXPECT_EQ(framesOfCode(recorder, 0x36), 2U);  // one per output board
    handle(0x31, 0, {3, 0, 0x01});
    EXPECT_EQ(framesOfCode(recorder, 0x36), 2U);
    handle(0x31, 0, {85, 0, 1});  // a port of the type-135 board
    EXPECT_EQ(port(85)->GetBackup(), 0);
    EXPECT_EQ(framesOfCode(recorder, 0x36), 2U);
}

TEST_F(OutputPortCommands, LayoutIsStoredAndPushedEveryTime)
{
    auto command = [](uint16_t portIdx, uint16_t count, size_t size) {
        Bytes b(size, 0);
        put16(b, 0, portIdx);
        b[2] = 9;
        put16(b, 5, count);
        for (size_t i = 10; i < size; ++i) {
            b[i] = static_cast<uint8_t>(i);
        }
        return b;
    };
    LogCapture log;
    handle(0x33, 0, command(4, 3, 9));
    EXPECT_EQ(log.count("CHostToArmFrame0b3300 bufferSize is over"), 1U);
    EXPECT_EQ(log.count("portIdx="), 0U);
    handle(0x33, 0, command(4, 3, 39));
    EXPECT_EQ(log.count("portIdx=0x04, flag=9,recCardCnt=3"), 1U);
    EXPECT_EQ(log.count("CHostToArmFrame0b3300 bufferSize is over"), 2U);
    EXPECT_TRUE(pushes().empty());

    handle(0x33, 0, command(4, 3, 40));
    const tagSComplexLayout stored = port(4)->getComplexLayout();
    EXPECT_EQ(stored.cardCnt, 3);
    const Bytes sent = command(4, 3, 40);
    EXPECT_EQ(0, std::memcmp(stored.data, sent.data() + 10, 30));
    const SPush layoutPush{0x20000000, 4, {4}, 0xFF};
    EXPECT_EQ(pushes(), (std::vector<SPush>{layoutPush}));
    handle(0x33, 0, command(4, 3, 40));  // unchanged: pushed again
    EXPECT_EQ(pushes(), (std::vector<SPush>{layoutPush, layoutPush}));

    handle(0x33, 0, command(4, 129, 10 + 1290));  // refused by the port, pushed anyway
    EXPECT_EQ(port(4)->getComplexLayout().cardCnt, 3);
    EXPECT_EQ(pushes().size(), 3U);
    handle(0x33, 0, command(200, 1, 20));  // no such port
    EXPECT_EQ(pushes().size(), 3U);
}

// ---- Prohibit ----

TEST_F(OutputPortCommands, ProhibitAllAndOne)
{
    FrameRecorder recorder;
    LogCapture log;
    handle(0x34, 1, {1});
    EXPECT_EQ(log.count("disable=1"), 1U);
    EXPECT_EQ(port(0)->GetProhibit(), 1);
    EXPECT_EQ(port(95)->GetProhibit(), 1);
    const size_t batch = framesOfCode(recorder, 0x38);
    EXPECT_GT(batch, 0U);
    handle(0x34, 1, {1});
    EXPECT_EQ(framesOfCode(recorder, 0x38), batch);
    handle(0x34, 1, {0});
    EXPECT_EQ(port(95)->GetProhibit(), 0);
    EXPECT_EQ(framesOfCode(recorder, 0x38), 2 * batch);

    handle(0x34, 2, {7, 0});
    EXPECT_EQ(log.count("CHostToArmFrame0b3402 bufferSize is over"), 1U);
    handle(0x34, 2, {7, 1, 1});  // the low byte selects port 7
    EXPECT_EQ(log.count("netportIdx=263,disable=1"), 1U);
    EXPECT_EQ(port(7)->GetProhibit(), 1);
    EXPECT_EQ(framesOfCode(recorder, 0x38), 3 * batch);
}

TEST_F(OutputPortCommands, ProhibitByBitmap)
{
    FrameRecorder recorder;
    LogCapture log;
    Bytes eleven(11, 0xFF);
    handle(0x34, 3, eleven);
    EXPECT_EQ(log.count("CHostToArmFrame0b3403 bufferSize is over"), 1U);

    Bytes b(12, 0);
    put16(b, 0, 3);
    b[2] = 0x05;
    b[3] = 0xFF;  // past the count
    handle(0x34, 3, b);
    EXPECT_EQ(port(0)->GetProhibit(), 1);
    EXPECT_EQ(port(1)->GetProhibit(), 0);
    EXPECT_EQ(port(2)->GetProhibit(), 1);
    EXPECT_EQ(port(8)->GetProhibit(), 0);
    const size_t batch = framesOfCode(recorder, 0x38);
    EXPECT_EQ(batch, 2U);  // one per board chip
    handle(0x34, 3, b);
    EXPECT_EQ(framesOfCode(recorder, 0x38), batch);
    put16(b, 0, 0);
    b[2] = 0;
    handle(0x34, 3, b);  // count 0: nothing
    EXPECT_EQ(port(0)->GetProhibit(), 1);
}

TEST_F(OutputPortCommands, BitmapWalkEndsAtThePayloadsLastBit)
{
    // Count 0xFFFF and ten bitmap bytes, then bytes past the frame's end that
    // would prohibit ports 80 to 95 if read.
    Bytes payload(12, 0xFF);
    put16(payload, 0, 0xFFFF);
    Bytes frame = nettest::hostFrame(0x0b34, 3, 0, 0xFFFF, 0, payload);
    const size_t length = frame.size();
    frame.insert(frame.end(), 32, 0xFF);
    auto w = std::make_shared<_stFrameWrapper>();
    w->setData(frame.data(), static_cast<int64_t>(frame.size()));
    w->bufferSize = static_cast<int64_t>(length);
    w->channelType = FrameChannelType_HTA_LAN;
    std::shared_ptr<CBaseFrame> object = CBaseFrameFactory::createFrame(w);
    auto* host = dynamic_cast<CHostToArmBaseFrame*>(object.get());
    ASSERT_NE(host, nullptr);
    host->setFrameWrapper(w);
    host->localProcess();
    EXPECT_EQ(port(0)->GetProhibit(), 1);
    EXPECT_EQ(port(79)->GetProhibit(), 1);
    for (uint8_t d = 80; d < 96; ++d) {
        EXPECT_EQ(port(d)->GetProhibit(), 0) << int(d);
    }
}

TEST_F(OutputPortCommands, QuietCommandsChangeNothing)
{
    LogCapture log;
    for (const auto& [command, sub] : std::vector<std::pair<uint8_t, uint8_t>>{
             {0x01, 0}, {0x32, 0}, {0x36, 1}, {0x36, 2}, {0x37, 1}, {0x37, 2}, {0xce, 0}, {0xed, 0}}) {
        EXPECT_TRUE(handle(command, sub, Bytes(64, 0xFF)).empty());
    }
    EXPECT_EQ(port(0)->GetProhibit(), 0);
    EXPECT_EQ(port(0)->GetBackup(), 0);
    EXPECT_TRUE(pushes().empty());
}

}  // namespace

}  // namespace output_port_commands_test
