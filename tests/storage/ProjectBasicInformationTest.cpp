// The BasicInformation member: its document, which archives it accepts, and
// the project list built from it.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CProcessorKestin.h"
#include "storage/CZipImplement.h"
#include "storage/ProjectArchiveTestSupport.h"

namespace project_basic_information_test {

using namespace storage_test;

namespace {

// Checks the BasicInformation member first as a loose file written and read by the device, then
// inside archives that are renamed, given a new id or listed. Members for the reader are put
// together by hand from text, so they can lack elements or be broken in ways the writer does not
// produce. What the writer makes is parsed back into short "name=text" lines for comparison.
// Refused calls are judged by comparing files, or a whole folder tree, before and after.
const auto& g_projectBasicInformationHome = TestHome::path();
const SUUID kProcessor("01020304-0506-0708-090A0B0C0D0E0F10");
const SUUID kProject("AAAAAAAA-0000-0000-0000000000000001");
const SUUID kOther("BBBBBBBB-0000-0000-0000000000000002");

SFirmwareInfo firmware(int chip, int main, int sub)
{
    SFirmwareInfo info;
    info.chip_type = chip;
    info.main_version = main;
    info.sub_version = sub;
    return info;
}

// The document of a member with the given top-level elements.
std::string document(const std::string& body, bool bom = false)
{
    // The mark has to be the very first bytes, before the declaration. The declaration ends its
    // own line, as in the members the device writes.
    return (bom ? "\xEF\xBB\xBF" : "") + std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + body;
}

// An empty argument leaves its element out altogether, which is not the same as an empty element.
// Texts go in unescaped, so they must not hold markup characters. The version is fixed at 7 and 8,
// the numbers the tests look for after a read.
std::string memberBody(const std::string& id, const std::string& type, const std::string& name)
{
    std::string body;
    if (!id.empty())
        body += "<ProjectID>" + id + "</ProjectID>\n";
    if (!type.empty())
        body += "<ProcessorType>" + type + "</ProcessorType>\n";
    body += "<ProcessorVersion><RKVersion><FirstVersion>7</FirstVersion><SecondVersion>8</SecondVersion></RKVersion>"
            "</ProcessorVersion>\n";
    if (!name.empty())
        body += "<ProjectName>" + name + "</ProjectName>\n";
    return body;
}

// A project archive holding the given members.
void packArchive(const fs::path& archive, const std::map<std::string, std::string>& members)
{
    // A member name may contain a folder, such as "Preset/Preset3", and the path below the scratch
    // folder becomes the entry name.
    CScratch folder;
    for (const auto& [name, bytes] : members)
        writeFile(folder.path() / name, bytes);
    CZipImplement zip;
    ASSERT_TRUE(zip.Zip_PackFiles(folder.str(), archive.string()));
}

// The top-level elements of a member in order, "name=text"; a version
// element as "name=first.second" (one level down for "RKVersion").
std::vector<std::string> topLevel(const std::string& text)
{
    tinyxml2::XMLDocument doc;
    // A member has no single root element; tinyxml2 still parses it, and the loop then walks the
    // siblings at the top.
    if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        return {"<does not parse>"};
    std::vector<std::string> out;
    for (const tinyxml2::XMLElement* e = doc.FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        std::string name = e->Name();
        // SoftwareVersion holds its two numbers directly, ProcessorVersion one level down in
        // RKVersion. Without an RKVersion the pointer is null and the element is listed by its
        // text.
        const tinyxml2::XMLElement* version = e;
        if (name == "ProcessorVersion") {
            version = e->FirstChildElement("RKVersion");
            name += "/RKVersion";
        }
        const tinyxml2::XMLElement* first = version ? version->FirstChildElement("FirstVersion") : nullptr;
        const tinyxml2::XMLElement* second = version ? version->FirstChildElement("SecondVersion") : nullptr;
        // For example, 5 and 6 inside RKVersion give "ProcessorVersion/RKVersion=5.6". An element
        // with no text, whose GetText is null, gives "ProjectName=" with nothing after the sign.
        if (first != nullptr && second != nullptr)
            out.push_back(name + "=" + first->GetText() + "." + second->GetText());
        else
            out.push_back(name + "=" + (e->GetText() ? e->GetText() : ""));
    }
    return out;
}

class ProjectBasicInformation : public ::testing::Test {
protected:
    // No project is listed or made current here, so a test that needs one sets it up itself.
    ProjectBasicInformation() : d(kProcessor, true) {}
    CScratch scratch;
    CProcessorKestin d;
};

}  // namespace

TEST_F(ProjectBasicInformation, WrittenInOrderWithProcessorVersionsAndListedName)
{
    // Two entries have chip type 2, with versions 3.4 and 5.6. The member is expected to hold 5.6,
    // so the later entry counts and types 1 and 3 are passed over.
    d.SetFirmwareInfos({firmware(2, 3, 4), firmware(1, 9, 9), firmware(2, 5, 6), firmware(3, 1, 1)});
    // The name holds markup characters, so it comes back whole only if the writer escapes them.
    listProject(d, kProject, "Wall <A> & B");
    ASSERT_TRUE(d.SetCurrentProjectID(kProject));
    const fs::path member = scratch.path() / "BasicInformation";
    ASSERT_TRUE(d.WriteBasicInformation(member.string(), kProject));
    const std::string text = readAll(member);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << "no byte-order mark";
    EXPECT_EQ(topLevel(text), (std::vector<std::string>{"ProjectID=AAAAAAAA-0000-0000-0000000000000001",
                                                        "ProcessorType=12", "ProcessorVersion/RKVersion=5.6",
                                                        "SoftwareVersion=1.2", "ProjectName=Wall <A> & B"}));
    // Four spaces for each level: RKVersion is one level below the top and FirstVersion two.
    EXPECT_NE(text.find("    <RKVersion>\n        <FirstVersion>5</FirstVersion>"), std::string::npos) << "indented";
    // xmllint wants a single root, so the declaration line is removed and the elements are wrapped
    // in <w>.
    EXPECT_EQ(runCommand("(echo '<w>'; sed '/^<?xml/d' " + quoted(member.string()) +
                         "; echo '</w>') | xmllint --noout -"),
              0);

    // Without a firmware entry of chip type 2 and without a list entry.
    CProcessorKestin bare(kProcessor, true);
    ASSERT_TRUE(bare.WriteBasicInformation(member.string(), kOther));
    // The id passed in does not reach the file by itself: with nothing listed or current, the id
    // is written as zeros and the name stays empty.
    EXPECT_EQ(topLevel(readAll(member)),
              (std::vector<std::string>{"ProjectID=00000000-0000-0000-0000000000000000", "ProcessorType=12",
                                        "ProcessorVersion/RKVersion=0.0", "SoftwareVersion=1.2", "ProjectName="}));

    SNewProjectInfo info;
    info.project_id = kOther;
    info.project_name = "renamed";
    // The file still holds the bare device's 0.0, so the 5.6 expected next comes from the firmware
    // list of d. The software version is 1.0 here, where WriteBasicInformation puts 1.2.
    ASSERT_TRUE(d.ReWriteBasicInformation(member.string(), info));
    EXPECT_EQ(topLevel(readAll(member)),
              (std::vector<std::string>{"ProjectID=BBBBBBBB-0000-0000-0000000000000002", "ProcessorType=12",
                                        "ProcessorVersion/RKVersion=5.6", "SoftwareVersion=1.0",
                                        "ProjectName=renamed"}));

    // A member that cannot be written fails the writer.
    fs::create_directories(scratch.path() / "folder");
    // A folder stands at the path, so no file can be opened for writing there.
    EXPECT_FALSE(d.WriteBasicInformation((scratch.path() / "folder").string(), kProject));
    EXPECT_TRUE(fs::is_directory(scratch.path() / "folder"));
}

TEST_F(ProjectBasicInformation, ReaderAcceptsOrRefuses)
{
    const std::string id = kProject.ToString();
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
        std::string name;  // the record's name afterwards
    };
    // The name "before" marks a record whose name was not touched. It also stays in one accepted
    // case, the member without a project name, so acceptance does not depend on that element.
    const Case cases[] = {
        {"whole member", document(memberBody(id, "12", "Wall")), true, "Wall"},
        {"byte-order mark", document(memberBody(id, "12", "Wall"), true), true, "Wall"},
        {"no processor type", document(memberBody(id, "", "Wall")), true, "Wall"},
        {"no project name", document(memberBody(id, "12", "")), true, "before"},
        {"other processor type", document(memberBody(id, "22", "Wall")), false, "before"},
        {"type not a number", document(memberBody(id, "x", "Wall")), false, "before"},
        {"no project id", document(memberBody("", "12", "Wall")), false, "before"},
        {"empty project id", document("<ProjectID></ProjectID><ProjectName>Wall</ProjectName>"), false, "before"},
        {"does not parse", document("<ProjectID>" + id + "</ProjectID><ProjectName>"), false, "before"},
        {"empty file", "", false, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path member = scratch.path() / "BasicInformation";
        writeFile(member, c.bytes);
        // A new record for each case, so that nothing read in one turn can satisfy the next.
        SNewProjectInfo info;
        info.project_name = "before";
        EXPECT_EQ(d.ReadBasicInformation(member.string(), info), c.accepted);
        // In the refused cases with a wrong type the member does hold "Wall", so the name may be
        // stored only once the member is accepted.
        EXPECT_EQ(info.project_name, c.name);
        // An accepted member is used up; a refused one stays.
        EXPECT_EQ(fs::exists(member), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(info.project_id, kProject);
            EXPECT_EQ(info.first_version, 7);
            EXPECT_EQ(info.second_version, 8);
        }
    }
    SNewProjectInfo info;
    EXPECT_FALSE(d.ReadBasicInformation((scratch.path() / "missing").string(), info));
}

TEST_F(ProjectBasicInformation, RenameRewritesOnlyTheNameInsideTheArchive)
{
    const fs::path archive = scratch.path() / "Projects" / (kProject.ToString() + ".prjz");
    // A carriage return, content that is not XML and a member in a folder would each show a rename
    // that converts or drops what it repacks.
    const std::map<std::string, std::string> others = {
        {"Functions", "functions bytes\r\n"}, {"CabinetLayout", "layout"}, {"Preset/Preset3", "snapshot"}};
    std::map<std::string, std::string> members = others;
    members["BasicInformation"] = document(memberBody(kProject.ToString(), "12", "old name"));
    packArchive(archive, members);

    // The name is stored as given, extension included, and the archive stays at its old path,
    // where the next lines read it.
    ASSERT_TRUE(d.RenameProjectToFile(archive.string(), "new name.prjz"));
    // The id is kept, but the version turns from 7.8 into 0.0: the rewritten member takes it from
    // this device, which has no firmware entries.
    EXPECT_EQ(topLevel(archiveMember(archive, "BasicInformation")),
              (std::vector<std::string>{"ProjectID=" + kProject.ToString(), "ProcessorType=12",
                                        "ProcessorVersion/RKVersion=0.0", "SoftwareVersion=1.0",
                                        "ProjectName=new name.prjz"}));
    for (const auto& [name, bytes] : others)
        EXPECT_EQ(archiveMember(archive, name), bytes) << name;
    EXPECT_TRUE(unzipTests(archive));
    // Nothing but the archive is left, and the list is the caller's.
    EXPECT_EQ(treeContent(scratch.path() / "Projects").size(), 1u);
    // An empty name means the project is still not listed, so a caller that wants the new name in
    // the list has to put it there.
    EXPECT_EQ(d.GetProjectBasicInfo(kProject).project_name, "");

    // An archive of another processor type is not rewritten.
    members["BasicInformation"] = document(memberBody(kProject.ToString(), "22", "old name"));
    packArchive(archive, members);
    // The whole file is compared, so repacking the same members would count as a change if any
    // byte came out different.
    const std::string before = readAll(archive);
    EXPECT_FALSE(d.RenameProjectToFile(archive.string(), "x"));
    EXPECT_EQ(readAll(archive), before);
    EXPECT_EQ(treeContent(scratch.path() / "Projects").size(), 1u);
}

TEST_F(ProjectBasicInformation, RestampRegistersTheArchiveUnderItsNewId)
{
    const fs::path folder = scratch.path() / "Projects";
    const fs::path archive = folder / (kProject.ToString() + ".prjz");
    packArchive(archive, {{"BasicInformation", document(memberBody(kProject.ToString(), "12", "Wall"))},
                          {"CabinetLayout", "layout"}});

    // The archive holds the id of kProject; passing kOther asks for that id to be written into it
    // before it is listed.
    ASSERT_TRUE(d.LoadProjectBasicInfo(archive.string(), kOther.ToString()));
    SProjectBasicInfo entry = d.GetProjectBasicInfo(kOther);
    EXPECT_EQ(entry.project_id, kOther);
    EXPECT_EQ(entry.project_name, "Wall");
    // 7 and 8 come from the member as packed, as this device has no firmware entries to supply
    // them.
    EXPECT_EQ(entry.first_version, 7);
    EXPECT_EQ(entry.second_version, 8);
    // Measured after the call, so the listed size has to be that of the rewritten archive.
    EXPECT_EQ(entry.file_size, static_cast<int64_t>(fs::file_size(archive)));
    EXPECT_EQ(archiveMember(archive, "CabinetLayout"), "layout");

    // The list rebuilt from the folder takes the id inside the archive.
    writeFile(folder / "tempProject.prjz", readAll(archive));
    writeFile(folder / "notes.txt", "x");
    ASSERT_TRUE(d.LoadProjectBasicInfos(folder.string()));
    std::map<SUUID, SProjectBasicInfo> list;
    d.GetProjectBasicInfos(list);
    ASSERT_EQ(list.size(), 1u);
    // The file is still named after kProject, so a list keyed by file name would show that id
    // here.
    EXPECT_EQ(list.begin()->first, kOther);
    EXPECT_EQ(list.begin()->second.project_name, "Wall");
    EXPECT_EQ(list.begin()->second.file_size, static_cast<int64_t>(fs::file_size(archive)));
    // The archive, tempProject.prjz and notes.txt: a work folder left by the scan would make a
    // fourth entry.
    EXPECT_EQ(treeContent(folder).size(), 3u);

    // Refusals leave the archive and the list.
    const std::string before = readAll(archive);
    // The text is not an id, and a call that used it as part of a path would reach outside the
    // folder.
    EXPECT_FALSE(d.LoadProjectBasicInfo(archive.string(), "../../x"));
    EXPECT_FALSE(d.LoadProjectBasicInfo((folder / "missing.prjz").string(), ""));
    EXPECT_FALSE(d.LoadProjectBasicInfo((folder / "notes.txt").string(), ""));
    EXPECT_EQ(readAll(archive), before);
    // An empty path is refused before the list is touched, so one entry remains. A folder without
    // archives also returns false, but empties the list.
    EXPECT_FALSE(d.LoadProjectBasicInfos(""));
    d.GetProjectBasicInfos(list);
    EXPECT_EQ(list.size(), 1u);

    // A folder without archives empties the list.
    fs::remove(archive);
    fs::remove(folder / "tempProject.prjz");
    EXPECT_FALSE(d.LoadProjectBasicInfos(folder.string()));
    // The map still holds an entry from the call before, so the device must replace its content,
    // not just add to it.
    d.GetProjectBasicInfos(list);
    EXPECT_TRUE(list.empty());
}

TEST_F(ProjectBasicInformation, ArchiveOperationsRefuseAPathWithoutNameOrExtension)
{
    // A canary tree around the paths: nothing in it may change.
    const fs::path root = scratch.path();
    // The work folder is the archive path without its extension. For a path with no extension that
    // is the path itself, so clearing it would delete these files.
    writeFile(root / "canary" / "keep", "1");
    writeFile(root / "noext" / "keep", "2");
    writeFile(root / "keep.txt", "3");
    const std::string archive = (root / "x.prjz").string();
    // A real archive, so the path with a slash after "x.prjz" is refused for its empty file name
    // and not because nothing is there.
    packArchive(archive, {{"BasicInformation", document(memberBody(kProject.ToString(), "12", "Wall"))}});
    const auto before = treeContent(root);

    LogCapture log;
    EXPECT_FALSE(d.SaveProjectToFile((root / ".prjz").string(), true, true, SProjectContainInfo()));
    EXPECT_FALSE(d.SaveProjectToFile((root / "noext").string(), true, true, SProjectContainInfo()));
    EXPECT_FALSE(d.SaveProjectToFile((root / "x.prjz" / "").string(), true, true, SProjectContainInfo()));
    EXPECT_FALSE(d.LoadProjectFromFile("", SProjectContainInfo(), true));
    EXPECT_FALSE(d.LoadProjectFromFile((root / "canary").string(), SProjectContainInfo(), true));
    EXPECT_FALSE(d.RenameProjectToFile((root / "canary").string(), "n"));
    EXPECT_FALSE(d.RenameProjectToFile((root / ".prjz").string(), "n"));
    EXPECT_FALSE(d.LoadProjectBasicInfo((root / "noext").string(), ""));
    EXPECT_FALSE(d.LoadProjectBasicInfo((root / "canary").string(), kOther.ToString()));
    EXPECT_EQ(treeContent(root), before);
    // Nine calls were refused above and at least eight must give this reason; the tree comparison
    // covers all nine.
    EXPECT_GE(log.count("the file name needs a name and an extension"), 8u);

    // An archive path that is a folder with an extension is no archive.
    fs::create_directories(root / "dir.prjz");
    // "dir" is where the work folder for dir.prjz would go. Its file survives only if the path is
    // found to be a folder before any stale work folder is cleared.
    writeFile(root / "dir" / "keep", "4");
    const auto withFolder = treeContent(root);
    EXPECT_FALSE(d.RenameProjectToFile((root / "dir.prjz").string(), "n"));
    EXPECT_FALSE(d.LoadProjectBasicInfo((root / "dir.prjz").string(), ""));
    EXPECT_EQ(treeContent(root), withFolder);
}

}  // namespace project_basic_information_test
