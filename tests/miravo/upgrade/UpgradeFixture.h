#pragma once
// The fixture chassis of the upgrade tests, packages written by
// fwpackage.py and protoc --decode of the reports.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/TestHome.h"
#include "hardware/ChassisSupport.h"
#include "miravo/InstallUpgradeLinks.h"
#include "vprotocal/ProtocDecode.h"

namespace upgradefixture {

constexpr uint16_t kInputSlot = 3;
constexpr uint8_t kInputType = 16;
constexpr uint8_t kInputPcb = 5;  // the version records' PCB version

// The back board, and an input board (slot 3, type 16) with chips 0 and 1
// of chip type 1, both of PCB version 5 and no program length.
inline void applyFixtureChassis()
{
    installUpgradeLinks();
    applyChassis();
    for (uint8_t chip = 0; chip < 2; ++chip) {
        RecordBuilder input(622, kInputSlot, kInputType, true, chip);
        input.u16(6, 1).u8(20, kInputPcb - 1);
        applyBoardRecord(input);
    }
}

inline std::filesystem::path workDir()
{
    const std::filesystem::path dir = std::filesystem::path(TestHome::path()) / "upgrade-tests";
    std::filesystem::create_directories(dir);
    return dir;
}

// Writes the package of a JSON description (see fwpackage.py) with python3.
inline std::string writePackage(const std::string& name, const std::string& spec)
{
    const std::string path = (workDir() / name).string();
    const std::string cmd = vprotocal_test::shellQuote(BEXON_PYTHON3) + " " +
                            vprotocal_test::shellQuote(BEXON_FWPACKAGE) + " " + vprotocal_test::shellQuote(path) +
                            " " + vprotocal_test::shellQuote(spec);
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
}

// protoc's text of the bytes as a message of ResponseFrame.proto, as
// field name to number.
inline std::map<std::string, int> decodeResponse(const std::string& type, const std::string& bytes)
{
    const auto [text, status] = vprotocal_test::decode("ResponseFrame." + type, "ResponseFrame.proto", bytes, workDir());
    EXPECT_EQ(status, 0) << text;
    std::map<std::string, int> fields;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t colon = line.find(": ");
        if (colon != std::string::npos) {
            fields[line.substr(0, colon)] = std::atoi(line.c_str() + colon + 2);
        }
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    return fields;
}

}  // namespace upgradefixture
