#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "frames/fpga/FrameRecorder.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "frames/output/TunnelChassis.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputPortSimulator.h"
#include "hardware/HardwareConversions.h"
#include "hardware/TestDevice.h"

namespace rcv_card_settings_test {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kPayload = 32;
constexpr size_t kCardData = kPayload + 23;

Bytes cardDataOf(const _stFrameWrapper& w)
{
    const size_t length = w.data[kPayload + 21] | (w.data[kPayload + 22] << 8);
    return Bytes(w.data + kCardData, w.data + kCardData + length);
}
size_t payloadSize(const _stFrameWrapper& w) { return 23 + (w.data[kPayload + 21] | (w.data[kPayload + 22] << 8)); }

class RcvCardSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = testDevice();
        device->DeleteAllCabinet(false);
        device->SetOnlyRearIndicator(false);
    }
    void TearDown() override
    {
        device->DeleteAllCabinet(false);
        device->SetOnlyRearIndicator(false);
    }
    void cabinetOn(uint16_t port, uint32_t paramType) { ASSERT_TRUE(addTestCabinet(*device, port, paramType, ++nextId)); }
    static std::shared_ptr<COutputBoardSimulator> firstBoard()
    {
        return CTunnelChassis::model()->getOutputBoardSimulators(1).front();
    }

    CTunnelChassis chassis;
    FrameRecorder sent;
    CDeviceBase* device = nullptr;
    uint32_t nextId = 0;
};

} // namespace

