// Net-port order display: switched off everywhere, the cards' colour resent,
// then on for the port and its partner; a port without cabinets sized after
// its first card.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/LogCapture.h"
#include "frames/fpga/FrameRecorder.h"
#include "miravo/CardCommands.h"
#include "miravo/TransWall.h"

namespace port_order_translations_test {

namespace {

using namespace transwall;

// Checks the exact sequence of commands that SetNetworkPortOrder sends. OrderedRecorder turns the
// frames of interest into short text events, so a whole run compares with one vector of strings.
// The fixture provides an input source, the FPGA slot values of the two output boards and builders
// for the expected strings. Calls name a port by its flat device index, while the events carry the
// FPGA port index on its board, so the expectations convert between the two.
constexpr uint8_t kOrderFunction = 1;
constexpr uint8_t kInputSlot = 3;
constexpr uint8_t kGamutCode = 0x5C;

// What left, in order: order switches as "order slot/type/port/card/value",
// the gamut command as "code 0x5C", batches as "batch N"; repeats in a row once.
class OrderedRecorder : public FrameRecorder {
public:
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        // The base class records the frame first, so batchesOfType and its other queries keep
        // working beside the event list.
        FrameRecorder::setOutputFrame(wrapper);
        const std::vector<std::string> order = cardcommands::switches({wrapper}, kOrderFunction);
        if (!order.empty()) {
            add("order " + order.front());
            // An order switch is finished here; of the remaining single frames, those with the
            // gamut code become events and the others leave no trace.
            return;
        }
        const size_t at = wrapper->channelType == FrameChannelType_ATF_SPI ? 0 : 32;
        // The size is tested first because the code sits at payload byte 16, which a short frame
        // does not have.
        if (wrapper->bufferSize > static_cast<int64_t>(at + 16) && wrapper->data[at + 16] == kGamutCode) {
            add("code 0x5C");
        }
    }
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) override
    {
        FrameRecorder::setOutputFrame(frame);
        add("batch " + std::to_string(static_cast<int>(frame->getCpFrameType())));
    }
    std::vector<std::string> events() const
    {
        // Returns a copy made under the lock, so the caller can walk it while frames may still
        // arrive.
        std::lock_guard<std::mutex> lock(m_eventMutex);
        return m_events;
    }
    // The order switches alone.
    std::vector<std::string> orders() const
    {
        std::vector<std::string> out;
        for (const std::string& e : events()) {
            // rfind with position 0 can match at the start alone, which makes it a prefix test;
            // substr(6) then drops the six characters of "order ".
            if (e.rfind("order ", 0) == 0) {
                out.push_back(e.substr(6));
            }
        }
        return out;
    }

private:
    void add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        // Compares with the last event alone: A A B A becomes A B A, so a command that returns
        // after another one stays visible.
        if (m_events.empty() || m_events.back() != event) {
            m_events.push_back(event);
        }
    }
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_eventMutex;
    std::vector<std::string> m_events;
};

