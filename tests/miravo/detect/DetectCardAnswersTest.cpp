#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/DetectAnswers.h"
#include "storage/CMiravoAuxiliary.h"
#include "vprotocal/protobuf/DetectAnswer.pb.h"

namespace {

namespace fs = std::filesystem;

const auto& g_detectCardAnswersHome = TestHome::path();

void writeFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class DetectCardAnswers : public testing::Test {
protected:
    DetectCardAnswers() { (void)g_detectCardAnswersHome; }
    CDeviceBase& device() { return *m_helper.getDeviceBase(); }

    template <typename Message, typename Fill>
    Message build(Fill fill)
    {
        Message answer;
        fill(m_helper, answer);
        m_bytes = detectanswers::Serialize(answer);
        Message decoded;
        EXPECT_TRUE(decoded.ParseFromArray(m_bytes.data(), static_cast<int>(m_bytes.size())));
        return decoded;
    }

    CMiravoHelper m_helper;
    CMiravoAuxiliary m_paths;
    std::vector<char> m_bytes;
};

SReceiverStatus card(SOutputMask mask, int index)
{
    SReceiverStatus c;
    c.mask = mask;
    c.rcv_index = index;
    c.serial_number = std::to_string(index);
    c.cabinet_type = "CAB";
    for (int i = 0; i < 4; ++i) {
        c.voltage_infos[i] = SDVoltageInfo{0, i, true, 5.0};
    }
    return c;
}

TEST_F(DetectCardAnswers, ReceiverEdgeValues)
{
    const SOutputMask port{2, 7, 1, 9};
    SOutputPort record;
    record.mask = port;
    device().SetOutputPortInfos({record});
    device().SetNetworkPortSpeed(port, 2.5);
    SReceiverStatus later = card(port, 3);
    later.temperature = 25.5625;
    later.humidity = 45.67;
    later.work_time = 0xFFFFFFFFu;
    later.manufacture_id = 0xFFFF;
    later.origin_gamut.rx = 0.64f;
    later.upgrade_status.start_addr = 77;
    later.upgrade_status.golden_start_addr = 5;
    SDModuleInfo module;
    module.manufacture_id = static_cast<int16_t>(0xFFFF);
    module.module_id = "M1";
    later.module_infos[0] = module;
    SReceiverStatus first = card(port, 1);
    first.temperature = -3.9375;
    first.serial_number.clear();
    std::vector<SReceiverStatus> cards = {later, first};
    device().SetReceiverInfos(cards);

    auto a = build<DetectAnswer::AnswerDetectRcvInfo>(detectanswers::FillReceivers);
    ASSERT_EQ(a.receiver_infos_size(), 2);
    const auto& one = a.receiver_infos(0);
    const auto& three = a.receiver_infos(1);
    EXPECT_EQ(one.string_index(), 1);
    EXPECT_EQ(three.string_index(), 3);
    EXPECT_EQ(one.temperature(), -39);
    EXPECT_EQ(three.temperature(), 255);
    EXPECT_EQ(three.humidity(), 456);
    ASSERT_EQ(three.voltage_infos_size(), 4);
    EXPECT_EQ(three.voltage_infos(2).voltage(), 50) << "tenths of a volt";
    EXPECT_EQ(three.origin().rx(), 64000);
    EXPECT_EQ(three.work_time(), 4294967295LL);
    EXPECT_EQ(three.manufacture_id(), 0xFFFF) << "the card's 32-bit value unchanged";
    ASSERT_EQ(three.module_infos_size(), 1);
    EXPECT_EQ(three.module_infos(0).manufacturerid(), -1);
    EXPECT_EQ(three.module_infos(0).id(0), "M1");
    EXPECT_EQ(three.cabinet_type_size(), 0);
    ASSERT_EQ(one.serial_number_size(), 1);
    EXPECT_EQ(one.serial_number(0), "");
    EXPECT_EQ(three.upgrade_infos().start_addr(), 0);
    EXPECT_EQ(three.upgrade_infos().golden_start_addr(), 5);
    for (const auto& r : a.receiver_infos()) {
        EXPECT_EQ(r.from_port().slot_number(), 2);
        EXPECT_EQ(r.from_port().board_type(), 7);
        EXPECT_EQ(r.from_port().same_board_index(), 1);
        EXPECT_EQ(r.from_port().global_port_index(), 9);
        EXPECT_EQ(r.from_port().port_transmit_rate(), 25);
        EXPECT_TRUE(r.has_upgrade_infos());
        EXPECT_TRUE(r.has_after());
    }
}

TEST_F(DetectCardAnswers, ReceiversInPortOrderAndNoneGivesNothing)
{
    std::vector<SReceiverStatus> none;
    device().SetReceiverInfos(none);
    build<DetectAnswer::AnswerDetectRcvInfo>(detectanswers::FillReceivers);
    EXPECT_TRUE(m_bytes.empty());
    std::vector<SReceiverStatus> cards = {card({3, 7, 0, 2}, 0), card({1, 7, 0, 0}, 4), card({1, 7, 0, 0}, 2)};
    device().SetReceiverInfos(cards);
    auto a = build<DetectAnswer::AnswerDetectRcvInfo>(detectanswers::FillReceivers);
    ASSERT_EQ(a.receiver_infos_size(), 3);
    EXPECT_EQ(a.receiver_infos(0).from_port().slot_number(), 1);
    EXPECT_EQ(a.receiver_infos(0).string_index(), 2);
    EXPECT_EQ(a.receiver_infos(1).string_index(), 4);
    EXPECT_EQ(a.receiver_infos(2).from_port().slot_number(), 3);
}

// The receivers' answer as the dispatcher asks it: the bytes of the cards
// as they stand, again after a card or its port changed, also when the
// device model is made anew.
TEST_F(DetectCardAnswers, ReceiversAnswerFollowsTheCardsAndTheirPorts)
{
    SOutputPort output;
    output.mask = SOutputMask{1, 1, 0, 0};
    ASSERT_TRUE(device().SetOutputPortInfos({output}));
    const SOutputMask port = output.mask;
    const auto answered = [this] {
        CMiravoBase::SOutcome outcome;
        detectanswers::AnswerReceivers(m_helper, CMiravoBase::SRequest{}, outcome);
        build<DetectAnswer::AnswerDetectRcvInfo>(detectanswers::FillReceivers);
        EXPECT_EQ(outcome.data, m_bytes) << "not the cards as they stand";
        DetectAnswer::AnswerDetectRcvInfo decoded;
        EXPECT_TRUE(decoded.ParseFromArray(outcome.data.data(), static_cast<int>(outcome.data.size())));
        return decoded;
    };
    std::vector<SReceiverStatus> cards = {card(port, 0)};
    device().SetReceiverInfos(cards);
    cards[0].temperature = 20;
    device().SetReceiverInfos(cards);
    ASSERT_EQ(answered().receiver_infos(0).temperature(), 200) << "tenths";
    cards[0].temperature = 30;
    device().SetReceiverInfos(cards);
    EXPECT_EQ(answered().receiver_infos(0).temperature(), 300);
    const bool connected = device().IsPortConnected(port);
    ASSERT_TRUE(device().SetNetworkportConnected(port, !connected));
    EXPECT_EQ(answered().receiver_infos(0).from_port().is_connected(), !connected);
    ASSERT_TRUE(device().SetNetworkPortSpeed(port, device().GetNetworkPortSpeed(port) + 1.0));
    answered();
    // Another model with the same cards changed otherwise.
    CMiravoHelper other;
    std::vector<SReceiverStatus> others = {card(port, 0), card(port, 1)};
    other.getDeviceBase()->SetReceiverInfos(others);
    CMiravoBase::SOutcome outcome;
    detectanswers::AnswerReceivers(other, CMiravoBase::SRequest{}, outcome);
    DetectAnswer::AnswerDetectRcvInfo decoded;
    ASSERT_TRUE(decoded.ParseFromArray(outcome.data.data(), static_cast<int>(outcome.data.size())));
    EXPECT_EQ(decoded.receiver_infos_size(), 2);
}

// A device model made anew in the storage of the one before it (the
// allocator gives the freed storage again), its cards changed as often:
// the answer is its own cards, not the kept answer of the one before.
TEST_F(DetectCardAnswers, ReceiversAnswerOfAModelMadeAnewInTheSameStorage)
{
    SOutputPort output;
    output.mask = SOutputMask{1, 1, 0, 0};
    const auto cardsAnswered = [&output](CMiravoHelper& helper, std::vector<SReceiverStatus> cards) {
        EXPECT_TRUE(helper.getDeviceBase()->SetOutputPortInfos({output}));
        helper.getDeviceBase()->SetReceiverInfos(cards);
        CMiravoBase::SOutcome outcome;
        detectanswers::AnswerReceivers(helper, CMiravoBase::SRequest{}, outcome);
        DetectAnswer::AnswerDetectRcvInfo decoded;
        EXPECT_TRUE(decoded.ParseFromArray(outcome.data.data(), static_cast<int>(outcome.data.size())));
        return decoded.receiver_infos_size();
    };
    auto before = std::make_unique<CMiravoHelper>();
    ASSERT_EQ(cardsAnswered(*before, {card(output.mask, 0)}), 1);
    const CDeviceBase* storage = before->getDeviceBase();
    before.reset();
    std::unique_ptr<CMiravoHelper> again;
    for (int tries = 0; tries < 16 && !again; ++tries) {
        auto made = std::make_unique<CMiravoHelper>();
        if (made->getDeviceBase() == storage) {
            again = std::move(made);
        }
    }
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed storage in quarantine: no model is made
    // at a freed one's address, so there is nothing to tell apart.
    if (!again) {
        GTEST_SKIP() << "the allocator keeps freed storage from reuse";
    }
#endif
    ASSERT_NE(again, nullptr) << "the storage was not given again";
    EXPECT_EQ(cardsAnswered(*again, {card(output.mask, 0), card(output.mask, 1)}), 2) << "the old model's answer";
}

// Packs with z-orders 2, 0, 1 and a second 1, in library order A, B, C, D;
// D's archive is gone from the disk.
TEST_F(DetectCardAnswers, CabinetPacksByZOrderThenLibraryOrder)
{
    const char* ids[] = {"0000000A-0000-0000-0000000000000001", "0000000B-0000-0000-0000000000000002",
                         "0000000C-0000-0000-0000000000000003", "0000000D-0000-0000-0000000000000004",
                         "0000000E-0000-0000-0000000000000005"};
    const int zorders[] = {2, 0, 1, 1, 1};
    device().DeleteAllCabinetLibPack();
    for (int i = 0; i < 5; ++i) {
        SCabinetLibPackInfo pack;
        pack.packId = SUUID(ids[i]);
        pack.iZOrder = zorders[i];
        ASSERT_TRUE(device().AddCabinetLibPackInfo(pack));
        if (i != 3) {
            writeFile(m_paths.GetParamPacksSubPath(m_helper.GetPrcUUID(), ids[i]), std::string("pack") + char('A' + i));
        }
    }
    const std::string first = m_paths.GetRunParamTempPath(m_helper.GetPrcUUID()) + "/CabinetParamFirstPack.xml";
    writeFile(first, "");
    auto a = build<DetectAnswer::AnswerDetectCabinetPacks>(detectanswers::FillCabinetPacks);
    std::vector<std::string> order;
    for (const auto& p : a.package_infos()) {
        ASSERT_EQ(p.pack_file_info_size(), 1);
        order.push_back(p.pack_file_info(0));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"packB", "packC", "packE", "packA"}));
    EXPECT_EQ(a.cabinet_first_pack_size(), 0) << "an empty first-pack file is left out";
    writeFile(first, "<ParamList/>");
    a = build<DetectAnswer::AnswerDetectCabinetPacks>(detectanswers::FillCabinetPacks);
    ASSERT_EQ(a.cabinet_first_pack_size(), 1);
    EXPECT_EQ(a.cabinet_first_pack(0), "<ParamList/>");
    device().DeleteAllCabinetLibPack();
    fs::remove(first);
    build<DetectAnswer::AnswerDetectCabinetPacks>(detectanswers::FillCabinetPacks);
    EXPECT_TRUE(m_bytes.empty());
}

