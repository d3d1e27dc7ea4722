/*
 * Checks the paths built below the simulator root and the sub-packs cut out of cabinet packs.
 * Tests that touch files first make a scoped home, which points HOME at a temporary folder, and
 * then ask a CMiravoAuxiliary for paths, so nothing lands in the real home. Path parts that are
 * not a single component must give an empty string. The sub-pack tests build real zip archives
 * with two helpers, one packing given entries and one listing what an archive holds, and look at
 * the folders left behind. Two objects carry state that makes order matter: the global application
 * path, and the last upgrade kind an object was asked for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/configure.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/CZipImplement.h"

namespace {

// HOME (and the user-dirs file) below a temporary folder for one test.
class CScopedHome {
public:
    CScopedHome()
    {
        const char* home = std::getenv("HOME");
        // getenv gives null for an unset variable, and a string cannot be built from null, so that
        // case is kept as empty text.
        m_old = home != nullptr ? home : "";
        std::string pattern = (std::filesystem::temp_directory_path() / "bexon-aux-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so the pattern itself then holds the
        // name of the new folder.
        if (mkdtemp(pattern.data()) != nullptr)
            m_home = pattern;
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home + "/.config").c_str(), 1);
    }
    ~CScopedHome()
    {
        setenv("HOME", m_old.c_str(), 1);
        // With an error code remove_all reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
    }
    const std::string& path() const { return m_home; }

private:
    std::string m_old;
    std::string m_home;
};

TEST(MiravoAuxiliary, PathsBelowTheSimulatorRoot)
{
    CScopedHome home;
    CMiravoAuxiliary aux;
    const std::string root = aux.GetSimulatorRootPath();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(root.rfind(home.path(), 0), 0u);
    EXPECT_TRUE(root.ends_with("/Vantrel/Miravo/Simulators/Processor/"));
    EXPECT_EQ(aux.GetRunParamTempPath("P"), root + "P/Projects/ProjectCabParams");
    EXPECT_EQ(aux.GetCabParamFilePath("P", "K", "n"), root + "P/ParamPacks/K/CabinetPackage/n.rcvbp");
    // Three dots are an ordinary folder name; just one or two dots have a special meaning in a
    // path.
    EXPECT_FALSE(aux.GetCabParamFilePath("P", "...", "n").empty());
}

TEST(MiravoAuxiliary, ProjectAndPackPaths)
{
    CScopedHome home;
    CMiravoAuxiliary aux;
    const std::string root = aux.GetSimulatorRootPath();
    EXPECT_EQ(aux.GetProjectDirPath("P", "J", false), root + "P/Projects/J.prjz");
    EXPECT_EQ(aux.GetProjectDirPath("P", "J", true), root + "P/Projects/J_temp.prjz");
    EXPECT_EQ(aux.GetParamPacksPath("P", "K"), root + "P/ParamPacks/K.cbp");
    EXPECT_EQ(aux.GetParamPacksSubPath("P", "K"), root + "P/ParamPacks/K_sub.scbp");
    // Each bad part is tried in the processor position and in the project or pack position, since
    // a check on one would not cover the other.
    for (const std::string& bad : {std::string(".."), std::string("a/b"), std::string()}) {
        EXPECT_EQ(aux.GetProjectDirPath(bad, "J", false), "") << bad;
        EXPECT_EQ(aux.GetProjectDirPath("P", bad, true), "") << bad;
        EXPECT_EQ(aux.GetParamPacksPath("P", bad), "") << bad;
        EXPECT_EQ(aux.GetParamPacksSubPath(bad, "K"), "") << bad;
    }
}

TEST(MiravoAuxiliary, CurrentRunDirEndsInASlash)
{
    // The application path is a global shared by the whole test process, so it is put back at the
    // end.
    const std::string old = g_appPathDir;
    CMiravoAuxiliary aux;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/opt/bexon/", "/opt/bexon/"},
        {"/opt/bexon/BexonService", "/opt/bexon/"},
        {"", "./"},
    };
    // A path that already ends in a slash is kept, otherwise its last component is cut:
    // "/opt/bexon/BexonService" becomes "/opt/bexon/". Empty text becomes "./", so a file name can
    // still be added.
    for (const auto& [app, expected] : cases) {
        g_appPathDir = app;
        EXPECT_EQ(aux.GetCurrentRunDirPath(), expected) << app;
    }
    g_appPathDir = old;
}

// Writes a zip archive of the given entries and texts.
void writeArchive(const std::string& folder, const std::string& archive,
                  const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Clearing the source folder first keeps entries of an earlier archive out of this one.
    std::filesystem::remove_all(folder);
    for (const auto& [name, text] : entries) {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    CZipImplement zip;
    // A failed ASSERT leaves only this helper; the calling test goes on and fails again at its own
    // checks.
    ASSERT_TRUE(zip.Zip_PackFiles(folder, archive));
    std::filesystem::remove_all(folder);
}

std::vector<std::string> entriesOf(const std::string& archive, const std::string& scratch)
{
    // Unpacks into the scratch folder and lists regular files by their path relative to it. An
    // archive that does not unpack gives an empty list.
    std::vector<std::string> names;
    CZipImplement zip;
    if (!zip.Zip_UnPackFiles(archive, scratch))
        return names;
    for (const auto& item : std::filesystem::recursive_directory_iterator(scratch))
        if (item.is_regular_file())
            names.push_back(std::filesystem::relative(item.path(), scratch).string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    std::filesystem::remove_all(scratch);
    return names;
}

TEST(MiravoAuxiliary, SubPackHoldsTheConfigurationAndXmlFiles)
{
    CScopedHome home;
    const std::string pack = home.path() + "/packs/K.cbp";
    std::filesystem::create_directories(home.path() + "/packs");
    writeArchive(home.path() + "/src", pack,
                 {{"CabinetPackage/a.rcvcfg", "a"}, {"CabinetPackage/b.xml", "<b/>"}, {"CabinetPackage/c.rcvbp", "c"},
                  {"CabinetPackage/d.png", "d"}, {"other.xml", "o"}});
    CMiravoAuxiliary aux;
    const std::string sub = home.path() + "/packs/K_sub.scbp";
    aux.CreateSubData(pack, sub);
    // The files sit at the root of the sub-pack, without their CabinetPackage folder. The .rcvbp
    // and .png files are left out, and so is other.xml, which lies outside that folder.
    EXPECT_EQ(entriesOf(sub, home.path() + "/check"), (std::vector<std::string>{"a.rcvcfg", "b.xml"}));
    // The whole pack stays unpacked beside its archive, in a folder named without the extension:
    // K.cbp gives K.
    EXPECT_TRUE(std::filesystem::exists(home.path() + "/packs/K/CabinetPackage/c.rcvbp"));
    // unzip gives a second opinion on the archive, independent of CZipImplement, but only where it
    // is installed.
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq '" + sub + "' >/dev/null").c_str()), 0);
    }

    // A pack that does not unpack, or has no CabinetPackage folder, makes no sub-pack.
    const std::string bare = home.path() + "/packs/L.cbp";
    writeArchive(home.path() + "/src", bare, {{"x.xml", "<x/>"}});
    aux.CreateSubData(bare, home.path() + "/packs/L_sub.scbp");
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/packs/L_sub.scbp"));
    std::ofstream(home.path() + "/packs/M.cbp") << "not a zip";
    aux.CreateSubData(home.path() + "/packs/M.cbp", home.path() + "/packs/M_sub.scbp");
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/packs/M_sub.scbp"));
}

TEST(MiravoAuxiliary, RefusesPartsThatAreNotOneComponent)
{
    CScopedHome home;
    CMiravoAuxiliary aux;
    // The length 3 keeps the zero byte inside the text; built from the bare literal, the string
    // would end after "a" and be a valid part.
    for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                   std::string("a\\b"), std::string("a\0b", 3), std::string("/")}) {
        EXPECT_EQ(aux.GetRunParamTempPath(bad), "") << bad;
        EXPECT_EQ(aux.GetCabParamFilePath(bad, "K", "n"), "") << bad;
        EXPECT_EQ(aux.GetCabParamFilePath("P", bad, "n"), "") << bad;
        EXPECT_EQ(aux.GetCabParamFilePath("P", "K", bad), "") << bad;
    }
}

}  // namespace

namespace {

TEST(MiravoAuxiliary, EveryPackPathRefusesAPackThatIsNotOneComponent)
{
    CScopedHome home;
    CMiravoAuxiliary aux;
    for (const std::string& bad : {std::string(".."), std::string("a/b"), std::string("."), std::string()}) {
        EXPECT_EQ(aux.GetParamPacksPath("P", bad), "") << bad;
        EXPECT_EQ(aux.GetParamPacksSubPath("P", bad), "") << bad;
        EXPECT_EQ(aux.GetCabParamFilePath("P", bad, "n"), "") << bad;
        EXPECT_EQ(aux.GetCabUpgradeFilePath("P", bad, "card"), "") << bad;
        EXPECT_EQ(aux.GetCabUpgradeFilePath("P", "K", bad), "") << bad;
        EXPECT_EQ(aux.GetUpgradeFilePath(bad, 0), "") << bad;
    }
}

TEST(MiravoAuxiliary, CabinetFirmwareAndUpgradeFiles)
{
    CScopedHome home;
    CMiravoAuxiliary aux;
    const std::string root = aux.GetSimulatorRootPath();
    // The extension is added only where it is needed: "card" becomes "card.hex", while
    // "card.hex.bak" stays as it is although it does not end in .hex.
    const std::vector<std::pair<std::string, std::string>> firmware = {
        {"card", "card.hex"}, {"card.hex", "card.hex"}, {"card.hex.bak", "card.hex.bak"}};
    for (const auto& [name, file] : firmware)
        EXPECT_EQ(aux.GetCabUpgradeFilePath("P", "K", name), root + "P/ParamPacks/K/CabinetPackage/" + file) << name;

    // Kinds in turn: -1 repeats the last kind given, an unknown kind names nothing.
    const std::vector<std::pair<int, std::string>> kinds = {
        {0, "CurUpgradeFile.fw"}, {1, "CurFontFile.bin"}, {3, "CurImage.zip"}, {2, "CurLogFile.bmp"},
        {-1, "CurLogFile.bmp"},   {7, ""},                {-1, ""},            {1, "CurFontFile.bin"},
        {-1, "CurFontFile.bin"},
    };
    // The rows depend on their order, because one object remembers the kind. After 7 even the -1
    // row gives an empty path, so an unknown kind is remembered too.
    for (const auto& [kind, file] : kinds)
        EXPECT_EQ(aux.GetUpgradeFilePath("P", kind), file.empty() ? "" : root + "P/Upgrade/" + file) << kind;
    // A new object starts at kind 0. The object above was last given kind 1, so this also shows
    // that the memory belongs to the object.
    EXPECT_EQ(CMiravoAuxiliary().GetUpgradeFilePath("P", -1), root + "P/Upgrade/CurUpgradeFile.fw");
}

TEST(MiravoAuxiliary, DocumentsAndTemporaryFolders)
{
    CScopedHome home;
    // The folder must be absent beforehand, so that its existence below shows that asking for the
    // path created it.
    std::filesystem::remove_all(home.path() + "/Documents");
    CMiravoAuxiliary aux;
    const std::string documents = aux.GetDocumentDirPath();
    EXPECT_EQ(documents, home.path() + "/Documents");
    EXPECT_TRUE(std::filesystem::is_directory(documents));
    EXPECT_EQ(aux.GetSimulatorRootPath(), documents + "/Vantrel/Miravo/Simulators/Processor/");
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset and gives /tmp.
    EXPECT_EQ(aux.GetTempDirPath(), tmp != nullptr && *tmp != '\0' ? std::string(tmp) : std::string("/tmp"));
}

TEST(MiravoAuxiliary, SubPackListedByUnzip)
{
    if (std::system("command -v unzip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unzip is not installed";
    CScopedHome home;
    const std::string folder = home.path() + "/a.b";
    std::filesystem::create_directories(folder);
    writeArchive(home.path() + "/src", folder + "/pack.cbp",
                 {{"CabinetPackage/a.rcvcfg", "a"}, {"CabinetPackage/b.xml", "<b/>"}, {"CabinetPackage/c.rcvbp", "c"}});
    CMiravoAuxiliary aux;
    const std::string sub = home.path() + "/pack_sub.scbp";
    aux.CreateSubData(folder + "/pack.cbp", sub);
    const std::string listing = home.path() + "/listing.txt";
    // The -Z1 option prints bare entry names, one per line, so each line read below is one entry.
    ASSERT_EQ(std::system(("unzip -Z1 '" + sub + "' > '" + listing + "'").c_str()), 0);
    std::ifstream in(listing);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        names.push_back(line);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.rcvcfg", "b.xml"}));
}

TEST(MiravoAuxiliary, SubPackBaseComesFromTheExtensionOnly)
{
    CScopedHome home;
    // No extension in the file name: the base is the whole path, never the
    // folder's name up to its dot.
    const std::string folder = home.path() + "/a.b";
    writeArchive(home.path() + "/src", folder + "/pack", {{"CabinetPackage/b.xml", "<b/>"}});
    CMiravoAuxiliary aux;
    aux.CreateSubData(folder + "/pack", home.path() + "/none.scbp");
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/pack_sub/CabinetPackage"));
    // Cutting the full path at its last dot would take "a.b/pack" back to "a" and unpack outside
    // the folder; this check and the next rule that out.
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/a_sub"));
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/a"));
}

}  // namespace
