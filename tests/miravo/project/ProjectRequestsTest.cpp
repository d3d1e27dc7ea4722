// Project and cabinet-pack requests through the dispatcher, over a stand-in
// of the archive layer (the device model's archive readers and writers) and
// over the real one.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/ProjectFiles.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/StorageTestSupport.h"
#include "vprotocal/protobuf/CabinetParamManage.pb.h"
#include "vprotocal/protobuf/ProjectOperate.GlobalColor.pb.h"
#include "vprotocal/protobuf/ProjectManage.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace project_requests_test {

namespace fs = std::filesystem;
namespace pm = ProjectManage;
namespace cp = CabinetParamManage;

namespace {

// Sends project requests (main code 3) and cabinet-pack requests (main code 4) as raw frames, or
// calls the helper directly, then checks the answer, the files, the project list and the current
// project. The fixture puts CStandIn in place of the archive layer, so an archive is just "PRJ"
// plus text and failures can be switched on. The last three tests go back to the real layer with
// SetProjectFiles(nullptr). Helper and device state outlives a test, so each one sets up the
// folders, list and current project it needs before sending anything.
const auto& g_projectRequestsHome = TestHome::path();

// Ids are 35 characters: groups of 8, 4, 4 and 16 with three dashes. The file size check in the
// save test counts on that length.
const std::string kOld = "0123ABCD-0000-1111-2222333344445555";
const std::string kNew = "00000000-0000-0000-0000000000000001";
const std::string kNull = "00000000-0000-0000-0000000000000000";
const std::string kPack = "0447F96E-6278-4F3B-909DDB9F345C0E8D";

CMiravoHelper& helper()
{
    (void)g_projectRequestsHome;
    return *CMiravoBase::getInstance()->getHelper();
}
CDeviceBase& device() { return *helper().getDeviceBase(); }
std::string prc() { return helper().GetPrcUUID(); }
// Paths come from the same auxiliary object the helper holds, so the tests follow its folder
// layout instead of spelling it out.
std::string archive(const std::string& id) { return helper().GetMiravoAuxiliary()->GetProjectDirPath(prc(), id, false); }
std::string packArchive(const std::string& id) { return helper().GetMiravoAuxiliary()->GetParamPacksPath(prc(), id); }
std::string runCabinetFolder() { return helper().GetMiravoAuxiliary()->GetRunParamTempPath(prc()); }

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void write(const std::string& path, const std::string& bytes)
{
    // Creates the parent folders, so a test can write into a folder that a request has removed.
    // The unnamed stream closes at the end of the statement, which puts the bytes on disk before
    // the next call reads them.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every file below the run folder with its bytes.
std::map<std::string, std::string> tree()
{
    // Comparing two of these maps shows added, removed and changed files at once. That is how the
    // tests prove that a refused request touched nothing.
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(g_projectRequestsHome, ec); it != fs::recursive_directory_iterator(); ++it) {
        // Log files grow while requests run, so they would make two snapshots differ even when no
        // project file changed.
        if (it->is_regular_file() && it->path().filename() != "miravo.log" &&
            it->path().string().find("rotating") == std::string::npos) {
            files[it->path().string()] = read(it->path().string());
        }
    }
    return files;
}

// Archives of the stand-in: "PRJ" then the project name; anything else does
// not load. A save writes "PRJ" and the current project id.
class CStandIn : public CProjectFiles {
public:
    CStandIn() : CProjectFiles(&device()) {}
    // The three switches start off and are set by a test in the middle of its run. failSave makes
    // a save fail before it writes, failRename makes a rename fail with the file untouched, and
    // shortRead turns a whole read into a short one.
    bool failSave = false;
    bool failRename = false;
    bool shortRead = false;
    struct SSave {
        std::string path;
        bool withPresets;
        bool removeRunFolder;
    };
    // One entry for each SaveProject call, including those that failSave then refuses. An empty
    // list thus means that no save was even tried.
    std::vector<SSave> saves;
    // inside counts the calls running now and most keeps the highest count seen. Only SaveProject,
    // LoadProject and ReadWhole are counted, through Enter.
    std::atomic<int> inside{0};
    std::atomic<int> most{0};

