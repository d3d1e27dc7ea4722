// Project archives saved and loaded through their work folder: the members
// an archive holds, what a failed save keeps, and archives that survive a
// saving process killed at any moment.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CProcessorKestin.h"
#include "platform/DiskFlushes.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/CZipImplement.h"
#include "storage/ProjectArchiveTestSupport.h"

namespace project_archive_test {

using namespace storage_test;

namespace {

// Saves and loads project archives in a scratch folder and judges the results with unzip,
// sha256sum, xmllint and Python as well as the device's own reader. Each fixture test starts with
// a device whose current project is A, saves, then looks at the archive and at what lies beside
// it. Some tests load the archive into a second device to see what comes back. The kill test runs
// this same executable again as a child, which gets its target path and a pipe through the
// environment and skips itself without them.
const auto& g_projectArchiveHome = TestHome::path();
const SUUID kProcessor("01020304-0506-0708-090A0B0C0D0E0F10");
// A and B differ in id and in name, so an archive opened after a kill can be matched as a pair to
// one project or the other.
const SUUID kA("AAAAAAAA-0000-0000-0000000000000001");
const SUUID kB("BBBBBBBB-0000-0000-0000000000000002");

// Lists the project before selecting it, since a device with neither a list entry nor a current
// project writes a zero id and an empty name.
void makeCurrent(CDeviceBase& d, const SUUID& id, const std::string& name)
{
    listProject(d, id, name);
    d.SetCurrentProjectID(id);
}

// A default SProjectContainInfo stands for everything selected, so each flag has to be turned off
// here.
SProjectContainInfo nothingSelected()
{
    SProjectContainInfo contain;
    contain.contains_bk_image = false;
    contain.contains_3dlut_file = false;
    contain.contains_test_image = false;
    // Ten entries are made rather than none, so that a test can switch on one slot by index, such
    // as slot 2.
    contain.contains_frame_image.assign(10, false);
    return contain;
}

std::string sha256(const fs::path& file)
{
    std::string out;
    runCommand("sha256sum " + quoted(file.string()), &out);
    // sha256sum prints 64 hex digits and then the file name; the cut drops the name so that only
    // content is compared.
    return out.substr(0, 64);
}

// What a save or load leaves beside the archive besides the archive itself.
std::vector<std::string> leftovers(const fs::path& folder, const std::string& archiveName)
{
    std::vector<std::string> names;
    // Looks one level deep, so a work folder left behind counts as one name. The iterator gives no
    // fixed order, so comparing with a literal list suits at most one leftover.
    for (const auto& item : fs::directory_iterator(folder)) {
        const std::string name = item.path().filename().string();
        if (name != archiveName)
            names.push_back(name);
    }
    return names;
}

class ProjectArchive : public ::testing::Test {
protected:
    ProjectArchive() : d(kProcessor, true) { makeCurrent(d, kA, "A"); }
    // Declared before the device, so the device is destroyed first and the scratch folder after
    // it.
    CScratch scratch;
    CProcessorKestin d;
};

}  // namespace

TEST_F(ProjectArchive, EverySelectionOffGivesTheThreeMembers)
{
    // Asked first so that a device unable to write a member fails here with the member's name, not
    // later as a puzzling archive.
    ASSERT_TRUE(writesMembers(d));
    const fs::path archive = scratch.path() / "Projects" / (kA.ToString() + ".prjz");
    fs::create_directories(archive.parent_path());
    ASSERT_TRUE(d.SaveProjectToFile(archive.string(), false, false, nothingSelected()));
    // The entries come back sorted bytewise, hence the order of this list. Comparing the whole
    // list also shows that no preset, cabinet or picture member slipped in.
    EXPECT_EQ(archiveEntries(archive), (std::vector<std::string>{"BasicInformation", "CabinetLayout", "Functions"}));
    EXPECT_TRUE(unzipTests(archive));
    EXPECT_TRUE(leftovers(archive.parent_path(), archive.filename().string()).empty());
    for (const char* member : {"BasicInformation", "CabinetLayout", "Functions"}) {
        SCOPED_TRACE(member);
        const fs::path file = scratch.path() / member;
        writeFile(file, archiveMember(archive, member));
        // rfind from position 0 is a starts-with test; a byte-order mark would push the
        // declaration three bytes along and fail it.
        EXPECT_EQ(readAll(file).rfind("<?xml", 0), 0u) << "no byte-order mark";
        // A member has several top-level elements, which xmllint refuses as a document. The
        // declaration is dropped and one <w> element put round the rest. sed deletes the whole
        // line, so the declaration must stand on a line of its own.
        EXPECT_EQ(runCommand("(echo '<w>'; sed '/^<?xml/d' " + quoted(file.string()) +
                             "; echo '</w>') | xmllint --noout -"),
                  0);
    }
    ASSERT_TRUE(d.LoadProjectFromFile(archive.string(), nothingSelected(), true));
    EXPECT_TRUE(leftovers(archive.parent_path(), archive.filename().string()).empty());
}

TEST_F(ProjectArchive, FailedSaveKeepsTheDestination)
{
    const fs::path folder = scratch.path() / "Projects";
    const fs::path archive = folder / (kA.ToString() + ".prjz");
    // Plain text will do as the earlier archive, because only its bytes are compared afterwards.
    writeFile(archive, "the archive saved before");
    const std::string before = sha256(archive);

    {
        // A member that cannot be written whole: files are held to 64 bytes.
        LogCapture log;
        ::signal(SIGXFSZ, SIG_IGN);
        // The limit holds for the whole process, so the old one is kept to be put back. SIGXFSZ is
        // ignored meanwhile, as its default action would end the test program instead of letting
        // the write fail.
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft
        // one again without privileges.
        small.rlim_cur = 64;
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The result is stored and checked later: an assertion that returned here would leave the
        // limit in force for the tests that follow.
        const bool saved = d.SaveProjectToFile(archive.string(), true, true, SProjectContainInfo());
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, SIG_DFL);
        EXPECT_FALSE(saved);
        EXPECT_EQ(log.count("could not be written; the archive is kept as it was"), 1u);
    }
    EXPECT_EQ(sha256(archive), before);
    EXPECT_TRUE(leftovers(folder, archive.filename().string()).empty());

