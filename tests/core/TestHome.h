#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Platform.h"

// A temporary HOME for the whole test program, removed at exit, with the
// board root below it ("board"): tests run side by side, each with its own.
class TestHome {
public:
    static const std::filesystem::path& path()
    {
        static TestHome home;
        return home.m_path;
    }

private:
    TestHome()
    {
        char pattern[] = "/tmp/bexon-core-test-XXXXXX";
        m_path = mkdtemp(pattern);
        setenv("HOME", m_path.c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        setenv("XDG_CONFIG_HOME", (m_path / ".config").c_str(), 1);
        // In the environment too, so that a platform reset keeps it.
        setenv("BEXON_BOARD_ROOT", (m_path / "board").c_str(), 1);
        platform::desktop::SetBoardRoot((m_path / "board").string());
    }
    ~TestHome()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::filesystem::path m_path;
};