    bool SaveProject(const std::string& path, bool withPresets, bool removeRunFolder, SProjectContainInfo) override
    {
        Enter e(*this);
        saves.push_back({path, withPresets, removeRunFolder});
        if (failSave) {
            return false;
        }
        // Writes the id, not the name. A saved "old" project therefore reads "PRJ0123ABCD-...",
        // which a test can tell apart from the "PRJold" written by SetUp.
        write(path, "PRJ" + device().GetCurrentProjectID().ToString());
        if (removeRunFolder) {
            fs::remove_all(runCabinetFolder());
        }
        return true;
    }
    bool LoadProject(const std::string& path, SProjectContainInfo) override
    {
        Enter e(*this);
        // rfind with position 0 can only match at the start, so this is a prefix test: "PRJnew"
        // loads, while "broken" and an empty file do not.
        return read(path).rfind("PRJ", 0) == 0;
    }
    bool RenameProject(const std::string& path, const std::string& name) override
    {
        if (failRename || read(path).rfind("PRJ", 0) != 0) {
            return false;
        }
        write(path, "PRJ" + name);
        return true;
    }
    bool LoadProjectBasicInfo(const std::string& path, const std::string& id) override
    {
        const std::string bytes = read(path);
        if (bytes.rfind("PRJ", 0) != 0) {
            return false;
        }
        SProjectBasicInfo info;
        info.project_id = SUUID(id);
        // The name is whatever follows the prefix: "PRJfresh" gives the name "fresh" and a file
        // size of 8.
        info.project_name = bytes.substr(3);
        info.file_size = static_cast<int64_t>(bytes.size());
        // The device takes the list as a whole, so it is fetched, changed and set again. An entry
        // with the same id is replaced; the others stay.
        std::map<SUUID, SProjectBasicInfo> list;
        device().GetProjectBasicInfos(list);
        list[info.project_id] = info;
        device().SetProjectBasicInfos(list);
        return true;
    }
    ERead ReadWhole(const std::string& path, std::vector<char>& data) override
    {
        Enter e(*this);
        // The real read runs first, so missing and empty files keep their own result. Only a read
        // that came out whole is turned into a short one.
        const ERead r = CProjectFiles::ReadWhole(path, data);
        if (shortRead && r == ERead::Whole) {
            data.clear();
            return ERead::Short;
        }
        return r;
    }

private:
    // Counts a call for as long as the object lives, so an early return from the call still lowers
    // the count.
    struct Enter {
        explicit Enter(CStandIn& s) : self(s)
        {
            const int now = ++self.inside;
            int seen = self.most.load();
            // Raises most to now unless it is already as high. When another thread changes most
            // first, the failed exchange reloads seen and the condition is tested again, so a
            // higher value is never overwritten by a lower one.
            while (now > seen && !self.most.compare_exchange_weak(seen, now)) {
            }
            // Holds the call open for a moment. Without it, calls this short could miss each other
            // by luck and hide a missing lock.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ~Enter() { --self.inside; }
        CStandIn& self;
    };
};

struct SAnswer {
    // Stays -1 for a data answer, or when there is not exactly one frame. A test that expects 0
    // thus fails on silence instead of taking it for a refusal.
    int result = -1;  // op_result of a sync answer
    std::vector<std::vector<uint8_t>> frames;
    std::string data;  // joined payloads of a data answer
};

// Builds one request frame, passes it through bufferReceived and gathers what comes back. The
// three codes go into the first three bytes and the payload starts at byte 16.
SAnswer send(uint8_t main, uint8_t sub, uint8_t grand, const std::string& payload)
{
    std::vector<char> pack(16 + payload.size(), 0);
    pack[0] = static_cast<char>(main);
    pack[1] = static_cast<char>(sub);
    pack[2] = static_cast<char>(grand);
    pack[3] = 0x33;
    std::memcpy(pack.data() + 16, payload.data(), payload.size());
    SPackData data{pack.data(), static_cast<int>(pack.size())};
    SAnswer out;
    for (const FrameWrapperPtr& f : CMiravoBase::getInstance()->bufferReceived({&data}, nullptr)) {
        out.frames.emplace_back(f->data, f->data + f->bufferSize);
        // An answer frame has 18 bytes before its payload and one after it, which gives the 19.
        // Joining the payloads in order restores data that was split over several frames.
        out.data.append(reinterpret_cast<const char*>(f->data) + 18, f->bufferSize - 19);
    }
    // The two exports, (3,6) and (4,2), answer with raw file bytes, which must not be parsed as a
    // CSyncResponse.
    const bool isData = (main == 3 && sub == 6) || (main == 4 && sub == 2);
    if (!isData && out.frames.size() == 1) {
        ResponseFrame::CSyncResponse sync;
        EXPECT_TRUE(sync.ParseFromString(out.data));
        EXPECT_EQ(sync.original_op_mainframe(), main);
        EXPECT_EQ(sync.original_op_subframe(), sub);
        // The answer repeats the request's codes, with this one compared as a signed byte: 7 stays
        // 7, while 200 would be expected as -56.
        EXPECT_EQ(sync.original_op_grandframe(), static_cast<int8_t>(grand));
        out.result = sync.op_result();
    }
    return out;
}

// Lets each message be written in place: fill sets the fields on a fresh M and the serialised
// bytes are the request payload.
template <class M, class Fill>
std::string msg(Fill fill)
{
    M m;
    fill(m);
    return m.SerializeAsString();
}
std::string idMsg(const std::string& id)
{
    // Also used for the delete and export requests. Serialised protobuf carries field numbers and
    // not the message name, so the bytes do not say COpenProject.
    return msg<pm::COpenProject>([&](auto& m) { m.set_project_id(id); });
}
// Takes a list of files because the number of elements is itself under test: none and two are
// refused.
std::string importMsg(const std::string& name, const std::string& id, std::vector<std::string> files)
{
    return msg<pm::CImportProject>([&](auto& m) {
        m.set_file_name(name);
        m.set_project_id(id);
        for (auto& f : files)
            m.add_file_datas(f);
    });
}
std::string saveAsMsg(const std::string& name, const std::string& id)
{
    return msg<pm::CSaveAsCurProject>([&](auto& m) {
        m.set_file_name(name);
        m.set_new_project_id(id);
    });
}
std::string packMsg(const std::string& id, std::vector<std::string> files)
{
    // Serves import, export and delete of a pack; the last two pass no files.
    return msg<cp::CImportCabinetParamPack>([&](auto& m) {
        m.set_package_id(id);
        for (auto& f : files)
            m.add_file_datas(f);
    });
}
const std::string kOne = "\x08\x01";  // a payload of one byte or more for (3,2) and (3,8)

std::vector<std::string> names()
{
    std::map<SUUID, SProjectBasicInfo> list;
    device().GetProjectBasicInfos(list);
    std::vector<std::string> out;
    for (auto& e : list)
        out.push_back(e.second.project_name);
    // The map is ordered by id, so the names are sorted to let tests compare them with a fixed
    // list.
    std::sort(out.begin(), out.end());
    return out;
}

void list(std::vector<std::pair<std::string, std::string>> entries)
{
    // Replaces the device's whole list. Only id and name are filled in; the archives on disk are
    // left as they are.
    std::map<SUUID, SProjectBasicInfo> projects;
    for (auto& [id, name] : entries) {
        SProjectBasicInfo info;
        info.project_id = SUUID(id);
        info.project_name = name;
        projects[info.project_id] = info;
    }
    device().SetProjectBasicInfos(projects);
}

class ProjectRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(helper().GetSimulatorPath());
        fs::create_directories(helper().GetSimulatorPath() + "Projects");
        fs::create_directories(helper().GetSimulatorPath() + "ParamPacks");
        auto files = std::make_unique<CStandIn>();
        standIn = files.get();
        helper().SetProjectFiles(std::move(files));
        list({{kOld, "old"}});
        device().SetCurrentProjectID(SUUID(kOld));
        write(archive(kOld), "PRJold");
        // An unusual size that serves as a marker. While the width is still 1234 the project's
        // settings were kept; any other value means that defaults or a new project's settings
        // replaced them.
        device().SetCanvasSize(SSize{1234, 567});
    }
    void TearDown() override { helper().SetProjectFiles(nullptr); }
    CStandIn* standIn = nullptr;
};

