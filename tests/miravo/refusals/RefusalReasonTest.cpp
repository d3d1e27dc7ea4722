/*
 * Runs requests through the dispatcher one at a time and checks the trace each leaves: one
 * activity log entry, plus one console line if the request was refused. The rows of a table supply
 * the operation numbers, the encoded payload and the expected reason, and an empty reason marks a
 * request that must be accepted. The log is cleared and its last sequence number read before the
 * dispatch, so the entries found afterwards belong to that request alone. The activity log and the
 * helper are shared by the whole process, which is why each run begins with this reset.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <fmt/format.h>

#include "core/ActivityLog.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "miravo/CMiravoBase.h"
#include "miravo/SyncAnswer.h"
#include "vprotocal/protobuf/ProjectManage.pb.h"
#include "vprotocal/protobuf/ProjectOperate.CabinetLayout.pb.h"
#include "vprotocal/protobuf/ProjectOperate.GlobalColor.pb.h"
#include "vprotocal/protobuf/ProjectOperate.TestPattern.pb.h"
#include "vprotocal/protobuf/ReceiverOperate.GeneralSet.pb.h"

namespace refusal_reason_test {
namespace {

using syncanswer::encoded;

struct SCase {
    const char* name;
    uint8_t main;
    uint8_t sub;
    uint8_t grand;
    std::string payload;
    const char* message;  // the request message's name in the log
    std::string reason;   // "" when accepted
};

const SCase kCases[] = {
    {"Accepted", 5, 9, 1, encoded<ProjectOperate::GlobalColor::CSetGlobalBrightness>([](auto& m) { m.set_brightness(40); }),
     "CSetGlobalBrightness", ""},
    {"CabinetTypeInNoPack", 5, 15, 1,
     encoded<ProjectOperate::CabinetLayout::CAddNewCabinet>([](auto& m) {
         m.set_cabinet_id("0123ABCD-0000-1111-2222333344440001");
         m.set_type_id(0x00010203);
     }),
     "CAddNewCabinet", "cabinet type 0x00010203 is in no pack of the cabinet library"},
    {"CabinetsInOneRequestOfNoPack", 5, 15, 12,
     encoded<ProjectOperate::CabinetLayout::CAddMultiCabinet>([](auto& m) {
         // Only the type id is set, so the refusal has to come from the type and not from a
         // missing cabinet id.
         m.add_cabinets_infos()->set_type_id(0x00010204);
     }),
     "CAddMultiCabinet", "cabinet type 0x00010204 is in no pack of the cabinet library"},
    {"ProjectIdNoIdText", 3, 1, 0, encoded<ProjectManage::COpenProject>([](auto& m) { m.set_project_id("../p"); }),
     "COpenProject", "project id \"../p\" is not an id text"},
    {"PictureOfTwoFiles", 5, 7, 4,
     encoded<ProjectOperate::TestPattern::CImportPicture>([](auto& m) {
         m.add_file_datas("a");
         m.add_file_datas("b");
     }),
     "CImportPicture", "2 file elements; it takes one"},
    {"CardOfNoCabinet", 6, 1, 5,
     encoded<ReceiverOperate::GeneralSet::CSetRcvTestPattern>([](auto& m) {
         m.set_cabinet_id("0123ABCD-0000-1111-22223333444400FF");
     }),
     "CSetRcvTestPattern", "cabinet \"0123ABCD-0000-1111-22223333444400FF\" has no receiving card"},
    {"ScalerOperation", 5, 6, 1, "", "Scaler", "the scaler has no operations"},
    {"NoSuchOperation", 5, 99, 1, "", "", "no such operation"},
};

// gtest finds this by argument lookup and prints the row's name; without it a failure would show
// the struct as raw bytes.
void PrintTo(const SCase& c, std::ostream* os) { *os << c.name; }

class RefusalReason : public ::testing::TestWithParam<SCase> {};

// Each request leaves one entry in the activity log; a refused one also one
// console line naming the operation, its serial and the handler's reason.
TEST_P(RefusalReason, OneLineAndOneEntry)
{
    const SCase& c = GetParam();
    (void)TestHome::path();
    (void)CMiravoBase::getInstance()->getHelper();
    CActivityLog::instance().clear();
    // Read after the clear, so the bound holds whether or not clearing restarts the numbering.
    const uint64_t before = CActivityLog::instance().lastSeq();
    LogCapture capture;
    syncanswer::dispatch(c.main, c.sub, c.grand, 0x4321, c.payload);

    const CActivityLog::SPage page = CActivityLog::instance().since(before);
    ASSERT_EQ(page.entries.size(), 1u);
    const CActivityLog::SEntry& entry = page.entries[0];
    EXPECT_EQ(entry.kind, CActivityLog::EKind::Request);
    EXPECT_EQ((std::vector<int>{entry.main, entry.sub, entry.grand}), (std::vector<int>{c.main, c.sub, c.grand}));
    EXPECT_EQ(entry.serial, 0x4321u);
    // An operation that matches nothing may have no type name; null is compared as the empty text
    // of the NoSuchOperation row.
    EXPECT_EQ(entry.typeName != nullptr ? *entry.typeName : std::string(), c.message);
    EXPECT_EQ(entry.reason, c.reason);
    EXPECT_EQ(entry.result, c.reason.empty() ? 1 : 0);
    const std::string operation = fmt::format("request ({},{},{}) ", c.main, c.sub, c.grand);
    EXPECT_EQ(capture.count(operation), c.reason.empty() ? 0u : 1u);
    if (!c.reason.empty()) {
        // Serial 0x4321 appears in decimal as 17185. With a message name the line starts "request
        // (5,15,1) CAddNewCabinet serial 17185"; without one, the name and its space are both left
        // out, as in "request (5,99,1) serial 17185".
        EXPECT_EQ(capture.count(operation + (*c.message != '\0' ? std::string(c.message) + " " : "") +
                                "serial 17185 from an unknown source refused, op_result 0: " + c.reason),
                  1u);
    }
}

// The names become part of the test names, so a new row needs a unique one made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Requests, RefusalReason, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace refusal_reason_test
