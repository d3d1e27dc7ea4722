// Worked wire examples: exact bytes of serialised messages, and parsing
// them back.
#include "vprotocal/protobuf/CabinetParamManage.pb.h"
#include "vprotocal/protobuf/Detect.pb.h"
#include "vprotocal/protobuf/DetectAnswer.pb.h"
#include "vprotocal/protobuf/PrcStatuSet.pb.h"
#include "vprotocal/protobuf/ProjectOperate.C3DLUT.pb.h"
#include "vprotocal/protobuf/ProjectOperate.GlobalColor.pb.h"
#include "vprotocal/protobuf/ProjectOperate.PresetsParam.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"
#include "vprotocal/WireTestUtil.h"

#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using google::protobuf::Message;
using google::protobuf::util::MessageDifferencer;
using vprotocal_test::Builder;
using vprotocal_test::fromHex;
using vprotocal_test::make;
using vprotocal_test::serialize;
using vprotocal_test::toHex;

// Every byte gets a leading space, so the result can follow other hex text directly, and n of 0 or
// less gives an empty string. In the AnswerDetectProject case the 300 payload bytes follow the
// length AC 02: the low seven bits of AC are 44, and 2 * 128 adds 256, which makes 300.
std::string repeatHex(const std::string& byte, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " " + byte;
  return s;
}