// Covers the three ways through SwitchToProject: the close fails, the close succeeds, and nothing
// is open. wasOpen reports the state before the call, so it is true even when the switch fails.
TEST_F(ProjectRequests, SwitchClosesThenOpensOrKeepsTheProject)
{
    list({{kOld, "old"}, {kNew, "new"}});
    write(archive(kNew), "PRJnew");
    bool wasOpen = false;
    // A close whose save fails keeps the project open and opens nothing.
    standIn->failSave = true;
    EXPECT_FALSE(helper().SwitchToProject(kNew, wasOpen));
    EXPECT_TRUE(wasOpen);
    EXPECT_EQ(device().GetCurrentProjectID(), SUUID(kOld));
    EXPECT_EQ(device().GetCanvasSize().width, 1234);
    standIn->failSave = false;
    EXPECT_TRUE(helper().SwitchToProject(kNew, wasOpen));
    EXPECT_TRUE(wasOpen);
    EXPECT_EQ(device().GetCurrentProjectID(), SUUID(kNew));
    EXPECT_EQ(read(archive(kOld)), "PRJ" + kOld) << "saved by the close";
    // With none open nothing is saved.
    ASSERT_TRUE(helper().CloseCurProject());
    // The close just above saved the project, so the record is cleared to leave only what the next
    // switch does.
    standIn->saves.clear();
    EXPECT_TRUE(helper().SwitchToProject(kNew, wasOpen));
    EXPECT_FALSE(wasOpen);
    EXPECT_TRUE(standIn->saves.empty());
    EXPECT_EQ(device().GetCurrentProjectID(), SUUID(kNew));
}

