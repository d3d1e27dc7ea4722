/*
 * Sends receiver-card requests of main frames 6 and 7 through the dispatcher and checks what they
 * leave behind. The fixture puts six cards and three cabinets into the shared device; small
 * builders encode the messages, and send dispatches them and unpacks the synchronous answer.
 * Effects are then read from the card records, from the queue of notifications to the host, or
 * from the recorded hardware commands. Reading the queue empties it, so each check sees only what
 * came since the last read. Two further tests cover the translator's parameter save and the
 * conversion of seam messages into records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/CurrentInstance.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/FrameRecorder.h"
#include "frames/output/TunnelChassis.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CardCommands.h"
#include "miravo/RcvCardHandlers.h"
#include "miravo/SyncAnswer.h"
#include "miravo/detect/DetectModel.h"
#include "miravo/miravoToHost.h"
#include "vprotocal/protobuf/ReceiverOperate.GeneralSet.pb.h"
#include "vprotocal/protobuf/ReceiverOperate.OSCM.pb.h"
#include "vprotocal/protobuf/ReceiverOperate.OSD.pb.h"
#include "vprotocal/ProtocDecode.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace rcv_card_requests_test {

namespace {

namespace gs = ReceiverOperate::GeneralSet;
namespace osd = ReceiverOperate::OSD;
namespace sc = ReceiverOperate::OSCM;
using syncanswer::encoded;

// Returned by send when the dispatcher yields no frame. It differs from 0 and 1, the op_result
// values the tests expect.
constexpr int kNoAnswer = -1;
// The notification that opens and closes a reload, listing the cards concerned.
constexpr uint32_t kReceiverChange = 0x010506;
// The notification for one step of a running task; reload and save each queue 101 of them.
constexpr uint32_t kTaskProgress = 0x010a01;
// The last field is the port number that place() also gives a cabinet, which is how cabinet and
// card come together.
const SOutputMask kPort3{0, 0, 0, 3};
const SOutputMask kPort4{0, 0, 0, 4};
// Port 3 carries cabinets A (chain position 0) and B (1); C sits on port 4
// without a card; D is not placed at all.
const char* const kCabinetA = "0123ABCD-0000-1111-2222333344440001";
const char* const kCabinetB = "0123ABCD-0000-1111-2222333344440002";
const char* const kCabinetC = "0123ABCD-0000-1111-2222333344440003";
// Well formed but never given to place(), so looking it up fails for want of a cabinet and not
// because of its format.
const char* const kCabinetD = "0123ABCD-0000-1111-2222333344440004";

// The helper and device belong to the CMiravoBase instance and outlive each test, while the queue,
// recorder and chassis are made anew. SetUp therefore sets the starting values explicitly, and
// TearDown takes out the cabinets, cards and queue pointer it put in.
class RcvCardRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        helper = CMiravoBase::getInstance()->getHelper();
        ASSERT_NE(helper, nullptr);
        device = helper->getDeviceBase();
        detectmodel::fillDefaults(*device);
        // The reversed-chain test sets another role and TearDown does not put it back, so this
        // line is what gives the next test the normal order.
        device->SetFailOverRole(0);
        std::vector<SReceiverStatus> cards;
        // Positions 0 to 4 get serial numbers "16" to "20", so a notification naming "17" means
        // position 1. The counters start above zero so that clearing them is visible.
        for (int i = 0; i < 5; ++i) {
            SReceiverStatus card;
            card.mask = kPort3;
            card.rcv_index = i;
            card.serial_number = std::to_string(16 + i);
            card.frame_sum = 1000000;
            card.error_frame_count = 7;
            cards.push_back(card);
        }
        // Its index stays at the default, and the tests read it as card 0 of port 4. It shows
        // whether a request aimed at port 3 reaches beyond that port.
        SReceiverStatus other;
        other.mask = kPort4;
        other.serial_number = "99";
        other.frame_sum = 1000000;
        cards.push_back(other);
        device->AddReceiverInfos(cards);
        place(kCabinetA, 3, 0);
        place(kCabinetB, 3, 1);
        // Port 4's only card sits at position 0; C's position 5 has none.
        place(kCabinetC, 4, 5);
        // The helper receives a plain pointer to a fixture member, which TearDown must withdraw
        // before the member is destroyed.
        helper->SetPushThread(&push);
        push.SetExit();  // never started: taking the queue does not wait
        // Throws away whatever is already queued, so the first pushed() of a test holds only its
        // own notifications.
        push.getPushFrames();
        // Read before it is overwritten, so that TearDown can restore the instance's earlier
        // setting.
        rearOnly = device->GetOnlyRearIndicator();
        device->SetOnlyRearIndicator(false);
        // Comes last, so hardware commands caused by the preparation do not enter the counts of
        // beacons() or by().
        sent.clear();
    }
    void TearDown() override
    {
        // Must happen while push still exists; the helper would otherwise keep a pointer to a
        // destroyed queue.
        helper->SetPushThread(nullptr);
        device->SetOnlyRearIndicator(rearOnly);
        device->DeleteCabinet(SUUID(kCabinetA));
        device->DeleteCabinet(SUUID(kCabinetB));
        device->DeleteCabinet(SUUID(kCabinetC));
        device->ClearReceiverInfos();
    }

    // Puts a cabinet at a position of a port's chain. No card is created, so a cabinet can point
    // at a position without one, as C does.
    void place(const char* id, int port, int position)
    {
        SCabinetInfo cabinet;
        cabinet.id = SUUID(id);
        cabinet.iPortIndex = port;
        cabinet.iStringIndex = position;
        device->AddNewCabinet(cabinet);
    }

    SReceiverStatus card(SOutputMask port, int index)
    {
        SReceiverStatus status;
        // A non-fatal check, because a fatal one cannot be used in a function that returns a
        // value. For a missing card the test fails and the caller gets a default record.
        EXPECT_TRUE(device->GetReceiverInfo(port, index, status));
        return status;
    }

    // Returns the raw frames. Tests use it directly when the answer's body is not a CSyncResponse.
    std::vector<FrameWrapperPtr> request(uint8_t main, uint8_t sub, uint8_t grand, const std::string& payload)
    {
        return syncanswer::dispatch(main, sub, grand, 0x31, payload);
    }

    // The op_result of the one sync answer, or kNoAnswer.
    int send(uint8_t main, uint8_t sub, uint8_t grand, const std::string& payload = "")
    {
        const std::vector<FrameWrapperPtr> answers = request(main, sub, grand, payload);
        if (answers.empty()) {
            return kNoAnswer;
        }
        EXPECT_EQ(answers.size(), 1u);
        ResponseFrame::CSyncResponse sync;
        const FrameWrapperPtr& frame = answers.front();
        // The message starts at byte 18 and one more byte follows it, hence 19 bytes less than the
        // frame. A frame of 39 bytes carries 20 bytes, at offsets 18 to 37.
        EXPECT_TRUE(sync.ParseFromArray(frame->data + 18, static_cast<int>(frame->bufferSize) - 19));
        EXPECT_EQ(sync.original_op_mainframe(), main);
        EXPECT_EQ(sync.original_op_subframe(), sub);
        // The answer carries the grand frame as a signed byte, so 200 comes back as -56 and values
        // up to 127 are unchanged.
        EXPECT_EQ(sync.original_op_grandframe(), static_cast<signed char>(grand));
        return sync.op_result();
    }

    // Takes the frames out of the queue: a second call straight afterwards finds nothing, and a
    // test that skips it leaves its frames to the next check.
    std::vector<SPushToHostFrame> pushed() { return push.getPushFrames(); }

    // The beacon commands queued, "slot/board type/port/card/on".
    std::vector<std::string> beacons() const { return cardcommands::switches(sent.sent(), cardcommands::kBeaconFunction); }
    // The same for a card of a flat port, addressed as the hardware model has it.
    static std::string beaconAt(uint16_t flat, int card, int on)
    {
        // The flat port number is translated to the hardware index first; board and port are then
        // looked up with that index.
        const auto d = static_cast<uint8_t>(TransFlatPortIdx(flat));
        const auto board = CTunnelChassis::model()->getOutputBoardSimulator(d, 1);
        const auto net = CTunnelChassis::model()->getOutputPortSimulator(d, 1);
        EXPECT_NE(board, nullptr);
        EXPECT_NE(net, nullptr);
        // The checks above record the failure without stopping, so this return prevents the null
        // access. The empty string then matches no command.
        if (board == nullptr || net == nullptr) {
            return {};
        }
        // Same field order as the strings from beacons(), using the numbers the model gives to the
        // FPGA, so the test does not have to hard-code a slot or port.
        return std::to_string(board->GetSlotToFPGA()) + "/" + std::to_string(board->GetBoardType()) + "/" +
               std::to_string(net->GetPortIdxToFPGA()) + "/" + std::to_string(card) + "/" + std::to_string(on);
    }

    // Declared first, so it is destroyed after the recorder and the queue.
    CTunnelChassis chassis;
    FrameRecorder sent;
    bool rearOnly = false;
    CActivePushToHostThread push;
    CMiravoHelper* helper = nullptr;
    CDeviceBase* device = nullptr;
};

// An empty id list is a valid message, and the request then succeeds without a card to switch.
std::string beacon(const std::vector<std::string>& ids, bool on)
{
    return encoded<gs::CSetBeaconEnable>([&](auto& m) {
        for (const auto& id : ids) {
            m.add_cabinet_id(id);
        }
        m.set_is_enable(on);
    });
}

std::string cabinetPattern(const std::string& id, int item)
{
    return encoded<gs::CSetRcvTestPattern>([&](auto& m) {
        m.set_cabinet_id(id);
        m.set_select_item(item);
    });
}

// Takes a list of pairs and not a map, so a port may appear twice or without positions, just as
// the repeated field allows.
std::string reload(const std::vector<std::pair<int, std::vector<int>>>& ports)
{
    return encoded<gs::CReloadCabinet>([&](auto& m) {
        for (const auto& [port, indexes] : ports) {
            // The message owns the entry, and the pointer is used only to fill it before the next
            // one is added.
            auto* entry = m.add_port_rcvs();
            entry->set_port_index(port);
            for (int i : indexes) {
                entry->add_rcv_indexs(i);
            }
        }
    });
}

TEST_F(RcvCardRequests, BeaconSwitchesTheFoundCardsAndFailsForAnUnknownCabinet)
{
    // One unknown id makes the answer 0, but the known cabinet is switched all the same. A failure
    // answer therefore does not mean that nothing happened.
    EXPECT_EQ(send(6, 1, 1, beacon({kCabinetA, kCabinetD}, true)), 0);
    EXPECT_TRUE(card(kPort3, 0).beacon);
    EXPECT_FALSE(card(kPort3, 1).beacon);
    // A's card alone; D has none.
    EXPECT_EQ(beacons(), (std::vector<std::string>{beaconAt(3, 0, 1)}));

    EXPECT_EQ(send(6, 1, 1, beacon({}, true)), 1);
    EXPECT_EQ(send(6, 1, 1, beacon({kCabinetA, kCabinetB}, true)), 1);
    EXPECT_TRUE(card(kPort3, 1).beacon);
    // Switching off everywhere goes to every card, one command per board
    // type; the records stay.
    sent.clear();
    // The payload is not a usable message and the answer is still 1, so this request does not
    // depend on its content.
    EXPECT_EQ(send(6, 1, 2, "garbage"), 1);
    EXPECT_EQ(beacons(), (std::vector<std::string>{"65535/131/65535/65535/0", "65535/130/65535/65535/0"}));
    EXPECT_TRUE(card(kPort3, 0).beacon);
}

TEST_F(RcvCardRequests, BeaconOfMoreIdsThanOneCommandCarriesSwitchesNothing)
{
    // One id over the limit, and each names a placed cabinet with a card. The refusal can then
    // come only from the number of ids.
    std::vector<std::string> ids(CMiravoTrans::kMaxBeaconIds + 1, kCabinetB);
    ids.front() = kCabinetA;
    EXPECT_EQ(send(6, 1, 1, beacon(ids, true)), 0);
    // The count is judged before the first switch; otherwise A, at the front of the list, would be
    // on.
    EXPECT_FALSE(card(kPort3, 0).beacon);
    EXPECT_FALSE(card(kPort3, 1).beacon);
    EXPECT_TRUE(beacons().empty());
}

TEST_F(RcvCardRequests, PerCabinetSettingsFindTheCabinetsCard)
{
    EXPECT_EQ(send(6, 1, 5, cabinetPattern(kCabinetB, 3)), 1);
    EXPECT_EQ(card(kPort3, 1).test_module_type, 3);
    EXPECT_FLOAT_EQ(card(kPort3, 1).test_value, 60.0f);
    EXPECT_EQ(card(kPort3, 0).test_module_type, 0);
    // Three ways to find no card: C is placed but its position has none, D has a valid id and no
    // cabinet, and the last is not an id. Four requests must answer 0 for each of them.
    for (const char* id : {kCabinetC, kCabinetD, "not an id"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(send(6, 1, 5, cabinetPattern(id, 3)), 0);
        EXPECT_EQ(send(6, 1, 6, encoded<gs::CSetRcvCalibration>([&](auto& m) { m.set_cabinet_id(id); })), 0);
        EXPECT_EQ(send(6, 2, 1, encoded<osd::CSetOSDEnable>([&](auto& m) { m.set_cabinet_id(id); })), 0);
        EXPECT_EQ(send(6, 2, 3, encoded<osd::CSetOSDBigFontEnable>([&](auto& m) { m.set_cabinet_id(id); })), 0);
    }
    // C shares port 4 with this card, so a lookup that fell back to the port's existing card would
    // show here.
    EXPECT_EQ(card(kPort4, 0).test_module_type, 0);

    // The calibration type is stored as sent and reaches the card's switch
    // cut to 8 bits (4: chroma and module).
    LogCapture log;
    EXPECT_EQ(send(6, 1, 6, encoded<gs::CSetRcvCalibration>([](auto& m) {
                  m.set_cabinet_id(kCabinetA);
                  m.set_cali_type(260);
              })),
              1);
    // The record keeps 260, while the switch sees 260 - 256 = 4. Narrowing the stored field would
    // break this line without touching the log checks.
    EXPECT_EQ(card(kPort3, 0).calibration_type, 260);
    EXPECT_EQ(log.count("rceiverStatus.sPortMask.globalPortIndex = 3,rceiverStatus.index = 0"), 1u);
    EXPECT_EQ(log.count("bEnable = true,bChroma = true,bModule = true"), 1u);

    // Flags set to the value they hold still answer 1.
    for (bool on : {false, false, true}) {
        // Sends off twice and then on, so repeats are covered, and the last round leaves both
        // flags set for the checks after the loop.
        EXPECT_EQ(send(6, 2, 1, encoded<osd::CSetOSDEnable>([&](auto& m) {
                      m.set_cabinet_id(kCabinetA);
                      m.set_is_enable(on);
                  })),
                  1);
        EXPECT_EQ(send(6, 2, 3, encoded<osd::CSetOSDBigFontEnable>([&](auto& m) {
                      m.set_cabinet_id(kCabinetA);
                      m.set_is_enable(on);
                  })),
                  1);
    }
    EXPECT_TRUE(card(kPort3, 0).osd_enable);
    EXPECT_TRUE(card(kPort3, 0).osd_large_font);
}

TEST_F(RcvCardRequests, ReversedChainRoleReversesTheCabinetsPosition)
{
    // The reversal counts the cabinets on the port, not its cards. With A and B placed, position 1
    // becomes 2 - 1 - 1 = 0; counting the five cards would give 3.
    device->SetFailOverRole(2);
    EXPECT_EQ(send(6, 1, 5, cabinetPattern(kCabinetB, 4)), 1);
    EXPECT_EQ(card(kPort3, 0).test_module_type, 4);
    EXPECT_EQ(card(kPort3, 1).test_module_type, 0);
}

TEST_F(RcvCardRequests, RowsWithoutEffectAndUnknownFrames)
{
    struct SCase {
        uint8_t main, sub, grand;
        int answer;
    };
    // Three groups: 1 for known requests, 0 for numbers outside the known sub or grand frames, and
    // kNoAnswer for known requests that send no synchronous answer.
    for (const SCase& c : std::vector<SCase>{{6, 1, 3, 1}, {6, 2, 2, 1}, {6, 2, 4, 1}, {6, 1, 0, 0}, {6, 1, 8, 0},
                                             {6, 2, 0, 0}, {6, 2, 6, 0}, {6, 3, 1, 0}, {6, 0, 1, 0},
                                             {7, 4, 4, 1}, {7, 4, 5, 1}, {7, 5, 2, 1}, {7, 4, 0, 0}, {7, 4, 9, 0},
                                             {7, 5, 3, 0}, {7, 6, 1, 0}, {7, 0, 1, 0},
                                             {7, 4, 2, kNoAnswer}, {7, 4, 3, kNoAnswer}, {7, 4, 6, kNoAnswer},
                                             {7, 4, 7, kNoAnswer}, {7, 4, 8, kNoAnswer}, {7, 5, 1, kNoAnswer}}) {
        SCOPED_TRACE(testing::Message() << int(c.main) << "," << int(c.sub) << "," << int(c.grand));
        // The same message goes to every row, whatever type the request really takes, so the
        // expected answers must not depend on matching content.
        EXPECT_EQ(send(c.main, c.sub, c.grand, encoded<osd::CSetOSDShowType>([](auto& m) {
                      m.set_cabinet_id(kCabinetA);
                      m.set_show_type(2);
                  })),
                  c.answer);
    }
    EXPECT_TRUE(pushed().empty());
    // The crosshair request sends the output FPGA's trimming command.
    EXPECT_EQ(sent.by("setTrimming").size(), 1u);
}

TEST_F(RcvCardRequests, ClearCableErrorClearsOnePortOrEveryPort)
{
    EXPECT_EQ(send(6, 2, 5, encoded<osd::CClearCableError>([](auto& m) { m.set_port_index(3); })), 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(card(kPort3, i).frame_sum, 0);
        EXPECT_EQ(card(kPort3, i).error_frame_count, 0);
    }
    // Still at its starting value: a port that exists limits the clearing to its own cards.
    EXPECT_EQ(card(kPort4, 0).frame_sum, 1000000);
    // An index naming no port clears every card.
    EXPECT_EQ(send(6, 2, 5, encoded<osd::CClearCableError>([](auto& m) { m.set_port_index(77); })), 1);
    EXPECT_EQ(card(kPort4, 0).frame_sum, 0);
}

// The receiver-change notification's cards: serial numbers and upgrade status.
std::vector<std::pair<std::string, int>> changedCards(const SPushToHostFrame& frame)
{
    EXPECT_EQ(frame.id, kReceiverChange);
    ResponseFrame::CReceiverChange message;
    // An empty message travels as one zero byte.
    if (frame.data == std::vector<uint8_t>{0}) {
        return {};
    }
    EXPECT_TRUE(message.ParseFromArray(frame.data.data(), static_cast<int>(frame.data.size())));
    std::vector<std::pair<std::string, int>> cards;
    for (const auto& c : message.changed_rcv_infos()) {
        // The serial number is a repeated field and a default record has none, so the size is
        // tested before element 0 is read. Such a card appears as an empty string.
        cards.emplace_back(c.serial_number_size() > 0 ? c.serial_number(0) : std::string(), c.upgrade_infos().cur_status());
    }
    return cards;
}

// Task type, status and progress of 101 progress notifications.
void expectProgress(const std::vector<SPushToHostFrame>& frames, size_t first, int taskType)
{
    // Fatal, because the loop indexes up to first + 100. For a queue of 103 frames starting at 1,
    // that is frame 101.
    ASSERT_GE(frames.size(), first + 101);
    for (int i = 0; i <= 100; ++i) {
        const SPushToHostFrame& f = frames[first + static_cast<size_t>(i)];
        ASSERT_EQ(f.id, kTaskProgress);
        ResponseFrame::CTaskProgress p;
        ASSERT_TRUE(p.ParseFromArray(f.data.data(), static_cast<int>(f.data.size())));
        EXPECT_EQ(p.task_type(), taskType);
        // The status changes to 1 only with the last step, progress 100; the hundred steps before
        // it report 0.
        EXPECT_EQ(p.cur_status(), i == 100 ? 1 : 0);
        EXPECT_EQ(p.cur_progress(), i);
    }
}

TEST_F(RcvCardRequests, ReloadReportsTheCardsAroundItsProgress)
{
    // Port 3 comes twice and port 9 without positions. The list must then hold three cards:
    // positions 0 and 1, and position 40, which has no card.
    EXPECT_EQ(send(6, 1, 4, reload({{3, {0, 1}}, {9, {}}, {3, {40}}})), 1);
    const std::vector<SPushToHostFrame> frames = pushed();
    // One card list, 101 progress steps for 0 to 100, and one closing card list.
    ASSERT_EQ(frames.size(), 103u);
    // A card the model lacks is listed with a default record.
    EXPECT_EQ(changedCards(frames[0]), (std::vector<std::pair<std::string, int>>{{"16", 2}, {"17", 2}, {"", 2}}));
    expectProgress(frames, 1, 4);
    // The same cards in the same order as in the opening list, with the upgrade status moved from
    // 2 to 3.
    EXPECT_EQ(changedCards(frames[102]), (std::vector<std::pair<std::string, int>>{{"16", 3}, {"17", 3}, {"", 3}}));
    // The model's own records are not changed.
    EXPECT_EQ(card(kPort3, 0).upgrade_status.cur_status, 0);

    // An empty payload is a reload without ports. It still runs through the full sequence, only
    // with an empty card list.
    EXPECT_EQ(send(6, 1, 4, ""), 1);
    const std::vector<SPushToHostFrame> empty = pushed();
    ASSERT_EQ(empty.size(), 103u);
    EXPECT_TRUE(changedCards(empty[0]).empty());
}

TEST_F(RcvCardRequests, ReloadOfMorePositionsThanAWallHoldsIsRefused)
{
    // Every entry is position 0, so the limit counts the positions listed and not distinct cards.
    // Two halves reach the limit exactly only if it is even; with an odd limit the refusal below
    // would not occur.
    const std::vector<int> half(CMiravoHelper::kMaxReloadCards / 2, 0);
    EXPECT_EQ(send(6, 1, 4, reload({{3, half}, {4, half}})), 1);
    EXPECT_EQ(pushed().size(), 103u);
    std::vector<int> more = half;
    more.push_back(1);
    EXPECT_EQ(send(6, 1, 4, reload({{3, half}, {4, more}})), 0);
    // A refused reload queues nothing, not even the opening card list.
    EXPECT_TRUE(pushed().empty());
}

TEST_F(RcvCardRequests, SaveReportsProgressWhateverTheIds)
{
    // An empty message and an id that names no cabinet must behave alike: 101 steps of task type
    // 2, without the card lists that a reload adds.
    for (const std::string& payload :
         {std::string(), encoded<gs::CSaveCabinetParam>([](auto& m) { m.add_cabinet_ids("x"); })}) {
        EXPECT_EQ(send(6, 1, 7, payload), 1);
        const std::vector<SPushToHostFrame> frames = pushed();
        EXPECT_EQ(frames.size(), 101u);
        expectProgress(frames, 0, 2);
    }
}

TEST_F(RcvCardRequests, SeamCorrectionModes)
{
    // Sub frames 1 to 3 take any grand frame and echo it.
    EXPECT_EQ(send(7, 1, 9, encoded<sc::CSetOSCMStatus>([](auto& m) { m.set_is_enter(true); })), 1);
    EXPECT_TRUE(device->IsEnterOSCM());
    // An empty payload parses with is_enter at its default of false, so it leaves the mode that
    // the request before it entered.
    EXPECT_EQ(send(7, 1, 0, ""), 1);
    EXPECT_FALSE(device->IsEnterOSCM());

    EXPECT_EQ(send(7, 2, 0, encoded<sc::CSetGlobalCalibration>([](auto& m) { m.set_calibration_type(3); })), 1);
    EXPECT_EQ(device->GetGlobalCalibration(), 3);
    for (int i = 0; i < 5; ++i) {
        // The global type is also written into each card's record, on both ports, and replaces
        // what a per-cabinet request may have stored.
        EXPECT_EQ(card(kPort3, i).calibration_type, 3);
    }
    EXPECT_EQ(card(kPort4, 0).calibration_type, 3);

    EXPECT_EQ(send(7, 3, 200, encoded<sc::CSetScreenShowInfo>([](auto& m) { m.set_show_info(2); })), 1);
    EXPECT_EQ(device->GetScreenShowMode(), 2);
}

TEST_F(RcvCardRequests, TargetReadbackAnswersTwentyZeroBytes)
{
    const std::vector<FrameWrapperPtr> answers = request(7, 4, 1, "");
    ASSERT_EQ(answers.size(), 1u);
    // The 20 bytes of content plus 18 before and one after them. send() would try to parse this
    // body as a message, so the raw frame is examined.
    ASSERT_EQ(answers.front()->bufferSize, 39u);
    EXPECT_EQ(std::vector<char>(answers.front()->data + 18, answers.front()->data + 38), std::vector<char>(20, 0));
    // Bytes 9 to 11 of the frame repeat the main, sub and grand frame of the request.
    EXPECT_EQ(static_cast<uint8_t>(answers.front()->data[9]), 7);
    EXPECT_EQ(static_cast<uint8_t>(answers.front()->data[10]), 4);
    EXPECT_EQ(static_cast<uint8_t>(answers.front()->data[11]), 1);
}

TEST_F(RcvCardRequests, TranslatorSaveReportsItsStartThenSavesOnAThreadOfItsOwn)
{
    CMiravoTrans* trans = helper->GetMiravoTrans();
    // The translator reports to the published queue and not to the fixture's push, so this test
    // reads its frames from here.
    CActivePushToHostThread queue;
    queue.SetExit();
    currentinstance::publish(&queue);
    int started = 0;
    bool failStart = false;
    std::vector<std::function<void()>> bodies;
    // The starter captures locals by reference, so it must be replaced before the test ends.
    trans->setThreadStarter([&](std::function<void()> body) {
        ++started;
        if (failStart) {
            // std::system_error is what std::thread itself throws when no thread can be created.
            // SaveRcvParam has to turn it into false and a log line.
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        // The body is kept and never run, so the frames counted below come from the calling thread
        // alone.
        bodies.push_back(std::move(body));
        return std::thread();
    });
    LogCapture log;
    EXPECT_FALSE(trans->SaveRcvParam({}));
    EXPECT_TRUE(trans->SaveRcvParam({kCabinetA}));
    failStart = true;
    EXPECT_FALSE(trans->SaveRcvParam({kCabinetA}));
    EXPECT_EQ(log.count("SaveRcvParam: the save thread did not start"), 1u);
    trans->setThreadStarter([](std::function<void()> body) { return std::thread(std::move(body)); });
    // The queue is a local variable, so its pointer has to be withdrawn before the test returns.
    currentinstance::withdraw(&queue);

    // Three calls but two starts: the empty id list is turned away before the starter is reached.
    EXPECT_EQ(started, 2);
    EXPECT_EQ(bodies.size(), 1u);
    const std::vector<SPushToHostFrame> frames = queue.getPushFrames();
    // One frame for each call, including the one without ids and the one whose thread failed. The
    // start is therefore reported before either problem is noticed.
    ASSERT_EQ(frames.size(), 3u);
    for (const SPushToHostFrame& f : frames) {
        EXPECT_EQ(f.id, kTaskProgress);
        const auto [text, status] = vprotocal_test::decode("ResponseFrame.CTaskProgress", "ResponseFrame.proto",
                                                           std::string(f.data.begin(), f.data.end()), TestHome::path());
        EXPECT_EQ(status, 0) << text;
        // Status and progress are zero at the start and do not show up in the decoded text, which
        // leaves the task type alone.
        EXPECT_EQ(text, "task_type: 2\n");
    }
}

// Needs no fixture, since the two conversions work only on the message passed in.
TEST(SeamRecords, MultiSeamRecordsKeepEveryEntryInOrder)
{
    sc::CMultiSeamDeltaData deltas;
    deltas.set_delay_time(9);
    for (int c = 0; c < 2; ++c) {
        auto* d = deltas.add_delta_datas();
        d->set_rcv_in_port(3);
        d->set_rcv_index(c);
        d->set_vertical(c == 1);
        d->set_delay_time(5 + c);
        for (int p = 0; p < 3; ++p) {
            auto* point = d->add_data();
            point->set_type(p);
            // Every point gets a different value, 10 * c + p, so a swapped seam or point is
            // noticed. The last point of the second seam is 12.
            point->set_delta(10 * c + p);
        }
    }
    const SRKMultiSeamData seams = oscm::MultiSeamDeltaRecord(deltas);
    EXPECT_EQ(seams.iDelayTime, 9);
    ASSERT_EQ(seams.vecSeams.size(), 2u);
    for (int c = 0; c < 2; ++c) {
        const SRKSeamData& s = seams.vecSeams[static_cast<size_t>(c)];
        EXPECT_EQ(s.iRcvIndex, c);
        EXPECT_EQ(s.bVertical, c == 1);
        // Each seam keeps its own delay, 5 or 6, apart from the overall 9 checked above.
        EXPECT_EQ(s.iDelayTime, 5 + c);
        ASSERT_EQ(s.vecPoints.size(), 3u);
        EXPECT_EQ(s.vecPoints[2].iType, 2);
        EXPECT_EQ(s.vecPoints[2].iDelta, 10 * c + 2);
    }

    sc::CMultiSeamRealData reals;
    auto* r = reals.add_seam_datas();
    // Values outside a byte are cut to their low 8 bits: 300 - 256 = 44, and -1 becomes 255.
    for (int v : {300, -1, 7}) {
        r->add_data()->set_value(v);
    }
    const SRKMultiSeamRealData values = oscm::MultiSeamRealRecord(reals);
    ASSERT_EQ(values.vecSeams.size(), 1u);
    const std::vector<char>& bytes = values.vecSeams[0].vecValues;
    ASSERT_EQ(bytes.size(), 3u);
    // Plain char may be signed, in which case the second byte would read as -1, so the bytes are
    // cast before comparing.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 44);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 255);
    EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 7);
}

}  // namespace

}  // namespace rcv_card_requests_test
