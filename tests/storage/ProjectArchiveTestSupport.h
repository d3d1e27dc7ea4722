#pragma once

// Helpers of the project archive tests: archives listed and checked by the
// outside tools, a folder tree's content, and whether a device writes the
// members every archive holds.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "device/CDeviceBase.h"
#include "storage/StorageTestSupport.h"

namespace storage_test {

// Entry names of an archive, sorted (unzip -Z1).
inline std::vector<std::string> archiveEntries(const fs::path& archive)
{
    std::string out;
    if (runCommand("unzip -Z1 " + quoted(archive.string()) + " | LC_ALL=C sort", &out) != 0)
        return {"<unzip failed>"};
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        names.push_back(out.substr(start, end - start));
    return names;
}

inline bool unzipTests(const fs::path& archive)
{
    return runCommand("unzip -tq " + quoted(archive.string()) + " >/dev/null") == 0;
}

// Every file and folder below root with the content of each file.
inline std::map<std::string, std::string> treeContent(const fs::path& root)
{
    std::map<std::string, std::string> out;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::string name = item.path().lexically_relative(root).string();
        out[name] = item.is_regular_file() ? readAll(item.path()) : std::string("<folder>");
    }
    return out;
}

// One member of an archive, as unzip extracts it.
inline std::string archiveMember(const fs::path& archive, const std::string& member)
{
    std::string out;
    if (runCommand("unzip -p " + quoted(archive.string()) + " " + quoted(member) + " 2>/dev/null", &out) != 0)
        return "<missing>";
    return out;
}

// Puts the project into the device's project list under the name.
inline void listProject(CDeviceBase& device, const SUUID& id, const std::string& name)
{
    SProjectBasicInfo entry;
    entry.project_id = id;
    entry.project_name = name;
    device.SetProjectBasicInfo(id, entry);
}

// Whether the device writes the always-written members; the failure names
// those it cannot write.
inline ::testing::AssertionResult writesMembers(CDeviceBase& device)
{
    CScratch scratch;
    std::string missing;
    if (!device.WriteCabinetLayout(scratch.str("CabinetLayout")) || !fs::exists(scratch.path() / "CabinetLayout"))
        missing += " CabinetLayout";
    if (!device.WriteFunctions(scratch.str("Functions")) || !fs::exists(scratch.path() / "Functions"))
        missing += " Functions";
    if (missing.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "members not written:" << missing;
}

}  // namespace storage_test