    ASSERT_TRUE(writesMembers(d));
    ASSERT_TRUE(d.SaveProjectToFile(archive.string(), true, true, SProjectContainInfo()));
    const std::string saved = sha256(archive);
    // Shows that a save without the limit does replace the file, so the unchanged hashes below
    // mean a refused save and not one that never writes.
    EXPECT_NE(saved, before);
    // The temporary archive cannot be made.
    fs::create_directories(folder / "tempProject.prjz" / "keep");
    // With B current, a save that got through would write another id and name, so it could not
    // pass unnoticed as the archive of A.
    makeCurrent(d, kB, "B");
    EXPECT_FALSE(d.SaveProjectToFile(archive.string(), true, true, SProjectContainInfo()));
    EXPECT_EQ(sha256(archive), saved);
    EXPECT_TRUE(fs::is_directory(folder / "tempProject.prjz" / "keep"));
    EXPECT_EQ(leftovers(folder, archive.filename().string()), std::vector<std::string>{"tempProject.prjz"});
    // The destination is a folder.
    fs::remove_all(folder / "tempProject.prjz");
    // The folder holds something, so a plain remove or a rename over it fails. "taken", the path
    // without its extension, is where the work folder would be.
    const fs::path taken = folder / "taken.prjz";
    fs::create_directories(taken / "keep");
    EXPECT_FALSE(d.SaveProjectToFile(taken.string(), true, true, SProjectContainInfo()));
    EXPECT_TRUE(fs::is_directory(taken / "keep"));
    EXPECT_FALSE(fs::exists(folder / "taken"));
    EXPECT_FALSE(fs::exists(folder / "tempProject.prjz"));
}

