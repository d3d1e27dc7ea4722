// Cabinets and groups turned into receiving-card commands: beacons and test
// patterns with their backup mirrors, cable errors, seam correction on the
// cards and in the output group's trimming record, and the group colour
// resends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/Packed.h"
#include "frames/fpga/FrameRecorder.h"
#include "frames/output/CompositeFrame.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/CardCommands.h"
#include "miravo/TransWall.h"

namespace {

using namespace transwall;
using cardcommands::kBeaconFunction;
using cardcommands::kTestModeFunction;
using Bytes = std::vector<uint8_t>;
using Strings = std::vector<std::string>;

constexpr size_t kFpgaPayload = 32;

class CardTranslations : public TransWall {
protected:
    void SetUp() override
    {
        TransWall::SetUp();
        device()->SetOnlyRearIndicator(false);
    }

    // n cabinets on the flat port at chain places 0..n-1; their ids.
    static Strings chain(int flat, int n)
    {
        Strings ids;
        for (int i = 0; i < n; ++i) {
            ids.push_back(cabinet(flat, i).ToString());
        }
        return ids;
    }
    // n card records of the device model on the flat port.
    static void records(int flat, int n)
    {
        std::vector<SReceiverStatus> cards;
        for (int i = 0; i < n; ++i) {
            SReceiverStatus card;
            card.mask = device()->GetOutputPortMask(flat);
            card.rcv_index = i;
            cards.push_back(card);
        }
        device()->AddReceiverInfos(cards);
    }
    // "slot/board type/port/card/value" as the builders address a device
    // port on a board (by default its own): slot as the FPGA knows it, port
    // on the board.
    static std::string at(uint8_t d, int card, int value) { return via(d, d, card, value); }
    static std::string via(uint8_t boardOf, uint8_t d, int card, int value)
    {
        const auto board = model()->getOutputBoardSimulator(boardOf, 1);
        return std::to_string(board->GetSlotToFPGA()) + "/" + std::to_string(board->GetBoardType()) + "/" +
               std::to_string(port(d)->GetPortIdxToFPGA()) + "/" + std::to_string(card) + "/" +
               std::to_string(value);
    }
    // One all-ports command per output board type.
    static Strings everywhere(int value)
    {
        return {"65535/131/65535/65535/" + std::to_string(value), "65535/135/65535/65535/" + std::to_string(value)};
    }
    static Strings sorted(Strings s)
    {
        std::sort(s.begin(), s.end());
        return s;
    }
    Strings beacons() const { return cardcommands::switches(sent.sent(), kBeaconFunction); }

    // The FPGA payload of the trimming commands queued.
    std::vector<Bytes> trimmingCommands() const
    {
        std::vector<Bytes> out;
        for (const auto& w : sent.by("setTrimming")) {
            const size_t start = w->channelType == FrameChannelType_ATF_SPI ? 0 : kFpgaPayload;
            out.emplace_back(w->data + start, w->data + w->bufferSize);
        }
        return out;
    }
    tagSTrimmingData trimming() const { return m_group->GetOGRealTimeParam().trimming; }

