// The catalogue of operations and notifications: read from the dispatcher's
// table, every name unique and found again, every notification listed with
// the message its builder makes, and the log naming an operation that parses
// no message by the catalogue's name.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>

#include <map>
#include <set>
#include <string>

#include "core/ActivityLog.h"
#include "core/RequestNote.h"
#include "miravo/OperationCatalogue.h"
#include "miravo/RequestRecord.h"
#include "miravo/miravoToHost.h"

namespace operation_catalogue_test {

using catalogue::SOperationEntry;

TEST(OperationCatalogue, ListsTheDispatcherTableWithUniqueNamesFoundByIdsAndByName)
{
    size_t rows = 0;
    for (int main = 0; main <= 8; ++main) {
        rows += CMiravoBase::operations(main).size();
    }
    ASSERT_EQ(catalogue::operations().size(), rows);
    std::set<std::string> names;
    for (const SOperationEntry& op : catalogue::operations()) {
        SCOPED_TRACE(op.name);
        ASSERT_FALSE(op.name.empty()) << op.main << "," << op.sub << "," << op.grand;
        EXPECT_TRUE(names.insert(op.name).second) << "twice: " << op.name;
        // The ids find the entry the dispatcher takes, the name finds it too.
        EXPECT_EQ(catalogue::find(op.main, op.sub, op.requestGrand()) == &op || op.anyGrand(), true);
        EXPECT_EQ(catalogue::findByName(op.name), &op);
        if (op.request != nullptr) {
            EXPECT_EQ(catalogue::findByName(op.request->full_name()), &op);
        }
        if (op.answer != CMiravoBase::EAnswer::Data) {
            EXPECT_EQ(op.data, nullptr);
        }
    }
    for (const auto& n : catalogue::notifications()) {
        EXPECT_TRUE(names.insert(n.name).second) << "twice: " << n.name;
    }
}

TEST(OperationCatalogue, ChosenOperationsCarryTheirMessagesAndAnswers)
{
    struct Row {
        int main, sub, grand;
        const char* name;
        const char* request;  // "" none
        CMiravoBase::EAnswer answer;
        const char* data;  // "" raw or none
    };
    using E = CMiravoBase::EAnswer;
    const Row rows[] = {
        {1, 1, 0, "CPrcBasicInfo", "Detect.CPrcBasicInfo", E::Data, "DetectAnswer.AnswerDetectBasicInfo"},
        {1, 6, 3, "CPrcCurrentProject", "Detect.CPrcCurrentProject", E::Data, "DetectAnswer.AnswerDetectProject"},
        {2, 9, 3, "UpgradeUploadDone", "", E::Sync, ""},
        {3, 6, 0, "CExportProject", "ProjectManage.CExportProject", E::Data, ""},
        {3, 8, 0, "CSaveCurProject", "ProjectManage.CSaveCurProject", E::Sync, ""},
        {4, 3, 0, "CDeleteCabinetParamPack", "CabinetParamManage.CDeleteCabinetParamPack", E::Sync, ""},
        {5, 6, 9, "Scaler", "", E::Sync, ""},
        {5, 9, 1, "CSetGlobalBrightness", "ProjectOperate.GlobalColor.CSetGlobalBrightness", E::Sync, ""},
        {5, 15, 7, "CSetCabinetPosition", "ProjectOperate.CabinetLayout.CSetCabinetPosition", E::None, ""},
        {5, 15, 12, "CAddMultiCabinet", "ProjectOperate.CabinetLayout.CAddMultiCabinet", E::Sync, ""},
        {7, 4, 1, "CSeamsReadbackTargetData", "ReceiverOperate.OSCM.CSeamsReadbackTargetData", E::Data, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SOperationEntry* op = catalogue::find(row.main, row.sub, row.grand);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->name, row.name);
        EXPECT_EQ(op->request != nullptr ? op->request->full_name() : "", row.request);
        EXPECT_EQ(op->answer, row.answer);
        EXPECT_EQ(op->data != nullptr ? op->data->full_name() : "", row.data);
        EXPECT_EQ(catalogue::findByName(row.name), op);
    }
    // Unknown ids and names find nothing; the nearest names lead with the
    // misspelt one, and names match whatever their case.
    EXPECT_EQ(catalogue::find(5, 9, 10), nullptr);
    EXPECT_EQ(catalogue::find(8, 1, 0), nullptr);
    EXPECT_EQ(catalogue::findByName("NoSuchThing"), nullptr);
    EXPECT_EQ(catalogue::findByName("csetglobalbrightness"), catalogue::find(5, 9, 1));
    const auto near = catalogue::nearestNames("SetGlobalBrightnes", 3);
    ASSERT_EQ(near.size(), 3u);
    EXPECT_EQ(near.front(), "CSetGlobalBrightness");
    EXPECT_EQ(catalogue::nearestNames("CReceiverChang", 1), std::vector<std::string>{"CReceiverChange"});
}

TEST(OperationCatalogue, EveryNotificationBuilderMakesTheMessageListedForItsId)
{
    const std::string archive(40, 'z');
    const SPushToHostFrame frames[] = {
        miravoToHost::getPrcSubBoardMiss(SBoardMask{}),
        miravoToHost::getPrcNameChange("Wall"),
        miravoToHost::getPrcSubBoardTemp(SDeviceTemperature{}),
        miravoToHost::getPrcScrFreeze(true),
        miravoToHost::getPrcScrBlackout(true),
        miravoToHost::getPrcTestModel(true, 2),
        miravoToHost::getPrcSetFactory(SPrcSetFactory{}),
        miravoToHost::getPrcVsyncInfo(60.0),
        miravoToHost::getPrcConnectInfo(false),
        miravoToHost::getPrcCurGenlockSource(SGenlockSource{}),
        miravoToHost::getPrcCabinetRealMaxBright({{1u, 800}}),
        miravoToHost::getInputSourceAdd(SInputSignal{}),
        miravoToHost::getInputSourceMiss(SSignalMask{}),
        miravoToHost::getInputSourceChange(SInputSignal{}),
        miravoToHost::getReferenceInChange(SReferenceInStatus{}),
        miravoToHost::getOutputportAdd({}, {}),
        miravoToHost::getOutputportMiss({}, {}),
        miravoToHost::getReceiverAdd({}),
        miravoToHost::getReceiverMiss({}),
        miravoToHost::getReceiverChange({}),
        miravoToHost::getRunLogChange("line"),
        miravoToHost::getCurPrjChange("ID", archive.data(), static_cast<int>(archive.size())),
        miravoToHost::getProjectNew(SProjectBasicInfo{}),
        miravoToHost::getProjectClose(SProjectBasicInfo{}),
        miravoToHost::getProjectOpen("ID", nullptr, 0),
        miravoToHost::getProjectDelete("ID"),
        miravoToHost::getProjectRename("ID", "New"),
        miravoToHost::getPresetLoad(archive.data(), static_cast<int>(archive.size())),
        miravoToHost::getCurPrjBright(750),
        miravoToHost::getCurPrjColorTemperature(6500),
        miravoToHost::getCurPrjGenlock(SGenlockSource{}),
        miravoToHost::getCurPrjSignalColorAdjust(SSignalMask{}, SColorAdjust{}),
        miravoToHost::getCabiParamPackAdd(archive.data(), static_cast<int>(archive.size())),
        miravoToHost::getCabiParamPackDelete("PK"),
        miravoToHost::getTaskProgress(SPrcProgressInfo{}),
    };
    std::set<uint32_t> ids;
    for (const SPushToHostFrame& frame : frames) {
        SCOPED_TRACE(frame.id);
        const catalogue::SNotificationEntry* entry = catalogue::notification(frame.id);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(frame.type, nullptr);
        EXPECT_EQ(entry->message->full_name(), *frame.type);
        EXPECT_EQ(catalogue::notificationByName(entry->name), entry);
        ids.insert(frame.id);
    }
    // Every listed id has its builder above.
    EXPECT_EQ(ids.size(), catalogue::notifications().size());
}

TEST(OperationCatalogue, TheLogNamesARequestByItsMessageElseByTheCatalogue)
{
    // Noted names must outlive the log, as a descriptor's do.
    static const std::string kBrightness = "CSetGlobalBrightness";
    static const std::string kOther = "Other";
    struct Row {
        int main, sub, grand;
        const std::string* noted;  // the message the handling noted
        const char* logged;
    };
    const Row rows[] = {
        {1, 1, 0, nullptr, "CPrcBasicInfo"},
        {3, 8, 0, nullptr, "CSaveCurProject"},
        {2, 9, 3, nullptr, "UpgradeUploadDone"},
        {5, 9, 1, &kBrightness, "CSetGlobalBrightness"},
        // A noted name wins over the catalogue's.
        {3, 8, 0, &kOther, "Other"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.logged);
        requestnote::begin();
        if (row.noted != nullptr) {
            requestnote::message(*row.noted);
        }
        CMiravoBase::SRequest request;
        request.main = static_cast<signed char>(row.main);
        request.sub = static_cast<signed char>(row.sub);
        request.grand = static_cast<signed char>(row.grand);
        request.serial = 7;
        requestrecord::record(request, 1, std::chrono::steady_clock::now());
        const CActivityLog::SPage page = CActivityLog::instance().since(0);
        ASSERT_FALSE(page.entries.empty());
        const CActivityLog::SEntry& entry = page.entries.back();
        ASSERT_NE(entry.typeName, nullptr);
        EXPECT_EQ(activitylog::shortName(entry.typeName), row.logged);
    }
    // No such operation: no name.
    requestnote::begin();
    CMiravoBase::SRequest unknown;
    unknown.main = 5;
    unknown.sub = 9;
    unknown.grand = 77;
    requestrecord::record(unknown, 0, std::chrono::steady_clock::now());
    EXPECT_EQ(CActivityLog::instance().since(0).entries.back().typeName, nullptr);
}

}  // namespace operation_catalogue_test
