// Which project archives wait for the disk: one that only leaves as an
// answer or a notification is saved without a flush, every save and import
// a user keeps is written to disk.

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
#include "storage/CZipImplement.h"
#include "storage/ProjectArchiveTestSupport.h"
#include "storage/StorageTestSupport.h"

namespace current_project_flush_test {

namespace fs = std::filesystem;

namespace {

const auto& g_currentProjectFlushHome = TestHome::path();
const std::string kCopy = "C0C0C0C0-0000-1111-2222333344445555";
const std::string kImported = "1A1A1A1A-0000-1111-2222333344445555";
const std::string kPack = "2B2B2B2B-0000-1111-2222333344445555";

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
    std::string pack(const std::string& id) const
    {
        return CMiravoAuxiliary().GetParamPacksPath(m_helper->GetPrcUUID(), id);
    }

    std::string m_oldAppPath;
    std::unique_ptr<CMiravoHelper> m_helper;
    std::string m_project;
};

}  // namespace

TEST_F(CurrentProjectFlush, ReadsWaitForNoDiskAndKeptSavesAreWrittenToIt)
{
    // A cabinet pack to upload: any archive that unpacks.
    storage_test::CScratch packed;
    storage_test::writeFile(packed.path() / "members" / "CabinetPackage" / "a.rcvbp", "cabinet");
    ASSERT_TRUE(CZipImplement().Zip_PackFiles(packed.str("members"), packed.str("pack.cbp"), false));
    const std::string packBytes = storage_test::readAll(packed.path() / "pack.cbp");
    fs::create_directories(fs::path(pack(kPack)).parent_path());
    const auto temp = [](const std::string& kept, const char* tag) {
        const size_t dot = kept.rfind('.');
        return kept.substr(0, dot) + tag + kept.substr(dot);
    };

    struct SCase {
        const char* name;
        std::function<bool(CMiravoHelper&)> run;
        // Written to disk: nothing for a read; for a kept file these paths
        // in this order, each followed by its folder.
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
        // written to disk, then flushed once more and moved in place, the
        // folder written after the move.
        {"save as", [](CMiravoHelper& h) { return h.SaveAsCurProject("copy", kCopy); },
         std::vector<std::string>(4, temp(archive(kCopy), "_saveas"))},
        // The upload is re-stamped twice beside the target, then moved.
        {"project import",
         [this](CMiravoHelper& h) {
             const std::string bytes = storage_test::readAll(archive(m_project));
             return h.ImportProject("imported", kImported, bytes.data(), static_cast<int>(bytes.size()));
         },
         std::vector<std::string>(3, temp(archive(kImported), "_import"))},
        // The upload is flushed before it is moved over the pack; the
        // sub-pack made from it is kept too.
        {"pack import",
         [&packBytes](CMiravoHelper& h) {
             return h.ImportCabinetParamPack(kPack, packBytes.data(), static_cast<int>(packBytes.size()));
         },
         {temp(pack(kPack), "_import"), m_helper->GetMiravoAuxiliary()->GetParamPacksSubPath(m_helper->GetPrcUUID(), kPack)}},
        {"close", [](CMiravoHelper& h) { return h.CloseCurProject(); }, {archive(m_project)}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::desktop::ClearCalls();
        ASSERT_TRUE(c.run(*m_helper));
        std::vector<std::string> expected;
        for (const std::string& path : c.flushed) {
            expected.push_back(path);
            expected.push_back(fs::path(path).parent_path().string());
        }
        EXPECT_EQ(diskflushes::paths(), expected);
    }
    EXPECT_TRUE(storage_test::unzipTests(archive(m_project)));
    EXPECT_TRUE(storage_test::unzipTests(archive(kCopy)));
    EXPECT_TRUE(storage_test::unzipTests(archive(kImported)));
    EXPECT_EQ(storage_test::readAll(pack(kPack)), packBytes);
}

}  // namespace current_project_flush_test
