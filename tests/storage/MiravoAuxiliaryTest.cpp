#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "storage/CMiravoAuxiliary.h"

namespace {

// HOME (and the user-dirs file) below a temporary folder for one test.
class CScopedHome {
public:
    CScopedHome()
    {
        const char* home = std::getenv("HOME");
        m_old = home != nullptr ? home : "";
        std::string pattern = (std::filesystem::temp_directory_path() / "bexon-aux-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_home = pattern;
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home + "/.config").c_str(), 1);
    }
    ~CScopedHome()
    {
        setenv("HOME", m_old.c_str(), 1);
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
    EXPECT_EQ(root.rfind(home.path(), 0), 0u);
    EXPECT_TRUE(root.ends_with("/Vantrel/Miravo/Simulators/Processor/"));
    EXPECT_EQ(aux.GetRunParamTempPath("P"), root + "P/Projects/ProjectCabParams");
    EXPECT_EQ(aux.GetCabParamFilePath("P", "K", "n"), root + "P/ParamPacks/K/CabinetPackage/n.rcvbp");
    EXPECT_FALSE(aux.GetCabParamFilePath("P", "...", "n").empty());
}

TEST(MiravoAuxiliary, RefusesPartsThatAreNotOneComponent)
{
    CScopedHome home;
    CMiravoAuxiliary aux;
    for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                   std::string("a\\b"), std::string("a\0b", 3), std::string("/")}) {
        EXPECT_EQ(aux.GetRunParamTempPath(bad), "") << bad;
        EXPECT_EQ(aux.GetCabParamFilePath(bad, "K", "n"), "") << bad;
        EXPECT_EQ(aux.GetCabParamFilePath("P", bad, "n"), "") << bad;
        EXPECT_EQ(aux.GetCabParamFilePath("P", "K", bad), "") << bad;
    }
}

}  // namespace