TEST_F(ProjectArchive, LoadAcceptsOnlyAnArchiveOfThisProcessor)
{
    const fs::path folder = scratch.path() / "Projects";
    const fs::path archive = folder / "p.prjz";
    // Packs a lone BasicInformation member in which only the processor type varies, so the type
    // decides between the two loads below. A failed ASSERT inside ends the lambda, not the test.
    auto pack = [&](const std::string& type) {
        CScratch members;
        writeFile(members.path() / "BasicInformation",
                  "<?xml version=\"1.0\"?>\n<ProjectID>" + kB.ToString() + "</ProjectID>\n<ProcessorType>" + type +
                      "</ProcessorType>\n<ProjectName>B</ProjectName>\n");
        CZipImplement zip;
        ASSERT_TRUE(zip.Zip_PackFiles(members.str(), archive.string()));
    };
    // A stale work folder goes whatever the archive holds.
    writeFile(folder / "p" / "stale", "x");
    pack("22");
    EXPECT_FALSE(d.LoadProjectFromFile(archive.string(), SProjectContainInfo(), true));
    EXPECT_EQ(leftovers(folder, "p.prjz"), std::vector<std::string>{});
    // 12 is the type this device writes itself. The archive names project B while A is current,
    // and it still loads.
    pack("12");
    EXPECT_TRUE(d.LoadProjectFromFile(archive.string(), SProjectContainInfo(), true));
    EXPECT_EQ(leftovers(folder, "p.prjz"), std::vector<std::string>{});
    // The load neither changes the current project nor the list.
    EXPECT_EQ(d.GetCurrentProjectID(), kA);
    // B was never listed, so the lookup gives an entry with a default id; a load that registered
    // the project would give kB here.
    EXPECT_EQ(d.GetProjectBasicInfo(kB).project_id, SUUID());
    writeFile(archive, "not a zip archive");
    EXPECT_FALSE(d.LoadProjectFromFile(archive.string(), SProjectContainInfo(), true));
    EXPECT_FALSE(d.LoadProjectFromFile((folder / "missing.prjz").string(), SProjectContainInfo(), true));
    EXPECT_EQ(leftovers(folder, "p.prjz"), std::vector<std::string>{});
}

TEST_F(ProjectArchive, SideMembersOnlyWhenSelectedAndHoldingData)
{
    ASSERT_TRUE(writesMembers(d));
    ASSERT_TRUE(d.SetFrameMultiplexingImage(0, "img0", 4));
    d.SetFrameMultiplexingImage(3, "img3", 4);
    d.SetFrameMultiplexingImage(5, "img5", 4);
    SProjectContainInfo contain = nothingSelected();
    contain.contains_bk_image = true;  // no background is set
    // Four flags cover slots 0 to 3. Slots 0 and 3 are selected and filled, 1 and 2 are neither,
    // and slot 5 is filled but has no flag, so two picture members are expected.
    contain.contains_frame_image = {true, false, false, true};
    const fs::path archive = scratch.path() / "p.prjz";
    ASSERT_TRUE(d.SaveProjectToFile(archive.string(), false, false, contain));
    std::vector<std::string> side;
    for (const std::string& name : archiveEntries(archive)) {
        if (name != "BasicInformation" && name != "Functions" && name != "CabinetLayout")
            side.push_back(name);
    }
    EXPECT_EQ(side, (std::vector<std::string>{"FramePicture0", "FramePicture3"}));

    CProcessorKestin reader(kProcessor, true);
    // The reader starts with old pictures so that clearing, replacing and leaving alone can be
    // told apart. The length 14 is that of "old background".
    ASSERT_TRUE(reader.SetBackgroundPicInfo("old background", 14));
    reader.SetFrameMultiplexingImage(5, "old5", 4);
    ASSERT_TRUE(reader.LoadProjectFromFile(archive.string(), contain, false));
    // The background was selected but the archive has no such member, and that clears the old one
    // instead of keeping it.
    EXPECT_EQ(reader.GetBackgroundPicLength(), 0u) << "the selected background is cleared";
    EXPECT_EQ(reader.GetFrameImageBuff(0), "img0");
    EXPECT_EQ(reader.GetFrameImageBuff(3), "img3");
    EXPECT_EQ(reader.GetFrameImageBuff(5), "old5") << "an image past the selection is not read";
}