// Uses (3,1), which unlike SwitchToProject does not save the project it leaves: saves is still
// empty after the opens here.
TEST_F(ProjectRequests, OpenChecksTheArchiveFirst)
{
    list({{kOld, "old"}, {kNew, "new"}});
    // Missing archive: nothing changes, not even the settings.
    EXPECT_EQ(send(3, 1, 0, idMsg(kNew)).result, 0);
    EXPECT_EQ(device().GetCurrentProjectID(), SUUID(kOld));
    EXPECT_EQ(device().GetCanvasSize().width, 1234);
    // An archive that does not load: project defaults and no current project,
    // so a later close saves nothing over any archive.
    write(archive(kNew), "broken");
    EXPECT_EQ(send(3, 1, 0, idMsg(kNew)).result, 0);
    EXPECT_EQ(device().GetCurrentProjectID(), GetNULL_UUID());
    EXPECT_NE(device().GetCanvasSize().width, 1234);
    // Closing with no current project answers 1 without a save, so the broken file keeps its
    // bytes.
    EXPECT_EQ(send(3, 2, 0, kOne).result, 1);
    EXPECT_TRUE(standIn->saves.empty());
    EXPECT_EQ(read(archive(kNew)), "broken");
    // One that loads becomes current.
    write(archive(kNew), "PRJnew");
    // The third code is 7 here to check that the answer repeats it.
    EXPECT_EQ(send(3, 1, 7, idMsg(kNew)).result, 1);
    EXPECT_EQ(device().GetCurrentProjectID(), SUUID(kNew));
}

TEST_F(ProjectRequests, SaveKeepsAndCloseRemovesTheRunCabinetFolder)
{
    write(runCabinetFolder() + "/CabinetParamFirstPack.xml", "<ParamList/>");
    EXPECT_EQ(send(3, 8, 0, kOne).result, 1);
    // An ASSERT, because the next lines index into saves.
    ASSERT_EQ(standIn->saves.size(), 1u);
    EXPECT_EQ(standIn->saves[0].path, archive(kOld));
    EXPECT_TRUE(standIn->saves[0].withPresets);
    EXPECT_FALSE(standIn->saves[0].removeRunFolder);
    EXPECT_TRUE(fs::exists(runCabinetFolder() + "/CabinetParamFirstPack.xml"));
    EXPECT_EQ(device().GetProjectBasicInfo(SUUID(kOld)).file_size, 3 + 35);
    EXPECT_EQ(device().GetCurrentProjectID(), SUUID(kOld));
    EXPECT_EQ(device().GetCanvasSize().width, 1234);

    EXPECT_EQ(send(3, 2, 0, kOne).result, 1);
    ASSERT_EQ(standIn->saves.size(), 2u);
    EXPECT_TRUE(standIn->saves[1].removeRunFolder);
    EXPECT_FALSE(fs::exists(runCabinetFolder()));
    EXPECT_EQ(device().GetCurrentProjectID(), GetNULL_UUID());
    EXPECT_NE(device().GetCanvasSize().width, 1234);
    // Without a current project both answer 1 and save nothing.
    EXPECT_EQ(send(3, 8, 0, kOne).result, 1);
    EXPECT_EQ(send(3, 2, 0, kOne).result, 1);
    EXPECT_EQ(standIn->saves.size(), 2u);
}

// Each part turns on one failure and checks that stored archives, list and current project are as
// before.
TEST_F(ProjectRequests, FailedSavesAreReported)
{
    standIn->failSave = true;
    EXPECT_EQ(send(3, 8, 0, kOne).result, 0);
    // A close that cannot save keeps the project open with its settings.
    EXPECT_EQ(send(3, 2, 0, kOne).result, 0);
    EXPECT_EQ(device().GetCurrentProjectID(), SUUID(kOld));
    EXPECT_EQ(device().GetCanvasSize().width, 1234);
    EXPECT_EQ(read(archive(kOld)), "PRJold");

    // Save-as: a failed save, or a failed rename, keeps what is stored.
    write(archive(kNew), "PRJkept");
    EXPECT_EQ(send(3, 9, 0, saveAsMsg("copy", kNew)).result, 0);
    standIn->failSave = false;
    standIn->failRename = true;
    // The save now works and the rename after it fails. "PRJkept" can survive this only if the
    // copy is prepared elsewhere and put in place once both steps are done.
    EXPECT_EQ(send(3, 9, 0, saveAsMsg("copy", kNew)).result, 0);
    EXPECT_EQ(read(archive(kNew)), "PRJkept");
    EXPECT_EQ(names(), std::vector<std::string>{"old"});
    standIn->failRename = false;
    EXPECT_EQ(send(3, 9, 0, saveAsMsg("copy", kNew)).result, 1);
    // The save alone would have left "PRJ" and the id of "old", so this text shows that the rename
    // ran on the copy.
    EXPECT_EQ(read(archive(kNew)), "PRJcopy");
    EXPECT_EQ(names(), (std::vector<std::string>{"copy", "old"}));
    // Save-as does not switch to the copy; the old project stays current and its run folder is
    // kept.
    EXPECT_EQ(device().GetCurrentProjectID(), SUUID(kOld));
    EXPECT_FALSE(standIn->saves.back().removeRunFolder);
    // Only the archives are left: no temporary file or folder.
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(helper().GetSimulatorPath() + "Projects"))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    // The new id begins with 0000 and the old one with 0123, so this is already sorted order.
    EXPECT_EQ(left, (std::vector<std::string>{fs::path(archive(kNew)).filename().string(),
                                              fs::path(archive(kOld)).filename().string()}));
    // The all-zero id stands for no project, so it is refused as a target.
    EXPECT_EQ(send(3, 9, 0, saveAsMsg("copy", kNull)).result, 0);
}

