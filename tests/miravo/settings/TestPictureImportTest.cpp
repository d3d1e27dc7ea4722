// The custom test picture on the processor's file system, and the test
// pattern's adjustment and colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/settings/SettingsFixture.h"

namespace test_picture_import_test {

namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged. A missing file gives an empty text, so a match with a non-empty text
// also proves that the file exists.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates missing folders and overwrites an existing file. The stream is a temporary, so it is
// flushed and closed by the end of the statement and the next step sees the full content.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Asks for the simulator first so the model exists before its group list is read; the list must
// not be empty.
COutputGroup& firstGroup()
{
    CDeviceSimulator::getInstance();
    return *CDeviceSimulator::m_helper.m_outputGroups.front();
}

class TestPictureImport : public settingstest::SettingsFixture {
protected:
    void SetUp() override
    {
        // Has to run first: host() maps through the board root set there, and m_helper is created
        // there.
        SettingsFixture::SetUp();
        picture = host(CMiravoTrans::kTestPicture);
        scaled = host(CMiravoTrans::kTestPictureScaled);
        mask = host(CMiravoTrans::kTestPictureMask);
        // An import is refused while the canvas has no width or height, so each test starts with a
        // valid size.
        m_helper->getDeviceBase()->SetCanvasSize(SSize{1920, 1080});
    }
    bool import(const std::string& bytes, bool last = true)
    {
        return m_trans->ImportPicture(bytes.data(), static_cast<int32_t>(bytes.size()), last);
    }
    // The reporter of an import has run to 100 and ended.
    void reporterDone(size_t series)
    {
        // The series number counts the finished imports of this test, 1 for the first and 2 for
        // the second. The second wait matters because the thread may still be running when it has
        // reported 100.
        ASSERT_TRUE(m_reports.waitFinished(series));
        ASSERT_TRUE(eventwait::until([this] { return !m_trans->isProgressReporterRunning(); }));
    }
    // Counts the "sync" shell calls recorded since the last reset or ClearCalls. The check for
    // empty arguments comes before the access to the first one.
    size_t syncs() const
    {
        size_t n = 0;
        for (const auto& call : callsOf("shell")) {
            n += !call.args.empty() && call.args[0] == "sync" ? 1 : 0;
        }
        return n;
    }
    // Host paths below the board root SetUp sets.
    fs::path picture;
    fs::path scaled;
    fs::path mask;
};

}  // namespace

TEST_F(TestPictureImport, StoresTheUploadAndReplacesTheOldPicture)
{
    std::string upload(70000, '\0');
    for (size_t i = 0; i < upload.size(); ++i) {
        // The step of 7 runs through all 256 byte values before repeating. Byte 219 is 219 * 7 + 3
        // = 1536, which is cut to 0, so code that stopped at a zero byte would store a shorter
        // picture and fail the comparison.
        upload[i] = static_cast<char>(i * 7 + 3);
    }
    writeFile(picture, "old");
    writeFile(scaled, "old scaled");
    writeFile(mask, "old mask");
    LogCapture log;
    ASSERT_TRUE(import(upload));
    reporterDone(1);
    EXPECT_EQ(log.count("length:70000, width:1920, height:1080"), 1u);
    // Fixes the place on the board, since the other checks use the same constant as the code under
    // test and would follow any change to it.
    EXPECT_EQ(picture, fs::path(m_board) / "data/local/videoProcess/logo/testMode/imageSrc");
    const fs::path sent = TestHome::path() / "upload";
    writeFile(sent, upload);
    // cmp -s prints nothing and ends with 0 only when both files have the same bytes. The quotes
    // keep paths with spaces whole.
    EXPECT_EQ(std::system(("cmp -s '" + sent.string() + "' '" + picture.string() + "'").c_str()), 0);
    EXPECT_FALSE(fs::exists(scaled)) << "the old scaled picture goes";
    EXPECT_FALSE(fs::exists(mask));
    EXPECT_FALSE(fs::exists(host(CMiravoTrans::kTestPictureTemporary)));
    EXPECT_EQ(log.count("file exist " + std::string(CMiravoTrans::kTestPictureScaled)), 1u);
    EXPECT_EQ(log.count("file exist " + std::string(CMiravoTrans::kTestPictureMask)), 1u);
    EXPECT_GE(syncs(), 1u);
    EXPECT_EQ(m_trans->pictureImportMark(), 1);
    const std::vector<progresstest::SReport> reports = m_reports.all();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().info.iProgress, 100);

    // Nothing has consumed the mark since the first import, so it rises to 2 and is not merely set
    // to 1.
    ASSERT_TRUE(import("second"));
    reporterDone(2);
    EXPECT_EQ(readAll(picture), "second");
    EXPECT_EQ(m_trans->pictureImportMark(), 2) << "two imports in a row";
}