TEST_F(DetectCardAnswers, HistoryLogLinesMendedOneByOne)
{
    device().SetInitPrcLogs({});
    build<DetectAnswer::AnswerDetectHistoryLog>(detectanswers::FillHistoryLog);
    EXPECT_TRUE(m_bytes.empty());
    device().SetInitPrcLogs({"[Info] first\n", std::string("bad \xC3(\xFF line\n"), "last"});
    auto a = build<DetectAnswer::AnswerDetectHistoryLog>(detectanswers::FillHistoryLog);
    ASSERT_EQ(a.history_log_infos_size(), 3);
    EXPECT_EQ(a.history_log_infos(0), "[Info] first\n");
    EXPECT_EQ(a.history_log_infos(1), "bad \xEF\xBF\xBD(\xEF\xBF\xBD line\n");
    EXPECT_EQ(a.history_log_infos(2), "last");
}

TEST_F(DetectCardAnswers, TransceiversWithTheirLanes)
{
    STranscFirmInfo input;
    input.bSender = true;
    input.iSlotNum = 1;
    input.iBoardType = 27;
    for (int lane = 0; lane < 8; ++lane) {
        input.vecSerDes.push_back(SSerDesInfo{lane, true, 4294967295u, true, 7, 65535, 3});
    }
    STranscFirmInfo output;
    output.iSlotNum = 7;
    output.iBoardType = 6;
    for (int lane = 0; lane < 4; ++lane) {
        output.vecSerDes.push_back(SSerDesInfo{lane, false, 1, false, 2, 0, 0});
    }
    device().SetTransceiverInfo({input, output});
    auto a = build<DetectAnswer::AnswerDetectTranscInfo>(detectanswers::FillTransceivers);
    ASSERT_EQ(a.transceiver_info_size(), 2);
    EXPECT_TRUE(a.transceiver_info(0).is_sender());
    ASSERT_EQ(a.transceiver_info(0).serdes_info_size(), 8);
    EXPECT_EQ(a.transceiver_info(0).serdes_info(7).serdes_num(), 7);
    EXPECT_EQ(a.transceiver_info(0).serdes_info(0).issued_pack(), 4294967295LL);
    EXPECT_EQ(a.transceiver_info(0).serdes_info(0).errored_pack(), 65535);
    EXPECT_FALSE(a.transceiver_info(1).is_sender());
    EXPECT_EQ(a.transceiver_info(1).slot_number(), 7);
    ASSERT_EQ(a.transceiver_info(1).serdes_info_size(), 4);
    EXPECT_EQ(a.transceiver_info(1).serdes_info(3).serdes_num(), 3);
    // issued_pack 4294967295: tag 0x18 and five varint bytes, never ten.
    const std::string wire(m_bytes.begin(), m_bytes.end());
    EXPECT_NE(wire.find(std::string("\x18\xFF\xFF\xFF\xFF\x0F", 6)), std::string::npos);
    EXPECT_EQ(wire.find(std::string("\x18\xFF\xFF\xFF\xFF\xFF", 6)), std::string::npos);
    // Only is_sender, slot and board type of the key go on the wire.
    DetectAnswer::STranscFirmInfo key = a.transceiver_info(1);
    key.clear_serdes_info();
    EXPECT_EQ(key.SerializeAsString(), std::string("\x10\x07\x18\x06", 4));

    ASSERT_TRUE(m_helper.ResetTransceiverInfo(true, {}));
    a = build<DetectAnswer::AnswerDetectTranscInfo>(detectanswers::FillTransceivers);
    ASSERT_EQ(a.transceiver_info_size(), 2);
    EXPECT_EQ(a.transceiver_info(0).serdes_info_size(), 0);
    EXPECT_EQ(a.transceiver_info(1).serdes_info_size(), 0);
    EXPECT_EQ(a.transceiver_info(1).slot_number(), 7);
    device().SetTransceiverInfo({});
    build<DetectAnswer::AnswerDetectTranscInfo>(detectanswers::FillTransceivers);
    EXPECT_TRUE(m_bytes.empty());
}