// The broken uploads all aim at the id of the stored project, where a careless overwrite would
// show.
TEST_F(ProjectRequests, ImportKeepsTheStoredArchiveUnlessTheNewOneIsWhole)
{
    const std::map<std::string, std::string> before = tree();
    struct SCase {
        const char* name;
        std::string payload;
    };
    const std::vector<SCase> broken = {
        {"not an archive", importMsg("x", kOld, {"garbage"})},
        {"empty element", importMsg("x", kOld, {""})},
        {"no element", importMsg("x", kOld, {})},
        {"two elements", importMsg("x", kOld, {"PRJa", "PRJb"})},
    };
    for (const SCase& c : broken) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(send(3, 5, 0, c.payload).result, 0);
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(names(), std::vector<std::string>{"old"});
    }
    EXPECT_EQ(send(3, 5, 0, importMsg("fresh", kOld, {"PRJwhatever"})).result, 1);
    // The name in the request wins over the one inside the upload, "whatever".
    EXPECT_EQ(read(archive(kOld)), "PRJfresh");
    // The import had the same id, so it replaced the entry "old" instead of adding a second one.
    EXPECT_EQ(names(), std::vector<std::string>{"fresh"});
}

// "_back" is appended until the name is free: "Show" is taken, so is "Show_back", and
// "Show_back_back" is used. Names are compared with case, so "show" is free and stays as it is.
TEST_F(ProjectRequests, ImportedNamesAreMadeUnique)
{
    list({{kOld, "Show"}, {"00000000-0000-0000-0000000000000002", "Show_back"}});
    EXPECT_EQ(send(3, 5, 0, importMsg("Show", kNew, {"PRJ"})).result, 1);
    EXPECT_EQ(device().GetProjectBasicInfo(SUUID(kNew)).project_name, "Show_back_back");
    const std::string third = "00000000-0000-0000-0000000000000003";
    EXPECT_EQ(send(3, 5, 0, importMsg("show", third, {"PRJ"})).result, 1);
    EXPECT_EQ(device().GetProjectBasicInfo(SUUID(third)).project_name, "show");
}

// An export that has nothing whole to send answers with twenty zero bytes, both for projects and
// for packs.
TEST_F(ProjectRequests, ExportSendsTheArchiveOrTwentyZeroBytes)
{
    // Large enough for several frames, with a value that changes at each byte and is zero at every
    // 256th. A lost byte, or text handling that stops at zero, would show in the comparison.
    std::string big(70000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    write(archive(kNew), big);
    SAnswer a = send(3, 6, 0, idMsg(kNew));
    EXPECT_EQ(a.data, big);
    ASSERT_EQ(a.frames.size(), 3u);
    // 70000 bytes split into two payloads of 32768 and a rest of 4464; the 19 are the bytes around
    // the payload.
    EXPECT_EQ(a.frames[2].size(), 4464u + 19);
    for (const auto& f : a.frames)
        EXPECT_EQ(f[14] | (f[15] << 8), 3);

    LogCapture log;
    standIn->shortRead = true;
    a = send(3, 6, 0, idMsg(kNew));
    EXPECT_EQ(a.data, std::string(20, '\0'));
    // One log line for each short read. The count is cumulative, so the pack export below brings
    // it to 2.
    EXPECT_EQ(log.count("reads short"), 1u);
    write(packArchive(kPack), "pack bytes");
    EXPECT_EQ(send(4, 2, 0, packMsg(kPack, {})).data, std::string(20, '\0'));
    EXPECT_EQ(log.count("reads short"), 2u);
    standIn->shortRead = false;
    EXPECT_EQ(send(4, 2, 0, packMsg(kPack, {})).data, "pack bytes");
    // Missing and empty files.
    EXPECT_EQ(send(3, 6, 0, idMsg("00000000-0000-0000-0000000000000009")).data, std::string(20, '\0'));
    write(archive(kNew), "");
    EXPECT_EQ(send(3, 6, 0, idMsg(kNew)).data, std::string(20, '\0'));
}

// An id becomes part of a file path, so text in any other form must be refused before a path is
// built from it. Each bad id goes through nine requests, and the files, list, current project and
// settings must stay the same.
TEST_F(ProjectRequests, IdsThatAreNoIdTextChangeNothing)
{
    write(packArchive(kPack), "pack");
    const std::map<std::string, std::string> before = tree();
    std::string lower = kOld;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    // Covers path steps, lower case, empty text, and one character too many or too few. The last
    // three have the right length but contain a slash, an underscore in place of a dash, and a G,
    // which is no hex digit.
    const std::vector<std::string> ids = {"../../canary", lower, "", "..", ".", kOld + "0", kOld.substr(1),
                                          "0123ABCD-0000-1111-2222333344445/55", "0123ABCD_0000-1111-2222333344445555",
                                          "0123ABCD-0000-1111-22223333444G5555"};
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(send(3, 1, 0, idMsg(id)).result, 0);
        EXPECT_EQ(send(3, 4, 0, idMsg(id)).result, 0);
        EXPECT_EQ(send(3, 5, 0, importMsg("n", id, {"PRJ"})).result, 0);
        EXPECT_EQ(send(3, 6, 0, idMsg(id)).data, std::string(20, '\0'));
        EXPECT_EQ(send(3, 7, 0, msg<pm::CRenameProject>([&](auto& m) {
                           m.set_project_id(id);
                           m.set_project_name("n");
                       })).result,
                  0);
        EXPECT_EQ(send(3, 9, 0, saveAsMsg("n", id)).result, 0);
        EXPECT_EQ(send(4, 1, 0, packMsg(id, {"PK"})).result, 0);
        EXPECT_EQ(send(4, 2, 0, packMsg(id, {})).data, std::string(20, '\0'));
        EXPECT_EQ(send(4, 3, 0, packMsg(id, {})).result, 0);
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(names(), std::vector<std::string>{"old"});
        EXPECT_EQ(device().GetCurrentProjectID(), SUUID(kOld));
        EXPECT_EQ(device().GetCanvasSize().width, 1234);
    }
    EXPECT_TRUE(standIn->saves.empty());
}