TEST_F(RcvCardSettings, SwitchPacketsAsTheCardsTakeThem)
{
    auto board = firstBoard();
    const uint16_t slot = board->GetSlot();
    const uint8_t type = board->GetBoardType();
    const struct {
        const char* what;
        std::function<void()> send;
        size_t frames;
        size_t payload;
        Bytes head;  // the card data's first bytes
        std::vector<std::pair<size_t, uint8_t>> bytes;
    } cases[] = {
        {"beacon on, rear indicator only",
         [&] {
             device->SetOnlyRearIndicator(true);
             CArmToRcvCardFrame::A2FSetRcvCardBeacon(slot, type, 2, 7, 1);
         },
         1, 286, {0x33, 0, 0, 0, 7}, {{5, 2}, {6, 0}}},
        {"beacon on", [&] { CArmToRcvCardFrame::A2FSetRcvCardBeacon(slot, type, 2, 7, 1); }, 1, 286,
         {0x33, 0, 0, 0, 7}, {{5, 2}, {6, 1}}},
        {"order on", [&] { CArmToRcvCardFrame::A2FSetRcvCardOrder(slot, type, 2, 1); }, 1, 286,
         {0x33, 0, 0, 0xFF, 0xFF}, {{5, 1}, {6, 1}}},
        {"test mode 3", [&] { CArmToRcvCardFrame::A2FSetRcvCardTestMode(slot, type, 2, 4, 3); }, 1, 285,
         {0x33, 0, 0, 0, 4, 0x09}, {{6, 1}, {11, 3}}},
        {"test mode off", [&] { CArmToRcvCardFrame::A2FSetRcvCardTestMode(slot, type, 2, 4, -1); }, 1, 285,
         {0x33, 0, 0, 0, 4, 0x09}, {{6, 0}, {11, 0}}},
        {"errors cleared on every board type", [&] { CArmToRcvCardFrame::ClearNetWorkErrors(0xFFFF, 0, 2); }, 2, 28,
         {0x09, 0, 0, 0, 0}, {}},
        {"parameters reloaded", [] { CArmToRcvCardFrame::loadRcvCardParam(); }, 2, 155,
         {0x06, 0, 0, 0xFF, 0xFF, 0x77, 0, 0, 0, 0, 1, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        device->SetOnlyRearIndicator(false);
        c.send();
        const auto wrappers = sent.sent();
        ASSERT_EQ(wrappers.size(), c.frames);
        for (const auto& w : wrappers) {
            EXPECT_EQ(payloadSize(*w), c.payload);
            const Bytes card = cardDataOf(*w);
            ASSERT_GE(card.size(), c.head.size());
            EXPECT_EQ(Bytes(card.begin(), card.begin() + c.head.size()), c.head);
            size_t nonZero = 0;
            for (const auto& [at, value] : c.bytes) {
                EXPECT_EQ(card.at(at), value) << "byte " << at;
            }
            for (size_t i = c.head.size(); i < card.size(); ++i) {
                nonZero += card[i] != 0 ? 1 : 0;
            }
            size_t expected = 0;
            for (const auto& [at, value] : c.bytes) {
                expected += at >= c.head.size() && value != 0 ? 1 : 0;
            }
            EXPECT_EQ(nonZero, expected) << "every other byte is zero";
            if (c.frames == 1) {
                EXPECT_EQ(w->slot, board->GetSlotToFPGA());
                EXPECT_EQ(w->data[kPayload + 17], 2) << "the port on its board, unchanged";
            } else {
                EXPECT_EQ(w->slot, 0xFFFF);
            }
        }
        if (c.frames == 2) {
            EXPECT_NE(wrappers[0]->boardType, wrappers[1]->boardType);
        }
    }
}

TEST_F(RcvCardSettings, UnknownSlotIsLoggedAndNothingSent)
{
    LogCapture log;
    CArmToRcvCardFrame::A2FSetRcvCardTestMode(3, 131, 2, 0, 3);
    EXPECT_EQ(log.count("can't not find slot 3 board 131 portIdx 2!"), 1u);
    EXPECT_TRUE(sent.sent().empty());
}

TEST_F(RcvCardSettings, CardSettingsWithoutAPacketOnlyRead)
{
    LogCapture log;
    CArmToRcvCardFrame::setCaliSwitch(0xFFFF, 0xFFFF, 2);
    CArmToRcvCardFrame::setThermalEffectRemoval(1, 2);
    CArmToRcvCardFrame::setTrimmingSwitch(1, 2, 1);
    CArmToRcvCardFrame::setShutterSyncClose();
    EXPECT_EQ(log.count("setCaliSwitch CArmToRcvCardFrame::setCaliSwitch bEnable = true,bChroma = true,bModule = false"),
              1u);
    EXPECT_TRUE(sent.sent().empty());
    // The frame mutex is free again after each.
    EXPECT_TRUE(CDeviceSimulator::m_helper.rcvCardFrameMutex().try_lock());
    CDeviceSimulator::m_helper.rcvCardFrameMutex().unlock();
}

TEST_F(RcvCardSettings, ParameterSetsBuildNoCommands)
{
    const uint16_t port = CTunnelChassis::presentPort();
    cabinetOn(port, 5);
    for (uint16_t p : {port, uint16_t{0xFFFF}}) {
        for (uint16_t card : {uint16_t{0}, uint16_t{0xFFFF}}) {
            EXPECT_TRUE(CArmToRcvCardFrame::setSaveRcvParam(p, card).empty());
            EXPECT_TRUE(CArmToRcvCardFrame::setCabinetInfo(p, card).empty());
            EXPECT_TRUE(CArmToRcvCardFrame::setModuleInfo(p, card).empty());
        }
    }
    EXPECT_TRUE(sent.sent().empty());
}

TEST_F(RcvCardSettings, PortsWithCabinetsInTheBoardsOrder)
{
    const std::vector<COutputPortSimulator*> nets = firstBoard()->getNetportSimulators();
    ASSERT_GE(nets.size(), 4u);
    const uint16_t p1 = nets[1]->GetPortIdx();
    const uint16_t p3 = nets[3]->GetPortIdx();
    EXPECT_TRUE(CArmToRcvCardFrame::whichPortNeedSendRealRcvParam(p1).empty()) << "no cabinets";
    cabinetOn(p3, 5);
    cabinetOn(p1, 5);
    cabinetOn(p3, 5);
    EXPECT_EQ(CArmToRcvCardFrame::whichPortNeedSendRealRcvParam(0xFFFF), (std::vector<uint16_t>{p1, p3}));
    EXPECT_EQ(CArmToRcvCardFrame::whichPortNeedSendRealRcvParam(p3), (std::vector<uint16_t>{p3}));
    EXPECT_TRUE(CArmToRcvCardFrame::whichPortNeedSendRealRcvParam(CTunnelChassis::absentPort()).empty());
}

TEST_F(RcvCardSettings, RealParametersOfATypeZeroPortAreOnlyLogged)
{
    const uint16_t port = CTunnelChassis::presentPort();
    cabinetOn(port, 0);
    LogCapture log;
    CArmToRcvCardFrame::setRealRcvParam(port, 4);
    EXPECT_EQ(log.count("setRealRcvParam: netportIdx = " + std::to_string(port) + ",rcvIdx = 4,type = 0"), 1u);
    CArmToRcvCardFrame::setRealRcvParam(0xFFFF, 4);
    EXPECT_EQ(log.count("setRealRcvParam: netportIdx = 65535type = 0"), 1u);
    EXPECT_TRUE(sent.sent().empty());
}

}  // namespace rcv_card_settings_test