TEST_F(ProjectArchive, SavedOpenedAndSavedAgainGivesTheSameMembers)
{
    ASSERT_TRUE(writesMembers(d));
    // Values in their read-back form: whole gains, texts and ids.
    SCanvasLayerInfo layer;
    layer.id = SUUID("10000000-0000-0000-0000000000000001");
    layer.name = "front";
    layer.iZOrder = 2;
    d.AddNewLayer(layer);
    SGroupInfo group;
    group.id = SUUID("20000000-0000-0000-0000000000000001");
    group.name = "left";
    group.color = SColor{10, 20, 30, 255};
    group.position = SPoint{64, 128};
    group.overrideGain = SOverrideGain{true, 90.0, 80.0, 70.0, 60.0};
    d.AddNewGroup(group);
    d.SetCanvasSize(SSize{3840, 2160});
    const fs::path first = scratch.path() / "first.prjz";
    const fs::path second = scratch.path() / "second.prjz";
    ASSERT_TRUE(d.SaveProjectToFile(first.string(), true, false, SProjectContainInfo()));
    CProcessorKestin reader(kProcessor, true);
    // A load does not change the current project, so the reader must be given A itself, or its
    // BasicInformation would carry another id and name.
    makeCurrent(reader, kA, "A");
    ASSERT_TRUE(reader.LoadProjectFromFile(first.string(), SProjectContainInfo(), true));
    ASSERT_TRUE(reader.SaveProjectToFile(second.string(), true, false, SProjectContainInfo()));
    for (const char* member : {"BasicInformation", "Functions", "CabinetLayout"}) {
        SCOPED_TRACE(member);
        // Members are compared instead of archive files, because zip entries also carry
        // modification times that can differ between two equal saves.
        EXPECT_EQ(archiveMember(second, member), archiveMember(first, member));
    }
    EXPECT_EQ(archiveEntries(second), archiveEntries(first));
}

// A kept save writes only its archive to disk, then the archive's folder: not
// the packed archive it is copied from, nor the cabinet files copied in to
// be packed.
TEST_F(ProjectArchive, OnlyTheKeptArchiveIsWrittenToDisk)
{
    ASSERT_TRUE(writesMembers(d));
    const fs::path folder = scratch.path() / "Projects";
    fs::create_directories(folder);
    // The cabinet file is put in the device's running folder, from which a save with cabinets
    // copies it into CabinetFiles.
    const fs::path running = CMiravoAuxiliary().GetRunParamTempPath(kProcessor.ToString());
    writeFile(running / "Type1.rcvbp", "cabinet parameters");
    for (const bool withPresetsAndCabinets : {true, false}) {
        SCOPED_TRACE(withPresetsAndCabinets);
        const fs::path archive = folder / (withPresetsAndCabinets ? "with.prjz" : "without.prjz");
        // Forgets the flushes of the turn before, so the list below belongs to one save.
        platform::desktop::ClearCalls();
        ASSERT_TRUE(d.SaveProjectToFile(archive.string(), withPresetsAndCabinets, false, SProjectContainInfo()));
        // The order counts: the archive's content goes first, then the folder that holds its name.
        // Flushing a file alone does not ensure that its directory entry reaches the disk.
        EXPECT_EQ(diskflushes::paths(), (std::vector<std::string>{archive.string(), folder.string()}));
        EXPECT_TRUE(unzipTests(archive));
        EXPECT_EQ(archiveMember(archive, "CabinetFiles/Type1.rcvbp"),
                  withPresetsAndCabinets ? "cabinet parameters" : "<missing>");
    }
    // The running file must still be there, so packing has to copy it and not move it.
    EXPECT_EQ(readAll(running / "Type1.rcvbp"), "cabinet parameters");
}

