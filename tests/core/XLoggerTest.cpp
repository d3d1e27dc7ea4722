/*
 * Dumps a 20-byte buffer through a logger, then reads the log file back to check the rows, once
 * the logger's scope has ended.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "TestHome.h"
#include "core/XLogger.h"
#include "core/configure.h"

TEST(XLogger, PrintBufferRowsOfSixteen)
{
    TestHome::path();
    std::vector<uint8_t> bytes(20);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(0xF0 + i);
    }
    const std::string file = "xlogger-test.log";
    {
        CXLogger logger("dump", file, 1 << 20, 2);
        ASSERT_NE(logger.getLogger(), nullptr);
        // Lengths of 0 and below must write nothing: the two lines expected later are the 16 + 4
        // bytes of the last call.
        logger.printBuffer(bytes.data(), 0);
        logger.printBuffer(bytes.data(), -3);
        logger.printBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    std::ifstream in(CConfigure().getLogDir() + "/" + file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("[dump] [debug]  0x00:  f0 f1 f2 f3 f4 f5 f6 f7 f8 f9 fa fb fc fd fe ff"),
              std::string::npos)
        << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" ff")) << lines[0];
    // The label counts rows, not bytes, and byte 16 is 0xF0 + 16 cut to 00.
    EXPECT_TRUE(lines[1].ends_with(" 0x01:  00 01 02 03")) << lines[1];
}
