// Every test of this program sees a temporary home folder, so the
// documents folder and everything below it stay inside it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

class CTempHome : public ::testing::Environment {
public:
    CTempHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bexon-layout-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_home = pattern;
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home + "/.config").c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!m_home.empty())
            std::filesystem::remove_all(m_home, ec);
    }

private:
    std::string m_home;
};

[[maybe_unused]] ::testing::Environment* const g_home = ::testing::AddGlobalTestEnvironment(new CTempHome);

}  // namespace