TEST_F(TestPictureImport, RefusedImportsWriteNothing)
{
    // A null line means that no message is looked for. The last row differs from the others: a
    // part that is not the last is accepted with true, yet it leaves no trace either.
    const struct {
        const char* what;
        SSize canvas;
        int32_t length;
        bool last;
        bool result;
        const char* line;
    } cases[] = {
        {"no width", {0, 1080}, 5, true, false, "canvas is invalid!"},
        {"no height", {1920, 0}, 5, true, false, "canvas is invalid!"},
        {"negative length", {1920, 1080}, -1, true, false, "ImportPicture: a picture of length -1 refused"},
        {"not the last part", {1920, 1080}, 5, false, true, nullptr},
    };
    const std::string bytes = "bytes";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_helper->getDeviceBase()->SetCanvasSize(c.canvas);
        // The calls are cleared for each row so that the checks for opened files and syncs see
        // this import only.
        platform::desktop::ClearCalls();
        LogCapture log;
        EXPECT_EQ(m_trans->ImportPicture(bytes.data(), c.length, c.last), c.result);
        if (c.line != nullptr) {
            EXPECT_EQ(log.count(c.line), 1u);
        }
        EXPECT_FALSE(fs::exists(picture));
        EXPECT_TRUE(callsOf("open").empty());
        EXPECT_EQ(syncs(), 0u);
        EXPECT_FALSE(m_trans->isProgressReporterRunning());
        EXPECT_EQ(m_trans->pictureImportMark(), 0);
    }
}

TEST_F(TestPictureImport, AnUncreatableFileKeepsTheOldPicture)
{
    ASSERT_TRUE(import("old picture"));
    reporterDone(1);
    // Written after the first import, because a successful import removes the mask.
    writeFile(mask, "old mask");
    // A folder where the new picture would be written first.
    fs::create_directories(host(CMiravoTrans::kTestPictureTemporary));
    LogCapture log;
    EXPECT_FALSE(import("new picture"));
    // The folder cannot be opened as a file, so the import stops before it touches the picture,
    // the mask or the mark, which stays at 1 from the first import.
    EXPECT_EQ(log.count("md5 create open failed"), 1u);
    EXPECT_EQ(readAll(picture), "old picture");
    EXPECT_TRUE(fs::exists(mask));
    // Meaningful only because reporterDone(1) has waited for the first import's reporter to end.
    EXPECT_FALSE(m_trans->isProgressReporterRunning()) << "no reporter for a failed import";
    EXPECT_EQ(m_trans->pictureImportMark(), 1);
}

TEST_F(TestPictureImport, ClearRemovesWhatIsThere)
{
    {
        LogCapture log;
        // Having nothing to remove is still a success, and the sync is issued all the same.
        EXPECT_TRUE(m_trans->ClearCustomPicture());
        EXPECT_EQ(log.count("file exist"), 0u);
        EXPECT_EQ(syncs(), 1u);
    }
    writeFile(picture, "p");
    writeFile(scaled, "s");
    writeFile(mask, "m");
    LogCapture log;
    EXPECT_TRUE(m_trans->ClearCustomPicture());
    // One line for each of the three files that were present.
    EXPECT_EQ(log.count("file exist"), 3u);
    EXPECT_FALSE(fs::exists(picture));
    EXPECT_FALSE(fs::exists(scaled));
    EXPECT_FALSE(fs::exists(mask));
}

TEST_F(TestPictureImport, AdjustmentAndColourAreCutAndSentOnChange)
{
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 0;
    // Each row compares with what the row before it stored. The last one passes 1 where the row
    // above passed 0x10001, and nothing is sent, so the comparison is made on the values after
    // they are cut.
    const struct {
        const char* what;
        std::function<bool()> call;
        bool sent;
    } cases[] = {
        {"speed 300, spacing 70000, stretch 258", [this] { return m_trans->SetAdjustment(300, 70000, 258); }, true},
        {"the same again", [this] { return m_trans->SetAdjustment(300, 70000, 258); }, false},
        {"colour", [this] { return m_trans->SetCustomColor(0x10001, 2, 3); }, true},
        {"the same colour", [this] { return m_trans->SetCustomColor(1, 2, 3); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_sent.clear();
        EXPECT_EQ(c.call(), c.sent);
        EXPECT_EQ(framesOf(0x64).size(), c.sent ? 1u : 0u);
        EXPECT_EQ(framesOf(0x62).size(), c.sent ? 1u : 0u);
    }
    const tagSOGRealTimeParam rt = firstGroup().GetOGRealTimeParam();
    // 300 - 256 = 44 is left in eight bits, 70000 - 65536 = 4464 in sixteen, and 258 - 256 = 2.
    EXPECT_EQ(rt.speed, 44);
    EXPECT_EQ(rt.spacing, 70000 & 0xFFFF);
    EXPECT_EQ(rt.stretch, 2);
    EXPECT_EQ(rt.r, 1);
    EXPECT_EQ(rt.g, 2);
    EXPECT_EQ(rt.b, 3);
}

}  // namespace test_picture_import_test
