#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <spdlog/spdlog.h>

// A scratch HOME for a benchmark program that runs parts of the service in
// process, removed at the end; the default logger at warning level.
class CBenchHome {
public:
    CBenchHome()
    {
        char pattern[] = "/tmp/bexon-bench-XXXXXX";
        m_path = ::mkdtemp(pattern);
        ::setenv("HOME", m_path.c_str(), 1);
        spdlog::set_level(spdlog::level::warn);
    }
    ~CBenchHome() { std::filesystem::remove_all(m_path); }

private:
    std::string m_path;
};