// The archive made in memory holds what a save without presets and cabinet
// files writes, for each selection, and makes no file.
TEST_F(ProjectArchive, ArchiveMadeInMemoryHoldsWhatTheSaveWrites)
{
    // Every kind of picture gets data, so the selections lead to different archives: all pictures,
    // none, or frame 2 alone.
    ASSERT_TRUE(writesMembers(d));
    ASSERT_TRUE(d.SetBackgroundPicInfo("background", 10));
    d.SetTestPatternPicture("pattern", 7);
    d.SetFrameMultiplexingImage(2, "img2", 4);
    const fs::path folder = scratch.path() / "Projects";
    fs::create_directories(folder);
    SProjectContainInfo framesOnly = nothingSelected();
    framesOnly.contains_frame_image[2] = true;
    const std::pair<const char*, SProjectContainInfo> cases[] = {
        {"everything", SProjectContainInfo()}, {"nothing", nothingSelected()}, {"frame 2", framesOnly}};
    for (const auto& [name, contain] : cases) {
        SCOPED_TRACE(name);
        const fs::path saved = folder / "saved.prjz";
        ASSERT_TRUE(d.SaveProjectToFile(saved.string(), false, false, contain));
        const fs::path temp = folder / (kA.ToString() + "_temp.prjz");
        // Taken after the save, so saved.prjz is part of it and whatever the in-memory call adds
        // or changes shows as a difference.
        const std::map<std::string, std::string> before = treeContent(folder);
        platform::desktop::ClearCalls();
        std::vector<char> bytes;
        ASSERT_TRUE(d.MakeProjectArchive(temp.string(), contain, bytes));
        EXPECT_TRUE(diskflushes::paths().empty());
        EXPECT_EQ(treeContent(folder), before) << "no file is made";
        const fs::path made = scratch.path() / "made.prjz";
        // Built from a range, not from a C string, so zero bytes inside the archive are kept.
        writeFile(made, std::string(bytes.begin(), bytes.end()));
        EXPECT_TRUE(unzipTests(made));
        const std::vector<std::string> entries = archiveEntries(made);
        EXPECT_EQ(entries, archiveEntries(saved));
        for (const std::string& member : entries)
            EXPECT_EQ(archiveMember(made, member), archiveMember(saved, member)) << member;
    }
    // Starts with one byte in it, so that finding it empty shows a refused call clears the output.
    std::vector<char> bytes{'x'};
    EXPECT_FALSE(d.MakeProjectArchive((folder / "noextension").string(), SProjectContainInfo(), bytes));
    EXPECT_TRUE(bytes.empty());
}

// The saving process of the kill test: saves A and B in turn to one path
// until it is killed (or a minute has passed).
TEST(ProjectArchiveKillChild, SavesInTurn)
{
    const char* path = std::getenv("BEXON_KILL_CHILD_ARCHIVE");
    const char* ready = std::getenv("BEXON_KILL_CHILD_READY_FD");
    if (path == nullptr || ready == nullptr)
        GTEST_SKIP() << "runs only as the child of ProjectArchive.KilledSavesLeaveAWholeArchive";
    CProcessorKestin d(kProcessor, true);
    makeCurrent(d, kA, "A");
    // Both projects are listed before the loop, which then only has to switch the current id.
    makeCurrent(d, kB, "B");
    const int fd = std::atoi(ready);
    const std::string home = g_projectArchiveHome.string() + "\n";
    // The home ends with a newline and one more byte follows as the ready sign. Both are sent
    // after the device is set up, so the parent's delay starts when saving is about to begin.
    ASSERT_EQ(::write(fd, home.data(), home.size()), static_cast<ssize_t>(home.size()));
    ASSERT_EQ(::write(fd, "r", 1), 1);
    // The time limit ends the child by itself if the parent dies before killing it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (int turn = 0; std::chrono::steady_clock::now() < end; ++turn) {
        d.SetCurrentProjectID(turn % 2 == 0 ? kA : kB);
        d.SaveProjectToFile(path, true, false, SProjectContainInfo());
    }
}

