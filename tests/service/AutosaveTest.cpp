// The autosave turn: when it saves the current project into the run's data
// root, what the project list then says, and what a failed save keeps.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "platform/DiskFlushes.h"
#include "platform/Platform.h"
#include "service/CSaveProjectThread.h"
#include "storage/ProjectArchiveTestSupport.h"

using namespace storage_test;

namespace {

// Evaluated at static initialisation, so the test home is asked for before any test looks up a
// project path.
const auto& g_autosaveHome = TestHome::path();
const SUUID kProject("CCCCCCCC-0000-0000-0000000000000003");

CDeviceBase& device() { return *CMiravoBase::getInstance()->getHelper()->getDeviceBase(); }

// Counts the recorded shell calls that are exactly sync. The check for empty arguments protects
// the access to args[0].
size_t syncCalls()
{
    size_t n = 0;
    for (const platform::SPlatformCall& call : platform::desktop::Calls())
        n += call.kind == "shell" && !call.args.empty() && call.args[0] == "sync";
    return n;
}

// Tells whether a file was written again: a write in place changes the time, and a replacement by
// rename changes the inode.
struct SFileStamp {
    ino_t inode = 0;
    timespec mtime{};
    bool operator==(const SFileStamp& o) const
    {
        return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// If the file is missing, stat leaves the zeroed structure alone and the stamp is all zero.
SFileStamp stamp(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {st.st_ino, st.st_mtim};
}

// Makes a listed project current, with known versions and a file size of 1, so that a test can see
// a save update the size and keep the rest. Parameters are ready, no change is pending and no
// archive exists when a case begins.
class Autosave : public ::testing::Test {
protected:
    Autosave()
    {
        CDeviceBase& d = device();
        SProjectBasicInfo entry;
        entry.project_id = kProject;
        entry.project_name = "Autosaved";
        entry.first_version = 3;
        entry.second_version = 4;
        entry.file_size = 1;
        d.SetProjectBasicInfo(kProject, entry);
        d.SetCurrentProjectID(kProject);
        // With true the call reads the flag and clears it; with false it only reads. Clearing it
        // here keeps an earlier change from causing a save.
        d.IsProjectModify(true);
        CDeviceSimulator::m_helper.SetDeviceParamReady(1);
        path = CConfigure().getProjectParamPath(kProject.ToString(), false);
        std::error_code ec;
        // Removes folders as well, because one of the tests puts a folder in place of the archive.
        fs::remove_all(path, ec);
    }
    ~Autosave() override
    {
        CDeviceSimulator::m_helper.SetDeviceParamReady(0);
        device().IsProjectModify(true);
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

}  // namespace

TEST_F(Autosave, NothingWithoutReadyParametersOrACurrentProject)
{
    CSaveProjectThread thread;
    CDeviceBase& d = device();
    // Readiness is checked before the flag is touched, so a change made too early is not lost.
    CDeviceSimulator::m_helper.SetDeviceParamReady(0);
    d.SetProjectModify(true);
    EXPECT_FALSE(thread.saveModifiedProject());
    EXPECT_TRUE(d.IsProjectModify(false)) << "the change waits for the parameters";

    CDeviceSimulator::m_helper.SetDeviceParamReady(1);
    // Here the flag is consumed before the missing project is noticed, so the change is gone and
    // no archive appears, not even one named after the empty id.
    d.SetCurrentProjectID(SUUID());
    EXPECT_FALSE(thread.saveModifiedProject());
    EXPECT_FALSE(d.IsProjectModify(false)) << "the flag is cleared without a project";
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(CConfigure().getProjectParamPath(SUUID().ToString(), false)));
}

TEST_F(Autosave, ModifiedProjectSavedIntoTheDataRootAndListed)
{
    ASSERT_TRUE(writesMembers(device()));
    CSaveProjectThread thread;
    CDeviceBase& d = device();
    EXPECT_NE(path.find("/Vantrel/Miravo/SimulatorsPrcs/" + CConfigure::getProcessorUuid() + "/Projects/" +
                        kProject.ToString() + ".prjz"),
              std::string::npos)
        << path;
    // rfind with position 0 finds the text only at the very start, so this checks that path begins
    // with the test home.
    EXPECT_EQ(path.rfind(g_autosaveHome.string(), 0), 0u);
    platform::desktop::ClearCalls();

    // No change, no write.
    EXPECT_FALSE(thread.saveModifiedProject());
    EXPECT_FALSE(fs::exists(path));

    // Changing the canvas size marks the project as modified, which is what makes the next turn
    // save.
    d.SetCanvasSize(SSize{640, 480});
    ASSERT_TRUE(d.IsProjectModify(false));
    ASSERT_TRUE(thread.saveModifiedProject());
    EXPECT_FALSE(d.IsProjectModify(false));
    EXPECT_TRUE(unzipTests(path));
    std::string size;
    runCommand("stat -c %s " + storage_test::quoted(path), &size);
    SProjectBasicInfo entry = d.GetProjectBasicInfo(kProject);
    // stat ends its output with a newline, so one is added to the number before the two are
    // compared.
    EXPECT_EQ(std::to_string(entry.file_size) + "\n", size);
    EXPECT_EQ(entry.project_name, "Autosaved");
    EXPECT_EQ(entry.first_version, 3);
    EXPECT_EQ(entry.second_version, 4);
    EXPECT_EQ(syncCalls(), 1u);
    // The archive is flushed first and its folder second; the folder's flush makes the new
    // directory entry last as well.
    EXPECT_EQ(diskflushes::paths(), (std::vector<std::string>{path, fs::path(path).parent_path().string()}))
        << "the archive is written to disk";
    EXPECT_FALSE(d.IsProjectModify(false));

    // The next turn without a change leaves the archive alone.
    const SFileStamp saved = stamp(path);
    EXPECT_FALSE(thread.saveModifiedProject());
    EXPECT_TRUE(stamp(path) == saved);
    EXPECT_EQ(syncCalls(), 1u);

    // A save that fails keeps the entry and the change for the next turn.
    fs::remove(path);
    // A folder with content now stands where the archive belongs. A file cannot replace it, so the
    // save has to fail.
    fs::create_directories(fs::path(path) / "keep");
    d.SetCanvasSize(SSize{800, 600});
    {
        LogCapture log;
        EXPECT_FALSE(thread.saveModifiedProject());
        EXPECT_EQ(log.count("not saved, tried again next turn"), 1u);
    }
    EXPECT_TRUE(d.IsProjectModify(false));
    EXPECT_EQ(d.GetProjectBasicInfo(kProject).file_size, entry.file_size);
    EXPECT_TRUE(fs::is_directory(fs::path(path) / "keep"));
    // A failed save issues no sync, so the count stays at that of the one successful save.
    EXPECT_EQ(syncCalls(), 1u);

    fs::remove_all(path);
    // Nothing is modified again before this turn: the flag kept by the failed save is enough to
    // repeat it.
    ASSERT_TRUE(thread.saveModifiedProject());
    EXPECT_TRUE(unzipTests(path));
    EXPECT_EQ(d.GetProjectBasicInfo(kProject).file_size, static_cast<int64_t>(fs::file_size(path)));
    EXPECT_EQ(syncCalls(), 2u);
    // Nothing but the archive is left in the folder.
    EXPECT_EQ(treeContent(fs::path(path).parent_path()).size(), 1u);
}

TEST_F(Autosave, RunningThreadSavesAChangeAndStops)
{
    ASSERT_TRUE(writesMembers(device()));
    auto thread = std::make_unique<CSaveProjectThread>();
    thread->Start();
    // The fixture cleared the flag, so the archive awaited below can only come from this change.
    device().SetCanvasSize(SSize{1024, 768});
    EXPECT_TRUE(eventwait::until([&] { return fs::exists(path); }));
    // Stopping ends the thread's wait; only a hang reaches the time-out.
    auto stopped = std::async(std::launch::async, [&] { thread.reset(); });
    ASSERT_EQ(stopped.wait_for(eventwait::kTimeout), std::future_status::ready);
    EXPECT_TRUE(unzipTests(path));
}

TEST_F(Autosave, AskedDuringAProjectSwitchSavesAfterTheOpen)
{
    ASSERT_TRUE(writesMembers(device()));
    CSaveProjectThread thread;
    CDeviceBase& d = device();
    CMiravoHelper& helper = *CMiravoBase::getInstance()->getHelper();
    std::atomic<bool> asked{false};
    std::atomic<bool> finished{false};
    // Declared after thread and finished, and so destroyed before them: the destructor of a future
    // from std::async waits for its task, which uses both.
    std::future<bool> autosave;
    // Starts with a non-empty id, so that an empty one at the end shows that the observer really
    // stored it.
    SUUID currentBetween("CCCCCCCC-0000-0000-00000000000000FF");
    // While the close is done and the open has not started, the autosave is
    // asked for: it must wait for the project lock.
    helper.SetProjectSwitchObservers(
        [&] {
            currentBetween = d.GetCurrentProjectID();
            d.SetProjectModify(true);
            autosave = std::async(std::launch::async, [&] {
                const bool saved = thread.saveModifiedProject();
                finished = true;
                return saved;
            });
            // Waits until the autosave has either asked for the lock or finished. Waiting for its
            // result here would hang, because the switch holds the lock until this observer
            // returns.
            EXPECT_TRUE(eventwait::until([&] { return asked.load() || finished.load(); }));
            EXPECT_FALSE(finished.load()) << "the autosave ran between the close and the open";
        },
        [&] { asked = true; });
    // Removes the observers however the test ends, including an early return from an ASSERT, since
    // they refer to locals. As the last one declared, it runs before those locals go.
    struct SReset {
        CMiravoHelper& helper;
        ~SReset() { helper.SetProjectSwitchObservers({}, {}); }
    } reset{helper};

    d.SetCanvasSize(SSize{720, 576});
    bool wasOpen = false;
    ASSERT_TRUE(helper.SwitchToProject(kProject.ToString(), wasOpen));
    EXPECT_TRUE(wasOpen);
    EXPECT_TRUE(currentBetween.isEmpty()) << "the observer ran after the close";
    ASSERT_TRUE(autosave.valid());
    // get waits for the autosave, which can go on once the switch has released the lock. True
    // shows that it then found a current project to save and did not use up the flag while none
    // was open.
    EXPECT_TRUE(autosave.get()) << "saved the project the switch opened";
    EXPECT_EQ(d.GetCurrentProjectID(), kProject);
    EXPECT_TRUE(unzipTests(path));
}