class PortOrderTranslations : public TransWall {
protected:
    void SetUp() override
    {
        TransWall::SetUp();
        // Layer 0 on an input, so that the gamut command has a source.
        auto* input = dynamic_cast<CInputBoardSimulator*>(
            model()->createSubBoardSimulator(kInputSlot, 0x11, EBoardSet_VideoInputBoard, 1).get());
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on
        // without the input board.
        ASSERT_NE(input, nullptr);
        input->CreateInputPortSimulator(0x11, 0, 0, 0);
        tagSOGLayerInfoData layer;
        layer.video.slot = kInputSlot;
        layer.video.boardType = 0x11;
        m_group->SetOGLayerInfoData(0, layer);
        // Confirms that the port can be found under the slot and board type that layer 0 names.
        ASSERT_NE(model()->getInputPortSimulator(kInputSlot, 0x11, 0, 1), nullptr);
        // The switches address a board by this value, not by its slot number, so the expected
        // strings need it.
        fibre = model()->getOutputBoardSimulator(kFibreSlot, 135, 1)->GetSlotToFPGA();
        net = model()->getOutputBoardSimulator(kNetSlot, 131, 1)->GetSlotToFPGA();
    }
    void TearDown() override
    {
        // Deletes until nothing is left, because the board model outlives the fixture object.
        while (model()->DeleteSubBoardSimulator(kInputSlot, 0xFE) != 0) {
        }
        TransWall::TearDown();
    }
    // "slot/type/port/card/value" of an order switch on every card of a port.
    static std::string order(int slot, int type, int fpgaPort, int value)
    {
        // 65535 is 0xFFFF, the every-card value. The same value as slot and port gives, for type
        // 131 and value 0, "65535/131/65535/65535/0".
        return std::to_string(slot) + "/" + std::to_string(type) + "/" + std::to_string(fpgaPort) + "/65535/" +
               std::to_string(value);
    }
    std::vector<std::string> allPortsOff() const
    {
        std::vector<std::string> out;
        // One wildcard switch for each board type, in the order of the type list; the comparisons
        // depend on that order.
        for (uint8_t type : CDeviceSimulator::m_helper.getOutputBoardTypes()) {
            out.push_back(order(0xFFFF, type, 0xFFFF, 0));
        }
        return out;
    }
    static SReceiverStatus firstCard(int flat, int fpgaPort, bool validModule)
    {
        SReceiverStatus card;
        card.mask = mask(kNetSlot, 131, fpgaPort, flat);
        // The parameter id joins 0x12, the low byte of 0x134 and a TV id: 0x00123407 with the
        // module's 7, or 0x00123405 with the card's own 5.
        card.manufacture_id = 0x12;
        card.product_family = 0x134;
        card.quenda_tv_sid = 5;
        SDModuleInfo invalid;
        invalid.quendaTVSID = 9;
        SDModuleInfo module;
        module.valid = validModule;
        module.quendaTVSID = 7;
        // The entry with id 9 comes first and is not marked valid, so the lookup has to pass over
        // it to reach the module at index 1.
        card.module_infos = {{0, invalid}, {1, module}};
        return card;
    }

    uint16_t fibre = 0;
    uint16_t net = 0;
};

TEST_F(PortOrderTranslations, DisablingSwitchesAllOffResendsTheColourThenThePort)
{
    // With a cabinet on the port, no first card has to be read.
    cabinet(4, 0);
    OrderedRecorder recorder;
    EXPECT_TRUE(trans()->SetNetworkPortOrder(4, false));
    std::vector<std::string> expected;
    for (const std::string& off : allPortsOff()) {
        expected.push_back("order " + off);
    }
    // Flat 4 is the first port of the net board; flat 5, its backup, the second.
    for (const char* e : {"code 0x5C", "batch 7", "batch 2"}) {
        expected.push_back(e);
    }
    expected.push_back("order " + order(net, 131, 0, 0));
    expected.push_back("order " + order(net, 131, 1, 0));
    // Compares the full event list, so the colour resend must fall between the wildcard switches
    // and those of the two ports.
    EXPECT_EQ(recorder.events(), expected);
}

