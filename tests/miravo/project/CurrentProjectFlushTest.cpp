// Which project archives wait for the disk: one that only leaves as an
// answer or a notification is saved without a flush, every save a user
// keeps is written to disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/TestHome.h"
#include "core/configure.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/DetectAnswers.h"
#include "platform/DiskFlushes.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/ProjectArchiveTestSupport.h"

namespace current_project_flush_test {

namespace fs = std::filesystem;

namespace {

const auto& g_currentProjectFlushHome = TestHome::path();
const std::string kCopy = "C0C0C0C0-0000-1111-2222333344445555";

// A helper whose default project loaded from the shipped data, so the
// current project's data are saved anew on each read.
class CurrentProjectFlush : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)g_currentProjectFlushHome;
        m_oldAppPath = g_appPathDir;
        g_appPathDir = std::string(BEXON_BINARY_DIR) + "/";
        m_helper = std::make_unique<CMiravoHelper>();
        m_helper->SetDefaultInfo();
        ASSERT_TRUE(m_helper->IsProjectLoaded());
        m_project = m_helper->GetCurrentProjectID();
    }
    void TearDown() override
    {
        m_helper.reset();
        g_appPathDir = m_oldAppPath;
    }
    std::string archive(const std::string& id) const
    {
        return CMiravoAuxiliary().GetProjectDirPath(m_helper->GetPrcUUID(), id, false);
    }

    std::string m_oldAppPath;
    std::unique_ptr<CMiravoHelper> m_helper;
    std::string m_project;
};

}  // namespace

TEST_F(CurrentProjectFlush, ReadsWaitForNoDiskAndKeptSavesAreWrittenToIt)
{
    const std::string folder = fs::path(archive(m_project)).parent_path().string();
    struct SCase {
        const char* name;
        std::function<bool(CMiravoHelper&)> run;
        // Written to disk: nothing for a read; for a kept save these paths
        // (in this order) and then the folder.
        std::vector<std::string> flushed;
    };
    const std::vector<SCase> cases = {
        {"current project data",
         [](CMiravoHelper& h) {
             std::vector<char> data;
             h.GetCurProjectData(data, SProjectContainInfo(), false);
             return data.size() > 4 && std::string(data.begin(), data.begin() + 2) == "PK";
         },
         {}},
        {"(1,6,0)",
         [](CMiravoHelper& h) {
             CMiravoBase::SRequest request;
             request.main = 1;
             request.sub = 6;
             request.payload = "";
             CMiravoBase::SOutcome outcome;
             detectanswers::AnswerCurrentProject(h, request, outcome);
             return !outcome.data.empty();
         },
         {}},
        {"preset load", [](CMiravoHelper& h) { return h.LoadPreset(0); }, {}},
        {"save", [](CMiravoHelper& h) { return h.SaveCurProject(); }, {archive(m_project)}},
        // Saved beside the target and re-stamped twice there, each time
        // written to disk, then moved in place.
        {"save as", [](CMiravoHelper& h) { return h.SaveAsCurProject("copy", kCopy); },
         std::vector<std::string>(3, folder + "/" + kCopy + "_saveas.prjz")},
        {"close", [](CMiravoHelper& h) { return h.CloseCurProject(); }, {archive(m_project)}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::desktop::ClearCalls();
        ASSERT_TRUE(c.run(*m_helper));
        std::vector<std::string> expected;
        for (const std::string& path : c.flushed) {
            expected.push_back(path);
            expected.push_back(folder);
        }
        EXPECT_EQ(diskflushes::paths(), expected);
    }
    EXPECT_TRUE(storage_test::unzipTests(archive(m_project)));
    EXPECT_TRUE(storage_test::unzipTests(archive(kCopy)));
}

}  // namespace current_project_flush_test