TEST_F(ProjectRequests, DeleteRenameAndNewProject)
{
    // The archive path without its extension names a folder beside the archive; a delete has to
    // remove both.
    fs::create_directories(fs::path(archive(kOld)).replace_extension());
    EXPECT_EQ(send(3, 4, 0, idMsg(kOld)).result, 1);
    EXPECT_FALSE(fs::exists(archive(kOld)));
    EXPECT_FALSE(fs::exists(fs::path(archive(kOld)).replace_extension()));
    EXPECT_TRUE(names().empty());
    // Deleting the current project removes its files and entry but does not close it.
    EXPECT_EQ(device().GetCurrentProjectID(), SUUID(kOld));

    const std::string add = msg<pm::CAddNewProject>([](auto& m) {
        m.set_project_name("fresh");
        // Sent in lower case, yet the project is found under the upper-case id below. The requests
        // in the id test refuse lower case.
        m.set_project_id("abcdef01-0000-1111-2222333344445555");
        m.set_canvas_width(1920);
        m.set_canvas_height(1080);
        m.set_canvas_framerate(60);
        m.set_failover_behavior(2);
    });
    EXPECT_EQ(send(3, 3, 0, add).result, 1);
    const SUUID added("ABCDEF01-0000-1111-2222333344445555");
    EXPECT_EQ(device().GetCurrentProjectID(), added);
    const SProjectBasicInfo info = device().GetProjectBasicInfo(added);
    EXPECT_EQ(info.project_name, "fresh");
    EXPECT_EQ(info.first_version, 1);
    EXPECT_EQ(info.second_version, 2);
    EXPECT_EQ(info.file_size, 3072);
    EXPECT_EQ(device().GetCanvasSize().width, 1920);

    write(archive(added.ToString()), "PRJfresh");
    EXPECT_EQ(send(3, 7, 0, msg<pm::CRenameProject>([&](auto& m) {
                       m.set_project_id(added.ToString());
                       m.set_project_name("renamed");
                   })).result,
              1);
    EXPECT_EQ(device().GetProjectBasicInfo(added).project_name, "renamed");
    EXPECT_EQ(read(archive(added.ToString())), "PRJrenamed");
}

// A canvas layout must come as exactly one element, like a project import. Codes without an
// operation answer 0 instead of staying silent.
TEST_F(ProjectRequests, CanvasLayoutAndUnknownOperations)
{
    EXPECT_EQ(send(3, 10, 0, msg<pm::CImportCanvasLayout>([](auto& m) { m.add_file_datas("<Layer/>"); })).result, 1);
    EXPECT_EQ(send(3, 10, 0, msg<pm::CImportCanvasLayout>([](auto& m) {
                       m.add_file_datas("a");
                       m.add_file_datas("b");
                   })).result,
              0);
    // The temporary file beside the archive must be gone after both the accepted and the refused
    // request.
    EXPECT_FALSE(fs::exists(archive(kOld) + "temp.calf"));
    EXPECT_EQ(send(3, 11, 0, "").result, 0);
    EXPECT_EQ(send(3, 0, 0, "").result, 0);
    // Under (4,4) the third code picks the operation: 0 and 1 are used in the pack test, 2 is
    // unknown.
    EXPECT_EQ(send(4, 4, 2, "").result, 0);
    EXPECT_EQ(send(4, 6, 0, "").result, 0);
}