TEST_F(PortOrderTranslations, EnablingAPortWithCabinetsSwitchesItAndItsPartner)
{
    // FPGA port indexes: fibre board device ports 0..3 at 0..3, 40..43 at
    // 4..7; net board device ports 4..11 at 0..7.
    const struct {
        const char* what;
        int port;
        uint8_t fixedBackupFlag;  // of device port 43
        // Empty for -1 and 60: the first expects wildcard switches instead, the second nothing
        // beyond the off switches, though the call still answers true.
        std::vector<std::pair<bool, int>> on;  // fibre board?, FPGA port
    } cases[] = {
        {"fixed pair: device port 3 and 43", 3, 1, {{true, 3}, {true, 7}}},
        {"fixed pair with the same backup flag", 3, 0, {{true, 3}}},
        {"recorded backup", 4, 1, {{false, 0}, {false, 1}}},
        {"a backup port alone", 5, 1, {{false, 1}}},
        {"every port, one switch per board type", -1, 1, {}},
        {"no such port", 60, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearProject();
        cabinet(c.port < 0 ? 6 : c.port, 0);
        tagSSFobOrNobOutputPortBackup b;
        // Device port 43 joins port 3 when its flag is 1 and stays out when it is 0, which is the
        // sole difference between the first two cases.
        b.backup = c.fixedBackupFlag;
        port(43)->SetOutputPortBackup(b);
        // Copied before the call, to show afterwards that switching the display did not resize
        // port 6.
        const tagSFobOrNobOutputPortArea area = port(6)->GetFobOrNobOutputPortArea();
        OrderedRecorder recorder;
        EXPECT_TRUE(trans()->SetNetworkPortOrder(c.port, true));
        std::vector<std::string> expected = allPortsOff();
        if (c.port == -1) {
            for (uint8_t type : CDeviceSimulator::m_helper.getOutputBoardTypes()) {
                expected.push_back(order(0xFFFF, type, 0xFFFF, 1));
            }
        }
        for (const auto& [onFibre, fpgaPort] : c.on) {
            expected.push_back(order(onFibre ? fibre : net, onFibre ? 135 : 131, fpgaPort, 1));
        }
        EXPECT_EQ(recorder.orders(), expected);
        EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_NetportAreaAndLayout), 0u) << "area and layout untouched";
        EXPECT_EQ(port(6)->GetFobOrNobOutputPortArea().width, area.width);
    }
}

TEST_F(PortOrderTranslations, PortWithoutCabinetsIsSizedAfterItsFirstCard)
{
    for (const auto& [id, width, height] : {std::tuple<uint32_t, int, int>{0x00123407, 256, 64}, {0x00123405, 96, 48}}) {
        SCabinetParam p;
        p.param_id = id;
        p.width = width;
        p.height = height;
        ASSERT_TRUE(device()->AddCabinetParam(p));
    }
    const struct {
        // Decides which TV id is used: the valid module's 7, or the card's own 5 when no module is
        // valid.
        bool validModule;
        uint32_t id;
        uint32_t width;
        uint32_t height;
    } cases[] = {{true, 0x00123407, 256, 64}, {false, 0x00123405, 96, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);  // the first card's cabinet-parameter id
        // Both cases store their card under the same mask, so the first card has to go before the
        // second is added.
        device()->ClearReceiverInfos();
        // Flat 6 is FPGA port 2 of the net board, whose flat ports start at 4.
        SReceiverStatus card = firstCard(6, 2, c.validModule);
        ASSERT_TRUE(device()->AddReceiverInfo(card.mask, card));
        OrderedRecorder recorder;
        LogCapture log;
        EXPECT_TRUE(trans()->SetNetworkPortOrder(6, true));
        // The id is logged in decimal: 0x00123407 appears as 1192967.
        EXPECT_EQ(log.count("get info success! rcvInfo.GetParamID:" + std::to_string(c.id)), 1u);
        EXPECT_EQ(port(6)->GetFobOrNobOutputPortArea().width, c.width);
        EXPECT_EQ(port(6)->GetFobOrNobOutputPortArea().height, c.height);
        EXPECT_GT(recorder.batchesOfType(FrameCompositeType_NetportAreaAndLayout), 0u);
        const std::vector<std::string> orders = recorder.orders();
        ASSERT_FALSE(orders.empty());
        EXPECT_EQ(orders.back(), order(net, 131, 2, 1));
    }
}

TEST_F(PortOrderTranslations, UnreadableFirstCardLeavesTheDisplayOff)
{
    // There are no cabinets here, so both the single port and the every-port request depend on a
    // first card, and none is stored.
    for (int p : {7, -1}) {
        SCOPED_TRACE(p);
        OrderedRecorder recorder;
        LogCapture log;
        EXPECT_FALSE(trans()->SetNetworkPortOrder(p, true));
        EXPECT_EQ(log.count("GetReceiverInfo failed"), 1u);
        // The off switches leave before the card is read, and the failure does not take them back.
        EXPECT_EQ(recorder.orders(), allPortsOff()) << "no order on";
        EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_RcvCardRealTimeColor), 1u) << "the colour still resent";
    }
}

}  // namespace

}  // namespace port_order_translations_test