TEST_F(ProjectArchive, KilledSavesLeaveAWholeArchive)
{
    ASSERT_TRUE(writesMembers(d));
    const fs::path folder = scratch.path() / "Projects";
    const fs::path archive = folder / "shared.prjz";
    const fs::path copies = scratch.path() / "copies";
    fs::create_directories(copies);
    makeCurrent(d, kB, "B");
    // A whole archive must exist before the first kill, as a child stopped during its first save
    // leaves this one to be checked.
    ASSERT_TRUE(d.SaveProjectToFile(archive.string(), true, false, SProjectContainInfo()));

    // The fixed seed repeats the same delays on each run. They range from 0 to 60 ms after the
    // ready sign, so the kills fall at different points of a save.
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> delayUs(0, 60000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    int rounds = 0;
    int sawA = 0;
    int sawB = 0;
    for (; rounds < 200 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        SCOPED_TRACE("round " + std::to_string(rounds));
        int pipeFd[2];
        ASSERT_EQ(::pipe(pipeFd), 0);
        // The child's environment is made before the fork: the child only
        // execs.
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            env.emplace_back(*e);
        env.push_back("BEXON_KILL_CHILD_ARCHIVE=" + archive.string());
        // A descriptor made by pipe() stays open across execve, so its number is all the child
        // needs.
        env.push_back("BEXON_KILL_CHILD_READY_FD=" + std::to_string(pipeFd[1]));
        std::vector<char*> envp;
        // Pointers are taken only once env is complete, since a growing vector may move its
        // strings.
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char arg0[] = "kill-child";
        char arg1[] = "--gtest_filter=ProjectArchiveKillChild.SavesInTurn";
        char* argv[] = {arg0, arg1, nullptr};
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::execve("/proc/self/exe", argv, envp.data());
            ::_exit(127);
        }
        ::close(pipeFd[1]);
        // The child names its own temporary home, then says it is ready.
        std::string childHome;
        // The parent has closed its own write end, so a child that dies early makes read return 0
        // and ends the loop instead of blocking it.
        char byte = 0;
        while (::read(pipeFd[0], &byte, 1) == 1 && byte != '\n')
            childHome += byte;
        const bool started = ::read(pipeFd[0], &byte, 1) == 1;
        ::close(pipeFd[0]);
        if (started)
            ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A killed child cannot remove its home, so the parent does. The prefix test keeps
        // remove_all off an empty or unexpected path.
        if (childHome.rfind("/tmp/bexon-core-test-", 0) == 0)
            fs::remove_all(childHome);
        // Comes after the kill, the wait and the cleanup, so a failure here leaves no child
        // running.
        ASSERT_TRUE(started) << "the saving process did not start";

        ASSERT_TRUE(unzipTests(archive));
        fs::copy_file(archive, copies / ("round" + std::to_string(rounds) + ".prjz"));
        CProcessorKestin reader(kProcessor, true);
        // A new reader each round starts with an empty list, so the single entry must come from
        // this archive. The empty id text asks for no new id.
        ASSERT_TRUE(reader.LoadProjectBasicInfo(archive.string(), ""));
        std::map<SUUID, SProjectBasicInfo> list;
        reader.GetProjectBasicInfos(list);
        ASSERT_EQ(list.size(), 1u);
        const SProjectBasicInfo& entry = list.begin()->second;
        // Id and name must agree: the id of A with the name "B" would be a mix of two saves.
        ASSERT_TRUE((entry.project_id == kA && entry.project_name == "A") ||
                    (entry.project_id == kB && entry.project_name == "B"));
        (entry.project_id == kA ? sawA : sawB)++;
        ASSERT_TRUE(reader.LoadProjectFromFile(archive.string(), SProjectContainInfo(), true));
    }
    // Reaching the four-minute deadline early also fails here, so a slow run does not pass with
    // fewer rounds.
    EXPECT_EQ(rounds, 200);
    EXPECT_GT(sawA + sawB, 0);
    std::string out;
    // testzip reads every member and returns the first with a bad checksum, or None. A file that
    // is no zip raises, which also gives a non-zero exit.
    const std::string check = "import sys, zipfile\n"
                              "bad = [f for f in sys.argv[1:] if zipfile.ZipFile(f).testzip() is not None]\n"
                              "print(bad)\n"
                              "sys.exit(1 if bad else 0)\n";
    writeFile(scratch.path() / "check.py", check);
    // The pattern stays outside the quotes so that the shell expands it, while the folder name is
    // protected.
    EXPECT_EQ(runCommand("python3 " + quoted((scratch.path() / "check.py").string()) + " " +
                             quoted(copies.string()) + "/*.prjz",
                         &out),
              0)
        << out;
    std::printf("archives opened as A: %d, as B: %d\n", sawA, sawB);
}

}  // namespace project_archive_test
