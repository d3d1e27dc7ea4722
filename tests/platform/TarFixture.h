#pragma once
// Archives written by python3's tarfile (maketar.py) for the unpack tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tarfixture {

inline std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Writes the archive of a JSON description (see maketar.py) to path.
inline void writeArchive(const std::string& path, const std::string& spec)
{
    const std::string cmd =
        quoted(BEXON_PYTHON3) + " " + quoted(BEXON_MAKETAR) + " " + quoted(path) + " " + quoted(spec);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every path below root, relative to it, sorted.
inline std::vector<std::string> tree(const std::filesystem::path& root)
{
    std::vector<std::string> out;
    std::error_code ec;
    if (!std::filesystem::exists(root, ec)) {
        return out;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        out.push_back(std::filesystem::relative(entry.path(), root).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace tarfixture
