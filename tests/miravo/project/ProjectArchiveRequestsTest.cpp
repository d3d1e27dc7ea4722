// Project operations of the desktop application on real archives: rename
// and import rewrite the project inside the archive, open reads it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/ProjectFiles.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/CZipImplement.h"
#include "storage/StorageTestSupport.h"

namespace project_archive_requests_test {

using namespace storage_test;

namespace {

// Runs rename, import and open on zip archives on disk and checks both sides of each request: the
// project list kept by the device and the members inside the archive. The fixture builds one
// stored archive in an emptied project folder, and the test then works on it in order. The import
// takes its bytes from the renamed archive, and the refused import and the open both rely on the
// imported one.
const auto& g_projectArchiveRequestsHome = TestHome::path();
const std::string kStored = "D1D1D1D1-0000-1111-2222333344445555";
const std::string kImported = "E2E2E2E2-0000-1111-2222333344445555";

std::string memberOf(const std::string& archive, const std::string& member)
{
    std::string out;
    // unzip -p prints the member's bytes to standard output, which lands in out. The command's
    // status is dropped, so callers judge by the text alone.
    runCommand("unzip -p " + storage_test::quoted(archive) + " " + member, &out);
    return out;
}

class ProjectArchiveRequests : public ::testing::Test {
protected:
    // The checks in this body are EXPECT_TRUE because the ASSERT forms return from the function,
    // which a constructor does not allow.
    ProjectArchiveRequests() : helper(*CMiravoBase::getInstance()->getHelper()), device(*helper.getDeviceBase())
    {
        helper.SetProjectFiles(nullptr);
        processor = device.GetProcessorID().ToString();
        stored = CMiravoAuxiliary().GetProjectDirPath(processor, kStored, false);
        folder = fs::path(stored).parent_path();
        // Emptied first, since the test later compares the complete folder listing.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // An archive of the stored project, made by the device itself.
        CScratch members;
        SProjectBasicInfo entry;
        entry.project_id = SUUID(kStored);
        entry.project_name = "stored";
        device.SetProjectBasicInfo(entry.project_id, entry);
        device.SetCurrentProjectID(entry.project_id);
        EXPECT_TRUE(device.WriteBasicInformation(members.str("BasicInformation"), entry.project_id));
        // A member that no request here has a reason to touch. It shows whether a rewrite carries
        // the rest of the archive over.
        writeFile(members.path() / "CabinetLayout", "layout bytes");
        CZipImplement zip;
        EXPECT_TRUE(zip.Zip_PackFiles(members.str(), stored));
        // The id was current only for building the archive; the test starts with no project open.
        device.SetCurrentProjectID(GetNULL_UUID());
    }
    ~ProjectArchiveRequests() override { fs::remove_all(folder); }

    // Must stay declared before device: members are initialised in declaration order, and device
    // is obtained through helper.
    CMiravoHelper& helper;
    CDeviceBase& device;
    std::string processor;
    std::string stored;
    fs::path folder;
};

}  // namespace

TEST_F(ProjectArchiveRequests, RenameAndImportRewriteTheProjectInsideTheArchive)
{
    ASSERT_TRUE(helper.RenameProject(kStored, "renamed"));
    EXPECT_EQ(device.GetProjectBasicInfo(SUUID(kStored)).project_name, "renamed");
    EXPECT_NE(memberOf(stored, "BasicInformation").find("<ProjectName>renamed</ProjectName>"), std::string::npos);
    EXPECT_EQ(memberOf(stored, "CabinetLayout"), "layout bytes");

    const std::string bytes = readAll(stored);
    // The name "renamed" is already taken by the stored project, so this import also exercises the
    // renaming of duplicates.
    ASSERT_TRUE(helper.ImportProject("renamed", kImported, bytes.data(), static_cast<int>(bytes.size())));
    const std::string imported = CMiravoAuxiliary().GetProjectDirPath(processor, kImported, false);
    const std::string info = memberOf(imported, "BasicInformation");
    EXPECT_NE(info.find("<ProjectID>" + kImported + "</ProjectID>"), std::string::npos) << info;
    // The name is made unique among the listed projects.
    EXPECT_NE(info.find("<ProjectName>renamed_back</ProjectName>"), std::string::npos) << info;
    const SProjectBasicInfo entry = device.GetProjectBasicInfo(SUUID(kImported));
    EXPECT_EQ(entry.project_name, "renamed_back");
    EXPECT_EQ(entry.file_size, static_cast<int64_t>(fs::file_size(imported)));
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    // Directory order is unspecified, hence the sort. An exact match also proves that neither
    // request left a temporary file behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{kStored + ".prjz", kImported + ".prjz"}));

    // A broken upload is not stored and the stored project stays listed.
    const std::string broken = "not an archive";
    // Aimed at the id imported above, so there is an archive and a list entry to lose.
    EXPECT_FALSE(helper.ImportProject("x", kImported, broken.data(), static_cast<int>(broken.size())));
    EXPECT_EQ(memberOf(imported, "BasicInformation"), info);
    EXPECT_EQ(device.GetProjectBasicInfo(SUUID(kImported)).project_name, "renamed_back");

    ASSERT_TRUE(helper.OpenProject(kImported));
    EXPECT_EQ(device.GetCurrentProjectID(), SUUID(kImported));
    EXPECT_EQ(names.size(), 2u);
}

}  // namespace project_archive_requests_test