    FrameRecorder sent;
};

// ---- Beacons ----

TEST_F(CardTranslations, BeaconCommandsPerPortAndTheirMirrors)
{
    struct SCase {
        const char* what;
        // Sets the wall up; the cabinets to switch.
        std::function<Strings()> wall;
        Strings commands;  // sorted
        const char* line = nullptr;
    };
    const std::vector<SCase> cases = {
        {"every cabinet of a port: one command for all its cards",
         [] {
             records(6, 3);
             return chain(6, 3);
         },
         {at(6, 0xFFFF, 1)}},
        {"two of three: one command each",
         [] {
             records(6, 3);
             const Strings ids = chain(6, 3);
             return Strings{ids[2], ids[0]};
         },
         {at(6, 0, 1), at(6, 2, 1)}},
        {"fixed pair: mirrored 40 ports up, counted from the far end",
         [] {
             port(2)->SetAvailabRcvNum(5);
             return Strings{chain(2, 5)[1]};
         },
         sorted({at(2, 1, 1), at(42, 3, 1)}), "SetBeaconEnable A2FSetRcvCardBeacon portIdx = 2,index = 1"},
        {"a whole fixed-pair port: all cards on both",
         [] {
             records(2, 2);
             return chain(2, 2);
         },
         sorted({at(2, 0xFFFF, 1), at(42, 0xFFFF, 1)}), "SetBeaconEnable A2FSetRcvCardBeacon portIdx = 2"},
        {"a backup port: no mirror",
         [] { return Strings{chain(5, 2)[0]}; },
         {at(5, 0, 1)}},
        {"ports without a backup leave no port out; the recorded backup is mirrored",
         [] {
             port(4)->SetAvailabRcvNum(2);
             return Strings{chain(6, 2)[0], chain(4, 2)[0], chain(7, 2)[0]};
         },
         sorted({at(6, 0, 1), at(7, 0, 1), at(4, 0, 1), via(4, 5, 1, 1)})},
        {"a card the main port does not count: no mirror",
         [] { return Strings{chain(2, 2)[0]}; },
         {at(2, 0, 1)}},
        {"an unknown cabinet: nothing",
         [] {
             records(0, 1);
             cabinet(0, 0);
             return Strings{SUUID("0123ABCD-0000-1111-2222333344440ABC").ToString()};
         },
         {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        clearProject();
        for (uint8_t d : allPorts()) {
            port(d)->SetAvailabRcvNum(0);
        }
        const Strings ids = c.wall();
        sent.clear();
        LogCapture log;
        EXPECT_TRUE(trans()->SetBeaconEnable(ids, true));
        EXPECT_EQ(sorted(beacons()), c.commands);
        if (c.line != nullptr) {
            EXPECT_EQ(log.count(c.line), 1u);
        }
    }
}

TEST_F(CardTranslations, BeaconOffEverywhereAndTooManyIds)
{
    EXPECT_TRUE(trans()->AbandonAllBeacon());
    EXPECT_EQ(sorted(beacons()), everywhere(0));

    sent.clear();
    const Strings ids = chain(6, 1);
    records(6, 1);
    EXPECT_FALSE(trans()->SetBeaconEnable(Strings(CMiravoTrans::kMaxBeaconIds + 1, ids[0]), true));
    EXPECT_TRUE(beacons().empty());
    EXPECT_TRUE(trans()->SetBeaconEnable(Strings(CMiravoTrans::kMaxBeaconIds, ids[0]), false));
    EXPECT_EQ(beacons(), Strings{at(6, 0xFFFF, 0)});
}

// ---- Test pattern, calibration ----

TEST_F(CardTranslations, TestPatternGoesToTheCabinetsCardAndItsMirror)
{
    const int mode = CMiravoTransDataConverter().TransRcvTestMode(3);
    port(2)->SetAvailabRcvNum(5);
    records(2, 5);
    const Strings ids = chain(2, 5);
    EXPECT_TRUE(trans()->SetRcvTestPattern(ids[1], 3));
    EXPECT_EQ(sorted(cardcommands::switches(sent.sent(), kTestModeFunction)), sorted({at(2, 1, mode), at(42, 3, mode)}));

    // A card on a port the hardware lacks; a cabinet without a card.
    sent.clear();
    records(30, 1);
    const SUUID lost = cabinet(30, 0);
    EXPECT_FALSE(trans()->SetRcvTestPattern(lost.ToString(), 3));
    EXPECT_FALSE(trans()->SetRcvTestPattern(cabinet(9, 0).ToString(), 3));
    EXPECT_EQ(sent.size(), 0u);
}

// A device model whose every cabinet's card record names port -1.
class CEveryPortDevice : public CProcessorKind<PROCESSOR::ProcType_Kestin> {
public:
    CEveryPortDevice() : CProcessorKind(SUUID(), true) {}
    bool GetRcvInfoByCabinet(SUUID, SReceiverStatus& info) override
    {
        info = SReceiverStatus();
        info.mask.global_port_index = -1;
        return true;
    }
};

TEST_F(CardTranslations, TestPatternForPortMinusOneGoesToEveryCard)
{
    CEveryPortDevice everyPort;
    CMiravoTrans translator(&everyPort);
    const int mode = CMiravoTransDataConverter().TransRcvTestMode(3);
    EXPECT_TRUE(translator.SetRcvTestPattern("0123ABCD-0000-1111-2222333344440001", 3));
    EXPECT_EQ(sorted(cardcommands::switches(sent.sent(), kTestModeFunction)), everywhere(mode));
}

TEST_F(CardTranslations, CalibrationFindsTheCardAndCutsTheType)
{
    records(6, 2);
    const Strings ids = chain(6, 2);
    LogCapture log;
    EXPECT_TRUE(trans()->SetRcvCalibration(ids[1], 260));
    EXPECT_EQ(log.count("SetRcvCalibration id = " + ids[1] + ",type = 260"), 1u);
    EXPECT_EQ(log.count("rceiverStatus.sPortMask.globalPortIndex = 6,rceiverStatus.index = 1"), 1u);
    // 260 reaches the cards as 4: chroma and module calibration.
    EXPECT_EQ(log.count("bEnable = true,bChroma = true,bModule = true"), 1u);
    EXPECT_FALSE(trans()->SetRcvCalibration(cabinet(9, 0).ToString(), 1));
    EXPECT_EQ(sent.size(), 0u);
}

// ---- Cable errors, display switches ----

TEST_F(CardTranslations, CableErrorsClearedOnOnePortOrEveryPort)
{
    const Bytes clear{0x09, 0, 0, 0, 0};
    struct SCase {
        int port;
        bool result;
        std::vector<std::string> addressed;  // "slot/type/port"
    };
    const auto board6 = model()->getOutputBoardSimulator(6, 1);
    const std::vector<SCase> cases = {
        {-1, true, {"65535/131/65535", "65535/135/65535"}},
        {6, true, {std::to_string(board6->GetSlotToFPGA()) + "/131/" + std::to_string(port(6)->GetPortIdxToFPGA())}},
        {30, false, {}},
        // Past the 8-bit device indexes: no port, not port 298 - 256.
        {298, false, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.port);
        sent.clear();
        EXPECT_EQ(trans()->ClearCableError(c.port), c.result);
        std::vector<std::string> addressed;
        for (const auto& command : cardcommands::tunnelled(sent.sent())) {
            EXPECT_EQ(command.packet, clear);
            addressed.push_back(std::to_string(command.slot) + "/" + std::to_string(command.boardType) + "/" +
                                std::to_string(command.port));
        }
        EXPECT_EQ(sorted(addressed), c.addressed);
    }
}

TEST_F(CardTranslations, OperationsWithoutHardwareEffectSendNothing)
{
    const std::string id = chain(6, 1)[0];
    const std::string layer = "AAAA0000-0000-1111-2222333344440001";
    const std::vector<std::function<bool()>> calls = {
        [&] { return trans()->ResetCabinetRcv(id); },
        [&] { return trans()->ReloadCabinet(id); },
        [&] { return trans()->SetOSDEnable(id, true); },
        [&] { return trans()->SetOSDShowType(id, 2); },
        [&] { return trans()->SetOSDBigFontEnable(id, true); },
        [&] { return trans()->SetOSDShowFrontPage(id, 1); },
        [&] { return trans()->ColorAdjustReadbackData(); },
        [&] { return trans()->ColorAdjustSetTargetData(); },
        [&] { return trans()->AddNewLayer(layer, "one", 3, true); },
        [&] { return trans()->DeleteLayer(layer); },
        [&] { return trans()->SetLayerName(layer, "two"); },
        [&] { return trans()->SetLayerZOrder(layer, 2); },
        [&] { return trans()->SetLayersShow(layer, false); },
        [&] { return trans()->AddNewGroup(layer, "g", 1, 2, 3, 4, 5); },
        [&] { return trans()->SetGroupName(layer, "h"); },
        [&] { return trans()->SetGroupColor(layer, 1, 2, 3); },
        [&] { return trans()->SetGroupLock(layer, true); },
        [&] { return trans()->SetGroupPositon(layer, 7, 8); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_TRUE(calls[i]()) << i;
    }
    EXPECT_EQ(sent.total(), 0u);
    EXPECT_EQ(trans()->GetPrcType(), 12);
}

// ---- Seam correction ----

TEST_F(CardTranslations, SeamPointsBecomeDeltaWords)
{
    struct SCase {
        const char* what;
        std::vector<SRKSeamPointData> points;
        Bytes words;
    };
    const std::vector<SCase> cases = {
        {"types 0, 1, 2", {{0, 5}, {1, -5}, {2, 0}}, {0x00, 0x05, 0x03, 0xFB, 0x04, 0x00}},
        {"type 3 keeps the type bits before", {{2, 0}, {3, 1}, {0, -1}}, {0x04, 0x00, 0x04, 0x01, 0x01, 0xFF}},
        {"type 1 after type 2", {{2, 1}, {1, 1}, {3, -256}}, {0x04, 0x01, 0x02, 0x01, 0x03, 0x00}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        EXPECT_TRUE(trans()->SendSeamsDeltaData(6, 1, 4, 4, 0, 0, 3, 1, false, c.points));
        const auto commands = cardcommands::tunnelled(sent.sent());
        ASSERT_EQ(commands.size(), 1u);
        const Bytes& packet = commands[0].packet;
        ASSERT_GE(packet.size(), 27 + c.words.size());
        EXPECT_EQ(Bytes(packet.begin() + 27, packet.begin() + 27 + c.words.size()), c.words);
        EXPECT_EQ(commands[0].port, port(6)->GetPortIdxToFPGA());
    }
}

TEST_F(CardTranslations, MultiSeamBatchesLeaveAsOneSerialFrame)
{
    struct SCase {
        const char* what;
        int width, height;
        size_t points;
        size_t writes;
    };
    const std::vector<SCase> cases = {
        {"no entry", 0, 0, 0, 0},
        {"an entry whose points fill its rectangle", 3, 1, 3, 1},
        {"an entry with fewer points than its rectangle", 4, 4, 10, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SRKMultiSeamData batch;
        batch.iDelayTime = 5;
        if (c.width > 0) {
            SRKSeamData seam;
            seam.iRcvInPort = 6;
            seam.iModuleWidth = 4;
            seam.iModuleHeight = 4;
            seam.iAreaWidth = c.width;
            seam.iAreaHeight = c.height;
            seam.vecPoints.assign(c.points, SRKSeamPointData{0, 1});
            batch.vecSeams.push_back(seam);
        }
        sent.clear();
        EXPECT_TRUE(trans()->MultiSeamsSendDeltaData(batch));
        EXPECT_EQ(sent.size(), 0u) << "nothing leaves on its own";
        const auto frames = sent.outputFrames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0]->getCpFrameType(), FrameCompositeType_RcvCardTrimmingDelta);
        const auto members = frames[0]->getFrameWrappers();
        // Start marker, the writes, one interval command per board type, end marker.
        ASSERT_EQ(members.size(), 2 + c.writes + 2);
        EXPECT_EQ(Bytes(members.front()->data, members.front()->data + members.front()->bufferSize),
                  Bytes(members.back()->data, members.back()->data + members.back()->bufferSize));
        EXPECT_EQ(cardcommands::tunnelled({members.begin() + 1, members.end() - 1}).size(), c.writes + 2);
    }

    SRKMultiSeamRealData real;
    SRKSeamRealData factors;
    factors.iRcvInPort = 6;
    factors.iAreaWidth = 2;
    factors.iAreaHeight = 2;
    factors.vecValues = {1, 2, 3, 4};
    real.vecSeams = {factors};
    sent.clear();
    EXPECT_TRUE(trans()->MultiSeamsSendRealData(real));
    const auto frames = sent.outputFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->getCpFrameType(), FrameCompositeType_RcvCardTrimmingDelta);
    EXPECT_EQ(frames[0]->getFrameWrappers().size(), 5u);
}

TEST_F(CardTranslations, SeamModeAndScreenColourInTheTrimmingRecord)
{
    struct SCase {
        bool enter, saveAndQuit;
        bool cardCommands;
    };
    // Entering with save-and-quit changes the trimming record alone.
    for (const SCase& c : std::vector<SCase>{{true, true, false}, {true, false, true}, {false, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.enter << c.saveAndQuit);
        sent.clear();
        EXPECT_TRUE(trans()->SetOSCMStatus(c.enter, c.saveAndQuit));
        EXPECT_EQ(!cardcommands::tunnelled(sent.sent()).empty(), c.cardCommands);
        EXPECT_EQ(copyOf(trimming().enable), c.enter ? 1 : 0);
    }

    device()->SetEnterOSCM(true);
    sent.clear();
    EXPECT_TRUE(trans()->SetScreenShowInfo(1));
    const std::vector<Bytes> red = trimmingCommands();
    ASSERT_EQ(red.size(), 1u);
    EXPECT_EQ(Bytes(red[0].begin() + 24, red[0].begin() + 27), (Bytes{0xFF, 0, 0}));
    EXPECT_EQ(copyOf(trimming().enable), 1);
    // Type 7 switches trimming off and keeps the colour; again: no change.
    EXPECT_TRUE(trans()->SetScreenShowInfo(7));
    const tagSTrimmingData off = trimming();
    EXPECT_EQ(off.enable, 0);
    EXPECT_EQ(Bytes(off.backColor, off.backColor + 3), (Bytes{0xFF, 0, 0}));
    EXPECT_FALSE(trans()->SetScreenShowInfo(7));
    EXPECT_EQ(trimmingCommands().size(), 2u);
    device()->SetEnterOSCM(false);
}

TEST_F(CardTranslations, CrosshairSentOnEveryCall)
{
    tagSOGCanvasSize size;
    size.canvasWidth = 0x12345;
    size.canvasHeight = 1080;
    m_group->SetOGCanvasSize(size);
    const Bytes crosshair{0x01, 0xC8, 0x00, 0x01, 0x64, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0x28, 0x00};
    for (int call = 0; call < 2; ++call) {
        EXPECT_TRUE(trans()->SeamsSetCrosshair(true, 100, 10, 20, true, 200, 30, 40));
    }
    const std::vector<Bytes> commands = trimmingCommands();
    ASSERT_EQ(commands.size(), 2u);
    for (const Bytes& p : commands) {
        ASSERT_EQ(p.size(), 44u);
        EXPECT_EQ(p[16], 0x61);
        EXPECT_EQ(Bytes(p.begin() + 20, p.begin() + 24), (Bytes{0x45, 0x23, 0x38, 0x04}));
        EXPECT_EQ(Bytes(p.begin() + 30, p.end()), crosshair);
    }
    EXPECT_EQ(copyOf(trimming().x), 100);
    EXPECT_EQ(copyOf(trimming().y), 200);

    // No output group in use: nothing changes, nothing is sent.
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 1;
    sent.clear();
    EXPECT_FALSE(trans()->SeamsSetCrosshair(true, 1, 2, 3, true, 4, 5, 6));
    EXPECT_FALSE(trans()->SetOSCMStatus(true, true));
    EXPECT_FALSE(trans()->SetScreenShowInfo(2));
    EXPECT_EQ(sent.total(), 0u);
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 0;
}

// ---- Group colour ----

class GroupColour : public CardTranslations {
protected:
    void SetUp() override
    {
        CardTranslations::SetUp();
        device()->SetDynaOnOff(false);
        device()->SetDynaColorTempAdjust(false);
        // Layer 0 and a measuring colour space let the gamut command out.
        m_group->createNewLayerInfoToLayerVector(0);
        m_group->SetTestMode(0, 1);
        device()->SetFailOverRole(1);  // no cabinet-less port is reset and resent
    }
    size_t colourBatches() const { return sent.batchesOfType(FrameCompositeType_RcvCardRealTimeColor); }
    size_t colourSpaceBatches() const { return sent.batchesOfType(FrameCompositeType_RcvCardRealTimeColorSpace); }
};

TEST_F(GroupColour, GainResendsTheColourOfTheGroupsPortsOnly)
{
    const SUUID g = group(1);
    cabinet(6, 0, 0, g);
    cabinet(7, 0, 0, g);
    cabinet(8, 0);
    SOverrideGain gain;
    gain.bEnable = true;
    gain.dIntensityGain = 80;
    ASSERT_TRUE(device()->SetGroupOverrideGain(g, gain));
    EXPECT_TRUE(trans()->SetGroupOverrideGain(g.ToString(), false, 0, 0, 0, 0));
    EXPECT_EQ(colourBatches(), 2u);
    EXPECT_EQ(colourSpaceBatches(), 0u);
    EXPECT_TRUE(sent.by("setGamutConversionCoefficient").empty());
    EXPECT_FLOAT_EQ(port(6)->getRcvCardColor(0).brightGain, 0.8F);
    EXPECT_FLOAT_EQ(port(8)->getRcvCardColor(0).brightGain, 1.0F);

}

TEST_F(GroupColour, ColourResendsTheColourSpaceEveryTime)
{
    const SUUID g = group(2);
    cabinet(6, 0, 0, g);
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        sent.clear();
        EXPECT_TRUE(trans()->SetGroupOverrideColor(g.ToString(), true, 0, false, 0, 0, false, false));
        EXPECT_EQ(colourSpaceBatches(), 1u);
        EXPECT_FALSE(sent.by("setGamutConversionCoefficient").empty());
    }

    sent.clear();
    LogCapture log;
    const SUUID unknown = SUUID("0123ABCD-0000-1111-2222333344449999");
    EXPECT_TRUE(trans()->SetGroupOverrideColor(unknown.ToString(), true, 0, false, 0, 0, false, false));
    EXPECT_EQ(log.count("GetCabinetInfoByGroup id=" + unknown.ToString() + " failed"), 1u);
    EXPECT_EQ(colourBatches(), 0u);
    EXPECT_EQ(colourSpaceBatches(), 1u);
}

TEST_F(GroupColour, DeletedGroupsCardsFallBackToTheOutputGroup)
{
    const SUUID g = group(3);
    cabinet(6, 0, 0, g);
    const SUUID own = cabinet(6, 1, 0, g);
    SOverrideGain gain;
    gain.bEnable = true;
    gain.dIntensityGain = 80;
    ASSERT_TRUE(device()->SetGroupOverrideGain(g, gain));
    gain.dIntensityGain = 50;
    ASSERT_TRUE(device()->SetCabinetOverrideGain(own, gain));
    m_group->SetOGBrightGain(9000);
    trans()->SetGroupOverrideGain(g.ToString(), true, 80, 100, 100, 100);
    EXPECT_FLOAT_EQ(port(6)->getRcvCardColor(0).brightGain, 0.8F);
    EXPECT_FLOAT_EQ(port(6)->getRcvCardColor(1).brightGain, 0.8F);

    sent.clear();
    EXPECT_TRUE(trans()->DeleteGroup(g.ToString()));
    EXPECT_FLOAT_EQ(port(6)->getRcvCardColor(0).brightGain, 0.9F);
    EXPECT_FLOAT_EQ(port(6)->getRcvCardColor(1).brightGain, 0.5F);
    EXPECT_EQ(colourSpaceBatches(), 1u);
    EXPECT_EQ(colourBatches(), 1u);
}

}  // namespace