TEST_F(ProjectRequests, PackRequests)
{
    // A broken upload over a stored pack keeps it byte for byte.
    write(packArchive(kPack), "stored pack");
    const std::map<std::string, std::string> before = tree();
    EXPECT_EQ(send(4, 1, 0, packMsg(kPack, {"not a zip"})).result, 0);
    EXPECT_EQ(send(4, 1, 0, packMsg(kPack, {})).result, 0);
    EXPECT_EQ(send(4, 1, 0, packMsg(kPack, {"a", "b"})).result, 0);
    EXPECT_EQ(tree(), before);

    // The restore-default keeps the built-in packs' files and removes the others'.
    {
        // Registers one built-in pack under the id kNew; files carrying the id kOld belong to no
        // built-in pack.
        SCabinetLibPackInfo builtIn;
        builtIn.packId = SUUID(kNew);
        builtIn.bBuiltIn = true;
        device().AddCabinetLibPackInfo(builtIn);
        const std::string packs = CConfigure().GetParamPacksDirPath() + "/";
        // The last name is wrapped in std::string because all elements of the list need one type
        // for it to be deduced. It ends in .txt, so it is kept although ".cbp" occurs in it.
        for (const std::string& name : {kNew + ".cbp", kOld + ".cbp", kOld + "_sub.scbp", kOld + "/a.rcvbp",
                                        std::string("notes.cbp.txt")}) {
            write(packs + name, name);
        }
        EXPECT_EQ(send(4, 5, 0, msg<cp::CRestoreDefaultParamPack>([](auto& m) { m.add_reserve(3); })).result, 1);
        EXPECT_TRUE(fs::exists(packs + kNew + ".cbp"));
        EXPECT_TRUE(fs::exists(packs + "notes.cbp.txt"));
        EXPECT_FALSE(fs::exists(packs + kOld + ".cbp"));
        EXPECT_FALSE(fs::exists(packs + kOld + "_sub.scbp"));
        EXPECT_FALSE(fs::exists(packs + kOld));
        fs::remove_all(packs);
    }
    EXPECT_EQ(send(4, 4, 0, msg<cp::CSetCabinetParamPackZOrder>([](auto& m) { m.set_package_id(kPack); })).result,
              1);
    EXPECT_EQ(send(4, 4, 1, msg<cp::CSetCabinetParamFirstPack>([](auto& m) { m.set_package_id(kPack); })).result,
              1);

    const std::string folder = helper().GetMiravoAuxiliary()->GetParamPacksRootPath(prc(), kPack);
    write(folder + "CabinetPackage/manifest.xml", "<CabinetPackage/>");
    // A pack can own three things: its archive, its folder and its sub file. The delete must clear
    // all of them.
    write(helper().GetMiravoAuxiliary()->GetParamPacksSubPath(prc(), kPack), "sub");
    EXPECT_EQ(send(4, 3, 0, packMsg(kPack, {})).result, 1);
    EXPECT_FALSE(fs::exists(packArchive(kPack)));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(helper().GetMiravoAuxiliary()->GetParamPacksSubPath(prc(), kPack)));
    // Deleting a pack that is already gone still answers 1.
    EXPECT_EQ(send(4, 3, 0, packMsg(kPack, {})).result, 1);
}