// One expected encoding. build makes a fresh message on each call, and what only labels failures.
// Spacing and letter case in hex are free, since the test normalises it before comparing.
struct WireCase {
  const char* what;
  Builder build;
  std::string hex;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. When adding a case, work out each tag as field number * 8 + wire type (0 for a
// varint, 2 for length-delimited), itself written as a varint. Scalars left at their default write
// no bytes, while a submessage that was touched does, even when it is empty.
const std::vector<WireCase>& wireCases() {
  static const std::vector<WireCase> cases = {
      // Detection answers.
      {"SInputSignal off an ST 2110 board: st2110_status with two empty SFP records",
       make<DetectAnswer::SInputSignal>([](auto& m) {
         // Calling a mutable_ accessor is enough to mark a submessage as present, so both records
         // appear with length 0 (22 00 and 2A 00). The outer tag takes two bytes: 92 02 is 18 + 2
         // * 128 = 274, which is field 34 with wire type 2.
         m.mutable_st2110_status()->mutable_sfp1_info();
         m.mutable_st2110_status()->mutable_sfp2_info();
       }),
       "92 02 04 22 00 2A 00"},
      {"SPortInfo without backup: the empty backup record with index -1 is still written",
       make<DetectAnswer::SPortInfo>([](auto& m) {
         m.set_port_transmit_rate(25);
         // A negative int32 is sign-extended to 64 bits and takes ten varint bytes. With its tag
         // 20 that makes 11, the length 0B after 4A.
         m.mutable_fixed_backup_port()->set_global_port_index(-1);
       }),
       "38 19 4A 0B 20 FF FF FF FF FF FF FF FF FF 01"},
      {"SNetworkParam with DHCP off and all addresses 0: an embedded message of length 0",
       make<DetectAnswer::AnswerDetectStatusInfo>([](auto& m) { m.mutable_network_param(); }),
       "2A 00"},
      {"AnswerDetectProject: 0x0A, the length as a varint, then the archive bytes",
       make<DetectAnswer::AnswerDetectProject>(
           [](auto& m) { m.add_project_file_info(std::string(300, '\x5A')); }),
       "0A AC 02" + repeatHex("5A", 300)},
      {"SSerDesInfo: a lane counter of 4294967295 is five varint bytes, never negative",
       make<DetectAnswer::SSerDesInfo>([](auto& m) { m.set_issued_pack(4294967295LL); }),
       "18 FF FF FF FF 0F"},
      {"SModuleInfo: a 16-bit id of 0xFFFF widened with its sign",
       make<DetectAnswer::SModuleInfo>([](auto& m) { m.set_manufacturerid(-1); }),
       "60 FF FF FF FF FF FF FF FF FF 01"},

      // Processor settings.
      {"CPrcNetwork 192.168.1.10/255.255.255.0: negative ten-byte varints",
       make<PrcStatuSet::CPrcNetwork>([](auto& m) {
         // The top bit of 0xC0A8010A is set, so the cast gives a negative number and the varint
         // grows to ten bytes. An address with a first octet below 128, as in the next case, stays
         // short.
         m.set_static_ip(static_cast<int32_t>(0xC0A8010Au));
         // -256 has the bit pattern 0xFFFFFF00, which is 255.255.255.0. Its low seven bits are 0
         // and give 80, the next seven give FE, and the rest is sign extension.
         m.set_subnet_mask(-256);
       }),
       "10 8A 82 A0 85 FC FF FF FF FF 01 18 80 FE FF FF FF FF FF FF FF 01"},
      {"CPrcNetwork 10.0.0.1 is positive and fits in four bytes",
       make<PrcStatuSet::CPrcNetwork>([](auto& m) { m.set_static_ip(0x0A000001); }),
       "10 81 80 80 50"},
      {"CAskForUpgradePackAns without programs is empty",
       make<PrcStatuSet::CAskForUpgradePackAns>([](auto&) {}), ""},

      // Cabinet parameter packs: the field tags.
      {"CImportCabinetParamPack: package_id 0x0A, file_datas 0x12",
       make<CabinetParamManage::CImportCabinetParamPack>([](auto& m) {
         m.set_package_id("P");
         m.add_file_datas("ab");
       }),
       "0A 01 50 12 02 61 62"},
      {"CExportCabinetParamPackData: file_datas 0x0A",
       make<CabinetParamManage::CExportCabinetParamPackData>(
           [](auto& m) { m.add_file_datas("ab"); }),
       "0A 02 61 62"},
      {"CSetCabinetParamPackZOrder: zorder 0x10",
       make<CabinetParamManage::CSetCabinetParamPackZOrder>([](auto& m) {
         m.set_package_id("P");
         m.set_zorder(3);
       }),
       "0A 01 50 10 03"},
      {"CSetCabinetParamFirstPack: type_id 0x08, package_id 0x12",
       make<CabinetParamManage::CSetCabinetParamFirstPack>([](auto& m) {
         m.set_type_id(1);
         m.set_package_id("P");
       }),
       "08 01 12 01 50"},
      {"CRestoreDefaultParamPack: reserve packed under 0x0A",
       make<CabinetParamManage::CRestoreDefaultParamPack>([](auto& m) {
         // Packed elements share one tag and one byte length: 0A, then 02 for two bytes of data,
         // then the values 01 02.
         m.add_reserve(1);
         m.add_reserve(2);
       }),
       "0A 02 01 02"},

      // Detection requests.
      {"CPrcCurrentProject contains_frame_image [false, true], packed",
       make<Detect::CPrcCurrentProject>([](auto& m) {
         // A false element still takes a byte, 00. Only singular scalars are dropped at their
         // default value; leaving out an element of a repeated field would change the count and
         // shift the later ones.
         m.add_contains_frame_image(false);
         m.add_contains_frame_image(true);
       }),
       "22 02 00 01"},
      {"CPrcRcvStatus left empty serialises to zero bytes",
       make<Detect::CPrcRcvStatus>([](auto&) {}), ""},

      // Requests that carry nothing but defaults are empty.
      {"CLoadPreset preset_index 5", make<ProjectOperate::PresetsParam::CLoadPreset>(
                                         [](auto& m) { m.set_preset_index(5); }),
       "08 05"},
      {"CLoadPreset preset_index -1: eleven bytes",
       make<ProjectOperate::PresetsParam::CLoadPreset>([](auto& m) { m.set_preset_index(-1); }),
       "08 FF FF FF FF FF FF FF FF FF 01"},
      {"CSet3DLUTEnable false is empty",
       make<ProjectOperate::C3DLUT::CSet3DLUTEnable>([](auto& m) { m.set_is_enable(false); }),
       ""},
      {"CClear3DLUTData with one reserve element is not empty",
       make<ProjectOperate::C3DLUT::CClear3DLUTData>([](auto& m) { m.add_reserve(1); }),
       "0A 01 01"},
      {"CSetGamma 0 is empty",
       make<ProjectOperate::GlobalColor::CSetGamma>([](auto& m) { m.set_gamma(0); }), ""},
      {"CSetGlobalColorTemperature with only is_support_enable is not empty",
       make<ProjectOperate::GlobalColor::CSetGlobalColorTemperature>(
           [](auto& m) { m.set_is_support_enable(true); }),
       "18 01"},

      // Answers and notifications.
      {"CSyncResponse of (5, 20, 9) with op_result 0",
       make<ResponseFrame::CSyncResponse>([](auto& m) {
         // op_result is not set here, so field 4 (tag 20) is absent. A receiver reads that absence
         // as 0.
         m.set_original_op_mainframe(5);
         m.set_original_op_subframe(20);
         m.set_original_op_grandframe(9);
       }),
       "08 05 10 14 18 09"},
      {"CSyncResponse of (5, 200, 1) as signed bytes, op_result 1",
       make<ResponseFrame::CSyncResponse>([](auto& m) {
         m.set_original_op_mainframe(5);
         // 200 held in a signed byte is 200 - 256 = -56. That turns a two-byte varint into a
         // ten-byte one starting with C8, so the signedness of the source value shows on the wire.
         m.set_original_op_subframe(-56);
         m.set_original_op_grandframe(1);
         m.set_op_result(1);
       }),
       "08 05 10 C8 FF FF FF FF FF FF FF FF 01 18 01 20 01"},
      {"CSyncResponse acknowledgement -2", make<ResponseFrame::CSyncResponse>([](auto& m) {
         m.set_original_op_mainframe(5);
         m.set_original_op_subframe(1);
         m.set_original_op_grandframe(2);
         // Only the first varint byte, FE, carries the low bits of -2; the other nine are sign
         // extension.
         m.set_op_result(-2);
       }),
       "08 05 10 01 18 02 20 FE FF FF FF FF FF FF FF FF 01"},
      {"CPrcScrFreeze off is still two bytes (reserve 1)",
       make<ResponseFrame::CPrcScrFreeze>([](auto& m) { m.set_reserve(1); }), "10 01"},
      {"CPrcScrBlackout off is still two bytes (reserve 1)",
       make<ResponseFrame::CPrcScrBlackout>([](auto& m) { m.set_reserve(1); }), "10 01"},
      {"CPrcExistOtherSoftwareConnect off is still two bytes (reserve 1)",
       make<ResponseFrame::CPrcExistOtherSoftwareConnect>([](auto& m) { m.set_reserve(1); }),
       "10 01"},
      {"SNetworkParam 192.168.1.10 travels as 0xC0A8010A",
       make<ResponseFrame::SNetworkParam>(
           [](auto& m) { m.set_ip_address(static_cast<int32_t>(0xC0A8010Au)); }),
       "10 8A 82 A0 85 FC FF FF FF FF 01"},
      {"CPrcCabinetRealMaxBright with an empty list is empty",
       make<ResponseFrame::CPrcCabinetRealMaxBright>([](auto&) {}), ""},
      {"CInputSourceAdd from an all-zero record: nine bytes",
       make<ResponseFrame::CInputSourceAdd>([](auto& m) {
         m.set_is_connected(true);
         m.mutable_st2110_status()->mutable_sfp1_info();
         m.mutable_st2110_status()->mutable_sfp2_info();
       }),
       "60 01 92 02 04 22 00 2A 00"},
      {"CInputSourceChange is byte for byte the same as CInputSourceAdd",
       make<ResponseFrame::CInputSourceChange>([](auto& m) {
         // The payload holds field numbers and values but no message type, so two types with the
         // same layout give the same bytes. The receiver has to know from elsewhere which type to
         // parse.
         m.set_is_connected(true);
         m.mutable_st2110_status()->mutable_sfp1_info();
         m.mutable_st2110_status()->mutable_sfp2_info();
       }),
       "60 01 92 02 04 22 00 2A 00"},
      {"COutputportAdd with empty lists is empty",
       make<ResponseFrame::COutputportAdd>([](auto&) {}), ""},
      {"SSingleReceiverInfo from an all-zero record: fifteen bytes",
       make<ResponseFrame::SSingleReceiverInfo>([](auto& m) {
         m.mutable_from_port();
         // An empty string added to a repeated field is an element of its own and is written as a
         // tag with length 0. Without this call the tag would be missing and the message would be
         // shorter than fifteen bytes.
         m.add_serial_number("");
         m.add_cabinet_type("");
         // Field numbers above 15 need a two-byte tag. The total is three records of two bytes and
         // three of three bytes: 6 + 9 = 15.
         m.mutable_upgrade_infos();
         m.mutable_origin();
         m.mutable_after();
       }),
       "0A 00 22 00 2A 00 9A 02 00 AA 02 00 B2 02 00"},
      {"SModuleInfo whose identity numbers were never read: -1 as ten-byte varints",
       make<ResponseFrame::SModuleInfo>([](auto& m) {
         // Each of the three fields costs eleven bytes, one for the tag (60, 68, 70) and ten for
         // -1, so the message is 33 bytes long.
         m.set_manufacturerid(-1);
         m.set_productfamily(-1);
         m.set_quendatvsid(-1);
       }),
       "60 FF FF FF FF FF FF FF FF FF 01 68 FF FF FF FF FF FF FF FF FF 01"
       " 70 FF FF FF FF FF FF FF FF FF 01"},
      {"SReceiverMask of an all-zero key: from_port present, string_index absent",
       make<ResponseFrame::SReceiverMask>([](auto& m) { m.mutable_from_port(); }), "0A 00"},
      {"CReceiverMiss for two cards behind one port",
       make<ResponseFrame::CReceiverMiss>([](auto& m) {
         // Each entry is written as 0A 06 followed by six bytes: 0A 02 08 03 for the port with
         // slot 3, then 10 and the string_index. The port is repeated in full for both cards, and
         // only the last byte tells them apart.
         auto* a = m.add_miss_rcv_masks();
         a->mutable_from_port()->set_slot_number(3);
         a->set_string_index(1);
         auto* b = m.add_miss_rcv_masks();
         b->mutable_from_port()->set_slot_number(3);
         b->set_string_index(2);
       }),
       "0A 06 0A 02 08 03 10 01 0A 06 0A 02 08 03 10 02"},
      {"CRunLogChange with an empty line: two bytes",
       make<ResponseFrame::CRunLogChange>([](auto& m) { m.add_history_log_infos(""); }),
       "0A 00"},
      {"CCurPrjBright of 0 nits is empty",
       make<ResponseFrame::CCurPrjBright>([](auto& m) { m.set_brightness(0); }), ""},
      {"CTaskProgress first report of task 1: two bytes",
       make<ResponseFrame::CTaskProgress>([](auto& m) { m.set_task_type(1); }), "08 01"},
      {"CCurPrjSignalColorAdjust: a negative hue after tag 0x40",
       make<ResponseFrame::CCurPrjSignalColorAdjust>([](auto& m) { m.set_hue(-3); }),
       "40 FD FF FF FF FF FF FF FF FF 01"},
      {"CProjectNew: file_size after tag 0x58 as the full 64-bit varint",
       make<ResponseFrame::CProjectNew>([](auto& m) { m.set_file_size(4294967295LL); }),
       "58 FF FF FF FF 0F"},
      {"CProjectClose of a project saved 09:05:07 on 1 March 2024",
       make<ResponseFrame::CProjectClose>([](auto& m) {
         // 2024 needs two varint bytes: E8 gives 104 and 0F gives 15 * 128 = 1920. The remaining
         // values are below 128 and take one byte each, under the tags 30 to 50.
         m.set_last_modify_year(2024);
         m.set_last_modify_month(3);
         m.set_last_modify_day(1);
         m.set_last_modify_hour(9);
         m.set_last_modify_minute(5);
         m.set_last_modify_second(7);
       }),
       "28 E8 0F 30 03 38 01 40 09 48 05 50 07"},
  };
  return cases;
}

// Checks both directions for each case. The EXPECT macros let the loop go on after a mismatch, so
// one run reports all differing cases.
TEST(WireExamples, SerialiseToTheGivenBytesAndParseBack) {
  for (const auto& c : wireCases()) {
    // Adds the case label to failures inside this iteration; without it a mismatch would not say
    // which table entry it came from.
    SCOPED_TRACE(c.what);
    const auto msg = c.build();
    const std::string bytes = serialize(*msg);
    // The expected text goes through fromHex and back, so both sides have the same spacing and
    // case, and a mismatch prints as readable hex.
    EXPECT_EQ(toHex(bytes), toHex(fromHex(c.hex)));

    // The builder returns only the base class, so New() is used to get an empty message of the
    // same concrete type. The caller owns it, hence the unique_ptr.
    std::unique_ptr<Message> back(msg->New());
    EXPECT_TRUE(back->ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    // Equals, unlike Equivalent, treats an empty submessage and an absent one as different, so the
    // cases with zero-length records also prove that presence survives the round trip.
    EXPECT_TRUE(MessageDifferencer::Equals(*msg, *back))
        << msg->ShortDebugString() << " vs " << back->ShortDebugString();
  }
}

// Received payloads in other forms than the serialiser writes.
struct ParseCase {
  const char* what;
  Builder expected;  // the message the bytes must give
  std::string hex;
  // Kept apart from expected because a failed parse still leaves the fields read so far in the
  // message, and the test compares those too.
  bool ok;  // result of ParseFromArray
};

TEST(WireExamples, ParseReceivedForms) {
  // Worked values for the shorter cases: 78 is 15 * 8, a varint under field 15. 0A 01 05 is field
  // 1 sent as length-delimited, so its one byte is passed over and 08 06 sets the value. 81 80 80
  // 80 10 is 1 + 16 * 2^28 = 2^32 + 1, whose low 32 bits are 1. In 08 E8 0F 10 the last tag has no
  // value, so only the year is filled. Twenty zero bytes fail at the first one, because field
  // number 0 is not legal.
  const std::vector<ParseCase> cases = {
      {"reserve unpacked (0x08) reads like packed",
       make<CabinetParamManage::CRestoreDefaultParamPack>([](auto& m) {
         // Tag 08 is field 1 as a plain varint, so each 08 pair adds one element, where the packed
         // form has a single 0A.
         m.add_reserve(1);
         m.add_reserve(2);
       }),
       "08 01 08 02", true},
      {"packed and unpacked in one payload append in arrival order",
       make<CabinetParamManage::CRestoreDefaultParamPack>([](auto& m) {
         // 0A 02 01 02 adds 1 and 2, then 08 03 adds 3 behind them. The second form does not
         // replace the first.
         m.add_reserve(1);
         m.add_reserve(2);
         m.add_reserve(3);
       }),
       "0A 02 01 02 08 03", true},
      {"contains_frame_image unpacked reads like packed",
       make<Detect::CPrcCurrentProject>([](auto& m) {
         m.add_contains_frame_image(false);
         m.add_contains_frame_image(true);
       }),
       "20 00 20 01", true},
      {"an unknown field 15 before a known one is skipped",
       make<ProjectOperate::PresetsParam::CLoadPreset>([](auto& m) { m.set_preset_index(5); }),
       "78 07 08 05", true},
      {"a known number with another wire type is skipped",
       make<ProjectOperate::PresetsParam::CLoadPreset>([](auto& m) { m.set_preset_index(6); }),
       "0A 01 05 08 06", true},
      {"a bool sent as the varint 2 is true",
       make<ProjectOperate::C3DLUT::CSet3DLUTEnable>([](auto& m) { m.set_is_enable(true); }),
       "08 02", true},
      {"an int32 wider than 32 bits keeps its low 32 bits",
       make<ProjectOperate::PresetsParam::CLoadPreset>([](auto& m) { m.set_preset_index(1); }),
       "08 81 80 80 80 10", true},
      {"a scalar sent twice keeps the second value",
       make<ProjectOperate::PresetsParam::CLoadPreset>([](auto& m) { m.set_preset_index(2); }),
       "08 01 08 02", true},
      {"a singular message sent twice holds the merge of both records",
       make<ResponseFrame::CPrcSetFactory>([](auto& m) {
         // The first record (12 02 10 05) carries only the address and the second (12 02 18 07)
         // only the mask. Both survive, because the second record is merged into the first instead
         // of replacing it.
         m.mutable_network_param()->set_ip_address(5);
         m.mutable_network_param()->set_subnet_mask(7);
       }),
       "12 02 10 05 12 02 18 07", true},
      {"the empty payload is an all-defaults message",
       make<PrcStatuSet::CPrcTestpattern>([](auto&) {}), "", true},
      {"the 20-byte empty answer block reads as an empty message",
       make<PrcStatuSet::CAskForUpgradePackAns>([](auto&) {}),
       "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", false},
      {"a payload cut inside a field keeps the fields before the cut",
       make<PrcStatuSet::CPrcTimeInfo>([](auto& m) { m.set_year(2024); }), "08 E8 0F 10", false},
      {"invalid UTF-8 ends the parse; the fields after it stay default",
       make<ProjectOperate::C3DLUT::CSet3DLUTFileInfo>(
           [](auto& m) { m.set_file_name(std::string("\xFF", 1)); }),
       "0A 01 FF 12 01 41", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto expected = c.expected();
    // Starts from an empty message of the expected type, so whatever it holds afterwards came from
    // the payload.
    std::unique_ptr<Message> got(expected->New());
    const std::string bytes = fromHex(c.hex);
    // A wrong result does not stop the iteration, so the contents are still compared, also for
    // payloads that are meant to fail.
    EXPECT_EQ(got->ParseFromArray(bytes.data(), static_cast<int>(bytes.size())), c.ok);
    // The runtime keeps unknown fields; a parsed request is never
    // serialised again, so only the known fields count.
    got->DiscardUnknownFields();
    // Equals compares unknown fields as well, and the expected message has none. The comparison
    // therefore has to come after the discard, or the field 15 and wrong wire type cases would
    // fail.
    EXPECT_TRUE(MessageDifferencer::Equals(*expected, *got))
        << expected->ShortDebugString() << " vs " << got->ShortDebugString();
  }
}

}  // namespace
