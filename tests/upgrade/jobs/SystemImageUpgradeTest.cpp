// The system image job on the worker pool: the upload copied to the board's
// image path, its mode, and the commands recorded for the update service.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "JobFixture.h"
#include "core/LogCapture.h"
#include "platform/Platform.h"
#include "platform/TarFixture.h"
#include "upgrade/jobs/RKImgFwUpgrade.h"

namespace {

namespace fs = std::filesystem;
using namespace jobtest;

std::string commandOutput(const std::string& command)
{
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
            out += buffer;
        }
        ::pclose(pipe);
    }
    return out;
}

std::string sha256(const fs::path& file)
{
    const std::string line = commandOutput("sha256sum " + tarfixture::quoted(file.string()));
    return line.substr(0, line.find(' '));
}

class SystemImageUpgrade : public testing::Test {
protected:
    static void SetUpTestSuite() { startService(); }
    void SetUp() override
    {
        root = TestHome::path() / "image-board";
        fs::remove_all(root);
        platform::desktop::SetBoardRoot(root.string());
        platform::desktop::ClearCalls();
    }
    void TearDown() override { platform::desktop::SetBoardRoot((TestHome::path() / "board").string()); }

    int run(const std::string& upload)
    {
        auto job = std::make_shared<CRKImgFwUpgrade>(upload, tagSInterface{}, &creator);
        EXPECT_EQ(job->getType(), AppEventType_Upgrade);
        EXPECT_TRUE(runOnPool(job, creator));
        return job->getUpgradeResult();
    }
    std::vector<std::string> shellCalls() const
    {
        std::vector<std::string> out;
        for (const auto& call : platform::desktop::Calls()) {
            if (call.kind == "shell") {
                out.push_back(call.args.at(0));
            }
        }
        return out;
    }

    fs::path root;
    CJobCreator creator;
};

TEST_F(SystemImageUpgrade, UploadHandedToTheUpdateService)
{
    const fs::path upload = TestHome::path() / "CurImage.zip";
    {
        const Bytes bytes = pattern(300000, 9);
        std::ofstream(upload, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    LogCapture log;
    EXPECT_EQ(run(upload.string()), 0);
    EXPECT_EQ(shellCalls(), (std::vector<std::string>{
                                "sync", "pm enable android.rockchip.update.service",
                                "am start  -n  android.rockchip.update.service/.UpdateAndRebootActivity --es "
                                "android.rockchip.update.extra.IMAGE_PATH /mnt/sdcard/update.zip"}));
    const fs::path image = root / "mnt/sdcard/update.zip";
    EXPECT_EQ(sha256(image), sha256(upload));
    EXPECT_EQ(sha256(image).size(), 64u);
    EXPECT_EQ(commandOutput("stat -c %a " + tarfixture::quoted(image.string())), "644\n");
    EXPECT_EQ(tarfixture::tree(root / "mnt/sdcard"), std::vector<std::string>{"update.zip"}) << "no temporary left";
    EXPECT_EQ(log.count(" 2CRKImgFwUpgrade constructed"), 1u);
    EXPECT_EQ(log.count("lockIO lock:true"), 1u);
    EXPECT_EQ(log.count("lockIO lock:false"), 1u);
    EXPECT_EQ(log.count("sendStatusMiravo"), 0u) << "the job reports nothing";
}

// Without an upload the job ends with result 2 and sends no command, also
// when an image of an earlier run lies at the image path.
TEST_F(SystemImageUpgrade, WithoutUploadNoCommand)
{
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale);
        if (stale) {
            fs::create_directories(root / "mnt/sdcard");
            std::ofstream(root / "mnt/sdcard/update.zip") << "old image";
        }
        for (const std::string& upload : {std::string(), (TestHome::path() / "absent.zip").string(),
                                          TestHome::path().string()}) {
            SCOPED_TRACE(upload);
            platform::desktop::ClearCalls();
            EXPECT_EQ(run(upload), 2);
            EXPECT_TRUE(shellCalls().empty());
        }
    }
    EXPECT_EQ(tarfixture::readFile(root / "mnt/sdcard/update.zip"), "old image");
}

}  // namespace