// The current project through the dispatcher: never on the fast path, and
// the stored archive unchanged while the default project is not loaded.
TEST(DetectCurrentProject, QueuedOnlyAndTheStoredArchive)
{
    (void)g_detectCardAnswersHome;
    CMiravoBase* base = CMiravoBase::getInstance();
    CMiravoHelper& helper = *base->getHelper();
    helper.CheckSimulatorFolder();
    std::vector<char> pack(16, 0);
    pack[0] = 1;
    pack[1] = 6;
    pack[3] = 0x21;
    SPackData data{pack.data(), static_cast<int>(pack.size())};
    EXPECT_TRUE(base->preBufferReceived(&data, nullptr).empty());

    const std::string project = helper.GetCurrentProjectID();
    CMiravoAuxiliary paths;
    const std::string archive = paths.GetProjectDirPath(helper.GetPrcUUID(), project, false);
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    if (helper.IsProjectLoaded()) {
        GTEST_SKIP() << "the default project loaded: the archive is saved anew, not read as stored";
    }
    ASSERT_NE(project, SUUID().ToString());
    writeFile(archive, bytes);
    std::vector<FrameWrapperPtr> answers = base->bufferReceived({&data}, nullptr);
    ASSERT_EQ(answers.size(), 3u) << "70000 bytes span three answer frames";
    std::string joined;
    for (const auto& frame : answers) {
        joined.append(reinterpret_cast<const char*>(frame->data) + 18, static_cast<size_t>(frame->bufferSize) - 19);
    }
    DetectAnswer::AnswerDetectProject decoded;
    ASSERT_TRUE(decoded.ParseFromString(joined));
    ASSERT_EQ(decoded.project_file_info_size(), 1);
    EXPECT_EQ(decoded.project_file_info(0), bytes);

    helper.getDeviceBase()->SetCurrentProjectID(SUUID());
    answers = base->bufferReceived({&data}, nullptr);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(answers[0]->data) + 18, 20), std::string(20, '\0'));
    helper.getDeviceBase()->SetCurrentProjectID(SUUID(project));
}

}  // namespace
