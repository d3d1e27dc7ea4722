/*
 * Drives the recomputing colour-space push of the receiver cards against the simulated device and
 * checks what comes out of it: the notice for the application, the loaded chromaticity list, the
 * stored matrices and the logged target brightness. The fixture puts a video input on layer 0,
 * makes one card known and publishes a push object that collects the notices. Each case then sets
 * switches, parameters and cabinets on the shared device before it calls the push. Since device
 * and simulator outlive a case, the teardown puts the changed state back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/CurrentInstance.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/InputPictureSupport.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/InstallHardwareHooks.h"
#include "vprotocal/ProtocDecode.h"

namespace rcv_colour_space_notice_test {

namespace {

constexpr uint8_t kOutputSlot = 9;  // an output board a case adds

CDeviceBase* device() { return CMiravoBase::getInstance()->getHelper()->getDeviceBase(); }

// Layer 0 shows an input with a video source, and card 0 of global port 3
// is known; the push thread takes the notices.
class RcvColourSpaceNotice : public testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        installHardwareHooks();
        ASSERT_NE(device(), nullptr);
        // Has to come before any push, so that the notices end up in m_push, where the case reads
        // them.
        currentinstance::publish(&m_push);
        removeInputBoards();
        makeInputBoard(2, 17, {{0x10, 0, 17}});
        auto group = CDeviceSimulator::m_helper.currentOutputGroup();
        ASSERT_NE(group, nullptr);
        group->DeleteLayerInfoInLayerVector(0xFF);
        // Slot 2 and board type 17 repeat the input board made above; with other values the layer
        // would not point at that input.
        tagSOGLayerInfoData layer;
        layer.video.slot = 2;
        layer.video.boardType = 17;
        group->createNewLayerInfoToLayerVector(layer, 0);
        m_card.mask.global_port_index = 3;
        m_card.mask.port_index = 3;
        m_card.rcv_index = 0;
        m_card.manufacture_id = 2;
        ASSERT_TRUE(device()->AddReceiverInfo(m_card.mask, m_card));
    }
    void TearDown() override
    {
        // The device is a singleton, so switches and cabinets left behind would reach the next
        // case.
        device()->SetDynaOnOff(false);
        device()->SetDynaColorTempAdjust(false);
        device()->DeleteAllCabinet(false);
        // Deletes until the simulator reports something other than 1, so it also ends at once when
        // the case added no output board.
        while (CDeviceSimulator::getInstance()->DeleteSubBoardSimulator(kOutputSlot, 0) == 1) {
        }
        // m_push is destroyed with the fixture after this, so it must no longer be the published
        // instance by then.
        currentinstance::withdraw(&m_push);
    }

    CActivePushToHostThread m_push;
    SReceiverStatus m_card;
};

// The recomputing push works out every known card's matrix, tells the
// application the cabinets' real maximum brightness, loads the chromaticity
// lists of the parameters in use, copies the backup ports' matrices and
// saves them.
TEST_F(RcvColourSpaceNotice, RecomputeTellsTheCabinetsRealMaximum)
{
    // A second card on the same port, index 1 beside the fixture's index 0: hence two coefficient
    // lines in the log and two stored matrices further down.
    SReceiverStatus card = m_card;
    card.rcv_index = 1;
    ASSERT_TRUE(device()->AddReceiverInfo(card.mask, card));
    device()->SetDynaColorTempAdjust(true);
    // A cabinet parameter in use whose chromaticity list lies in its pack.
    SCabinetParam param;
    param.param_id = 0x0A0B0C0D;
    param.pack_id.data1 = 0x5157;
    ASSERT_TRUE(device()->AddCabinetParam(param));
    SCabinetInfo cabinet;
    cabinet.id.data1 = 0x5158;
    cabinet.iPortIndex = 40;  // no card of this test
    cabinet.uParamType = param.param_id;
    ASSERT_TRUE(device()->AddNewCabinet(cabinet));
    // The file name is the parameter id as eight lower-case hex digits: 0x0A0B0C0D gives 0a0b0c0d.
    const std::string list = CConfigure().GetCabLxyListPath(param.pack_id.ToString(), "0a0b0c0d");
    std::filesystem::create_directories(std::filesystem::path(list).parent_path());
    std::filesystem::copy_file(std::filesystem::path(BEXON_SOURCE_DIR) / "tests/miravo/fixtures/0a0b0c0d.ctda", list,
                               std::filesystem::copy_options::overwrite_existing);
    CRcvCardSimulator* cards = CDeviceSimulator::m_helper.getRcvCardSimulator();
    // The list must not be loaded yet, or finding it after the push would prove nothing.
    ASSERT_FALSE(cards->IsCabinetScreenListExist(param.param_id));

    LogCapture log;
    CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(0xFFFF, 0, 0xFFFF, false);
    EXPECT_EQ(log.count("calRcvCardGamutConversionCoefficient:bDynaValid = 0,"), 2u);
    EXPECT_TRUE(cards->IsCabinetScreenListExist(param.param_id));
    const auto stored = CDeviceSimulator::m_helper.getRcvCardSimulator()->GetNetPortRcvCardColorSpaceConversionCoeff(
        TransFlatPortIdx(3));
    EXPECT_EQ(stored.size(), 2u);

    const std::vector<SPushToHostFrame> frames = m_push.getPushFrames();
    // Two cards were worked out, yet exactly one notice is expected.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(+frames[0].id, 0x01020Au);
    // The process id keeps test processes that run side by side out of each other's decode
    // directory.
    const std::filesystem::path dir = TestHome::path() / ("decode-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto [text, status] =
        vprotocal_test::decode("ResponseFrame.CPrcCabinetRealMaxBright", "ResponseFrame.proto",
                               std::string(frames[0].data.begin(), frames[0].data.end()), dir);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("type_id: " + std::to_string(card.GetCabinetParamId())), std::string::npos) << text;
    // Only the presence of the field is checked, not its value.
    EXPECT_NE(text.find("max_bright: "), std::string::npos) << text;

    std::filesystem::remove(list);
}

// Under dynamic colour-temperature adjustment a card's target brightness is
// its cabinet parameter's maximum luminance at the card's brightness
// (10000 the whole), saturated into 32 bits unsigned.
TEST_F(RcvColourSpaceNotice, TargetBrightnessOfACardSaturates)
{
    device()->SetDynaOnOff(true);
    device()->SetDynaColorTempAdjust(true);
    // Card 0 of port 3 on an output board.
    auto* board = dynamic_cast<COutputBoardSimulator*>(
        CDeviceSimulator::getInstance()->createSubBoardSimulator(kOutputSlot, 131, EBoardSet_VideoOutputBoard, 1).get());
    ASSERT_NE(board, nullptr);
    // Port index 3 is that of the fixture's card, so the brightness set on this port applies to
    // it.
    COutputPortSimulator* port = board->createOutputPortSimulator(129, 3, 0xFF, 0);
    ASSERT_NE(port, nullptr);
    // Target is maxLuminance * cardBright / 10000: 1000 at 5000 gives 500. A negative product ends
    // at 0, and 2147483647 at 65535 would be about 14 billion, so it stops at 4294967295.
    const struct {
        int32_t maxLuminance;
        uint16_t cardBright;
        const char* target;
    } cases[] = {
        {1000, 10000, "1000"},
        {1000, 5000, "500"},
        {-1000, 10000, "0"},
        {std::numeric_limits<int32_t>::min(), 10000, "0"},
        {std::numeric_limits<int32_t>::max(), 10000, "2147483647"},
        {std::numeric_limits<int32_t>::max(), 65535, "4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxLuminance) + " at " + std::to_string(c.cardBright));
        port->SetRcvCardBright(0, c.cardBright);
        SCabinetParam param;
        // The card's own parameter id, so that the luminance of this row is the one its
        // calculation picks up.
        param.param_id = m_card.GetCabinetParamId();
        param.max_luminance = c.maxLuminance;
        ASSERT_TRUE(device()->AddCabinetParam(param));
        // Each row adds a cabinet with the same id, so the one of the row before has to go first.
        device()->DeleteAllCabinet(false);
        SCabinetInfo cabinet;
        cabinet.id.data1 = 0x5159;
        cabinet.iPortIndex = 40;  // no card of this test
        cabinet.uParamType = param.param_id;
        ASSERT_TRUE(device()->AddNewCabinet(cabinet));
        LogCapture log;
        CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(0xFFFF, 0, 0xFFFF, false);
        const std::string key = "calRcvCardGamutConversionCoefficient targetBright = ";
        size_t lines = 0;
        for (const std::string& line : log.lines()) {
            const size_t at = line.find(key);
            if (at != std::string::npos) {
                ++lines;
                const std::string value = line.substr(at + key.size());
                // Cuts the line ending off. For a value of nothing but line ends the search gives
                // npos, and npos + 1 wraps to 0, which leaves an empty string.
                EXPECT_EQ(value.substr(0, value.find_last_not_of("\r\n") + 1), c.target);
            }
        }
        // Without this count a push that logs no target at all would pass.
        EXPECT_EQ(lines, 1u);
    }
}

} // namespace

}  // namespace rcv_colour_space_notice_test