// Four threads run twenty rounds: one opens, one closes and two read the current data. Their
// results are ignored, as each depends on which call came first.
TEST_F(ProjectRequests, OpenCloseAndCurrentDataRunOneAtATime)
{
    write(archive(kNew), "PRJnew");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the thread is starting.
        threads.emplace_back([t] {
            for (int i = 0; i < 20; ++i) {
                std::vector<char> data;
                if (t == 0)
                    helper().OpenProject(kNew);
                else if (t == 1)
                    helper().CloseCurProject();
                else
                    helper().GetCurProjectData(data, SProjectContainInfo(), false);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // Exactly 1 means that counted calls did happen and no two overlapped; with none at all it
    // would be 0.
    EXPECT_EQ(standIn->most.load(), 1);
}

TEST_F(ProjectRequests, CurrentDataBeforeTheDefaultProjectLoaded)
{
    std::vector<char> data;
    helper().GetCurProjectData(data, SProjectContainInfo(), false);
    // The stored file as SetUp wrote it. A save would have put the id after "PRJ", so the data was
    // read and not saved anew.
    EXPECT_EQ(std::string(data.begin(), data.end()), "PRJold");
    device().SetCurrentProjectID(GetNULL_UUID());
    helper().GetCurProjectData(data, SProjectContainInfo(), false);
    // data still held the earlier bytes, so the call must empty it when no project is current.
    EXPECT_TRUE(data.empty());
}

// Over the real archive layer: saves write whole archives, a stored file that
// is not an archive is never taken for one, and a refused import keeps what
// is stored.
// The real archive layer with project "old" saved by (3,8) as current.
void saveOldOverArchiveLayer()
{
    helper().SetProjectFiles(nullptr);
    fs::remove_all(helper().GetSimulatorPath());
    write(archive(kOld), "old archive");
    list({{kOld, "old"}});
    device().SetCurrentProjectID(SUUID(kOld));
    EXPECT_EQ(send(3, 8, 0, kOne).result, 1);
}

TEST(ProjectRequestsOverArchiveLayer, RealArchivesAndRefusedImports)
{
    saveOldOverArchiveLayer();
    const std::string saved = read(archive(kOld));
    // Zip files begin with the letters PK.
    EXPECT_EQ(saved.substr(0, 2), "PK");
    EXPECT_EQ(send(3, 9, 0, saveAsMsg("copy", kNew)).result, 1);
    EXPECT_EQ(read(archive(kNew)).substr(0, 2), "PK");
    EXPECT_EQ(send(3, 5, 0, importMsg("x", kOld, {"new archive"})).result, 0);
    EXPECT_EQ(read(archive(kOld)), saved);
    // The export returns the archive as saved, which also shows that the refused import left it
    // readable.
    EXPECT_EQ(send(3, 6, 0, idMsg(kOld)).data, saved);
    // Nothing of a save is left beside the archives.
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(fs::path(archive(kOld)).parent_path()))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected{fs::path(archive(kOld)).filename().string(),
                                      fs::path(archive(kNew)).filename().string()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

// Archives past the unpack bounds, as a project and as a cabinet pack:
// op_result 0 with the refusal line, and what is stored stays byte for byte.
TEST(ProjectRequestsOverArchiveLayer, ArchivesPastTheUnpackBoundsAreRefused)
{
    // Sets the limit to 1 MiB. It is in place before the first save, so ordinary archives are also
    // handled under it.
    storage_test::CScopedEnv limit("BEXON_UNZIP_MAX_BYTES", "1048576");
    saveOldOverArchiveLayer();
    write(packArchive(kPack), "stored pack");
    const std::map<std::string, std::string> before = tree();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"expand past the limit of 1048576 bytes",
         storage_test::craftedArchive({storage_test::deflatedRecord("BasicInformation", std::string(2 << 20, ' '))})},
        {"entries 0 and 1 overlap", storage_test::overlappingArchive("BasicInformation", "CabinetPackage/x",
                                                                     std::string(1000, 'x'))},
    };
    for (const auto& [line, bytes] : cases) {
        SCOPED_TRACE(line);
        // Created anew for each case, so the count of 3 below covers just these three requests:
        // over a stored project, under a new id, and over a stored pack.
        LogCapture log;
        EXPECT_EQ(send(3, 5, 0, importMsg("bomb", kOld, {bytes})).result, 0);
        EXPECT_EQ(send(3, 5, 0, importMsg("bomb", kNew, {bytes})).result, 0);
        EXPECT_EQ(send(4, 1, 0, packMsg(kPack, {bytes})).result, 0);
        EXPECT_EQ(log.count(line), 3u);
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(names(), std::vector<std::string>{"old"});
    }
}

// A setting made by request is in its own block of the saved archive: the
// brightness of (5,9,1), saved with (3,8), is what the exported archive's
// GlobalColor block holds.
TEST(ProjectRequestsOverArchiveLayer, ASettingIsSavedInItsOwnBlock)
{
    helper().SetProjectFiles(nullptr);
    fs::remove_all(helper().GetSimulatorPath());
    list({{kOld, "old"}});
    device().SetCurrentProjectID(SUUID(kOld));
    ProjectOperate::GlobalColor::CSetGlobalBrightness brightness;
    brightness.set_brightness(37);
    // The brightness is set while the project is current and reaches the archive only through the
    // save that follows.
    EXPECT_EQ(send(5, 9, 1, brightness.SerializeAsString()).result, 1);
    EXPECT_EQ(send(3, 8, 0, kOne).result, 1);

    const std::string exported = send(3, 6, 0, idMsg(kOld)).data;
    // unzip needs a file, so the exported bytes are written out and removed again once the member
    // is read.
    const std::string copy = (g_projectRequestsHome / "exported.prjz").string();
    write(copy, exported);
    std::string member;
    ASSERT_EQ(storage_test::runCommand("unzip -p " + storage_test::quoted(copy) + " Functions", &member), 0);
    fs::remove(copy);
    // GlobalColor is looked up at the top level of the member, next to any other blocks.
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(member.c_str(), member.size()), tinyxml2::XML_SUCCESS) << member;
    const tinyxml2::XMLElement* global = doc.FirstChildElement("GlobalColor");
    ASSERT_NE(global, nullptr) << member;
    ASSERT_NE(global->FirstChildElement("Brightness"), nullptr) << member;
    EXPECT_STREQ(global->FirstChildElement("Brightness")->GetText(), "37");
    // The block holds its own setting and must not contain a GlobalHDRInfo element.
    EXPECT_EQ(global->FirstChildElement("GlobalHDRInfo"), nullptr);
}

}  // namespace

}  // namespace project_requests_test
