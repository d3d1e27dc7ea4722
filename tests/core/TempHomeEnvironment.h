#pragma once
// A temporary home folder for every test of a program, so the documents
// folder and everything below it stay inside it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

class CTempHome : public ::testing::Environment {
public:
    // The folder's name starts with prefix.
    explicit CTempHome(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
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
