#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calc/Edid.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Expect {
    int offset;  // into the 256 bytes
    Bytes bytes;
};

struct EdidCase {
    const char* name;
    uint16_t portType;
    uint16_t boardType;
    uint8_t kind;
    uint16_t width;
    uint16_t height;
    uint16_t rateCode;
    uint16_t mode;
    std::vector<Expect> expects;
};

const Bytes kHeader = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x7B, 0xDE, 0x0C, 0x00,
                       0x00, 0x00, 0x00, 0x00, 0x00};
const Bytes kBasic13 = {0x1B, 0x01, 0x03, 0x80, 0x00, 0x00, 0x78, 0x0A, 0xC0, 0x01, 0xAF,
                        0x50, 0x30, 0xB6, 0x23, 0x0D, 0x50, 0x54, 0x20, 0x00, 0x00, 0x01,
                        0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
                        0x01, 0x01, 0x01, 0x01};
const Bytes kSerial = {0x00, 0x00, 0x00, 0xFF, 0x00, 0x30, 0x30, 0x30, 0x0A,
                       0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
Bytes nameDescriptor(const std::string& name) {
    Bytes b = {0x00, 0x00, 0x00, 0xFC, 0x00};
    b.insert(b.end(), name.begin(), name.end());
    return b;
}
const Bytes kNameHdmi = nameDescriptor("Kestin HDMI\n ");
const Bytes kNameDp = nameDescriptor("Kestin DP\n   ");
const Bytes kNameDvi = nameDescriptor("Kestin DVI\n  ");
Bytes range13(uint8_t clock) {
    return {0x00, 0x00, 0x00, 0xFD, 0x00, 0x17, 0x78, 0x1E, 0xFF,
            clock, 0x00, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
}
// 1920x1080 at 60 Hz, reduced blanking, 138.65 MHz.
const Bytes kDtd1080 = {0x29, 0x36, 0x80, 0xA0, 0x70, 0x38, 0x1F, 0x40, 0x30,
                        0x20, 0x35, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1A};
// 3840x2160 at 60 Hz, reduced blanking, 533.28 MHz.
const Bytes kDtd2160 = {0x50, 0xD0, 0x00, 0xA0, 0xF0, 0x70, 0x3E, 0x80, 0x30,
                        0x20, 0x35, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1A};
const Bytes kFixedDtd = {0x28, 0x3C, 0x80, 0xA0, 0x70, 0xB0, 0x23, 0x40, 0x30,
                         0x20, 0x36, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1A};
const Bytes kVics20 = {16, 1, 2, 4, 18, 19, 31, 68, 69, 76, 41, 47, 63, 64, 70,
                       71, 77, 78, 89, 90, 91, 92, 95, 96, 97, 100, 101, 102, 106, 107};
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}
Bytes without(const Bytes& list, uint8_t vic) {
    Bytes out;
    for (uint8_t v : list) {
        if (v != vic) {
            out.push_back(v);
        }
    }
    return out;
}
const Bytes kHdrAndColorimetry = {0xE3, 0x06, 0x0F, 0x01, 0xE3, 0x05, 0xFF, 0x80};

const std::vector<EdidCase>& cases() {
    static const std::vector<EdidCase> all = {
        {"Dvi1080p60", 16, 1, 1, 1920, 1080, 6000, 0x100,
         {{0, kHeader},
          {17, kBasic13},
          {54, kDtd1080},
          {72, kSerial},
          {90, kNameDvi},
          {108, range13(0x11)},
          {126, {0x00}},
          {128, Bytes(128, 0x00)}}},
        {"Hdmi14_1080p60_8bit", 17, 1, 2, 1920, 1080, 6000, 0x100,
         {{0, kHeader},
          {17, kBasic13},
          {54, kDtd1080},
          {72, kSerial},
          {90, kNameHdmi},
          {108, range13(0x11)},
          {126, {0x01}},
          {128, {0x02, 0x03, 0x17, 0xB1, 0x47, 0x90, 0x01, 0x02, 0x04, 0x12, 0x13, 0x1F}},
          {140, {0x6A, 0x03, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
          {151, kFixedDtd},
          {169, Bytes(86, 0x00)}}},
        {"Hdmi14_1080p60_10bit_port2", 17, 1, 2, 1920, 1080, 6000, 0x101,
         {{128, {0x02, 0x03, 0x17, 0xB1}},
          {140, {0x6A, 0x03, 0x0C, 0x00, 0x20, 0x00, 0x18, 0x21, 0x00, 0x00, 0x00}}}},
        {"Hdmi20_2160p60_10bit", 32, 1, 3, 3840, 2160, 6000, 0x101,
         {{54, kDtd2160},
          {108, range13(0x3C)},
          {128, {0x02, 0x03, 0x41, 0xB1, 0x5E, 0x61}},
          {134, without(kVics20, 97)},
          {163, {0x6D, 0x03, 0x0C, 0x00, 0x00, 0x00, 0x18, 0x78, 0x20, 0x00, 0x60, 0x01, 0x02,
                 0x03}},
          {177, {0x67, 0xD8, 0x5D, 0xC4, 0x01, 0x78, 0xC8, 0x00}},
          {185, kHdrAndColorimetry},
          {193, kDtd2160}}},
        {"Hdmi20_1080p50_8bit_native", 36, 1, 3, 1920, 1080, 5000, 0x100,
         {{128, {0x02, 0x03}},
          {132, {0x5E, 0x9F}},
          {134, without(kVics20, 31)}}},
        {"Hdmi21_4320p60_12bit", 35, 1, 4, 7680, 4320, 6000, 0x102,
         {{54, kDtd2160},
          {108, range13(0x3C)},
          {128, {0x02, 0x03, 0x4A, 0xB1, 0x5E, 0x90}},
          {134, without(kVics20, 16)},
          {163, {0xE2, 0x0E, 0xC7, 0xE2, 0x0D, 0xC7}},
          {169, {0x6D, 0x03, 0x0C, 0x00, 0x00, 0x00, 0x38, 0x78, 0x20, 0x00, 0x60, 0x01, 0x02,
                 0x03}},
          {183, {0x6A, 0xD8, 0x5D, 0xC4, 0x01, 0x78, 0xC8, 0x63, 0x00, 0x18, 0x78}},
          {194, kHdrAndColorimetry},
          {202, kDtd2160}}},
        {"Hdmi21_4320p60_12bit_3in1", 35, 96, 4, 7680, 4320, 6000, 0x102,
         {{183, {0x6A, 0xD8, 0x5D, 0xC4, 0x01, 0x78, 0xC8, 0x43, 0x00, 0x18, 0x78}}}},
        {"Hdmi21_4320p30_12bit", 35, 1, 4, 7680, 4320, 3000, 0x102,
         {{128, {0x02, 0x03}},
          {132, {0x5F, 0xC4}},
          {134, kVics20},
          {164, {0xE5, 0x0F, 0x01, 0x00, 0x00, 0x00, 0xE2, 0x0D, 0xC4}}}},
        {"Hdmi21_2160p120_8bit", 35, 1, 4, 3840, 2160, 12000, 0x100,
         {{132, {0x5F, 0x76}}}},
        {"Dp_1080p60_cta", 33, 1, 6, 1920, 1080, 6000, 0x100,
         {{90, kNameDp}, {108, range13(0x3C)}, {128, {0x02, 0x03}}}},
        {"Dp_5120x2160p60_displayid", 33, 1, 6, 5120, 2160, 6000, 0x100,
         {{0, kHeader},
          {17, {0x1B, 0x01, 0x04, 0xA5, 0x00, 0x00, 0x78, 0x1B}},
          {25, Bytes(kBasic13.begin() + 8, kBasic13.end())},
          {54, kDtd2160},
          {72, kNameDp},
          {90, {0x00, 0x00, 0x00, 0xFD, 0x08, 0x17, 0x78, 0x1E, 0xFF, 0x3C, 0x04, 0x11, 0x00,
                0x00, 0xF8, 0x38, 0x00, 0x3C}},
          {108, concat({{0x00, 0x00, 0x00, 0x10}, Bytes(14, 0x00)})},
          {126, {0x01}},
          {128, {0x70, 0x13, 0x3F, 0x03, 0x00, 0x81, 0x00, 0x04, 0x23, 0x08, 0x06, 0x01}},
          {140, {0x01, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x70, 0x08, 0x08, 0x78,
                 0x4E, 0x77}},
          {155, {0x09, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x9F, 0xF0, 0x00, 0x01, 0xFF, 0x01, 0x00,
                 0x01, 0xFF, 0x01, 0x00, 0x60}},
          {173, {0x03, 0x00, 0x14, 0xF7, 0x12, 0x01, 0x80, 0xFF, 0x13, 0x9F, 0x00, 0x2F, 0x80,
                 0x1F, 0x00, 0x6F, 0x08, 0x3D, 0x00, 0x02, 0x00, 0x09, 0x00}},
          {197, Bytes(58, 0x00)},
          {255, {0x90}}}},
        {"Dp_5120x2160p60_standard_12bit", 33, 1, 6, 5120, 2160, 6000, 0x002,
         {{17, {0x1B, 0x01, 0x04, 0xC5}}, {154, {0xBB}}}},
        {"Hdmi_no_extension", 17, 1, 2, 1920, 1080, 6000, 0x900,
         {{126, {0x00}}, {128, Bytes(128, 0x00)}}},
        {"Sdi_1080p60", 18, 1, 0, 1920, 1080, 6000, 0x100,
         {{17, kBasic13}, {90, kNameDp}, {126, {0x00}}, {128, Bytes(128, 0x00)}}},
        {"Sdi_4096x2160p60", 18, 1, 0, 4096, 2160, 6000, 0x100,
         {{17, {0x1B, 0x01, 0x04, 0xA5}}, {72, kNameDp}, {126, {0x00}}, {128, Bytes(128, 0x00)}}},
    };
    return all;
}

class EdidWorkedExample : public ::testing::TestWithParam<EdidCase> {};

TEST_P(EdidWorkedExample, BytesMatch) {
    const EdidCase& c = GetParam();
    tagSVibVideoEDID e;
    e.rate = c.rateCode;
    e.width = c.width;
    e.height = c.height;
    e.mode = c.mode;
    uint8_t out[256];
    std::memset(out, 0xCC, sizeof out);
    const uint8_t portIdx = std::string(c.name).find("port2") != std::string::npos ? 2 : 0;
    ASSERT_EQ(CalEDID(c.boardType, c.portType, portIdx, c.kind, &e, out), 1);
    for (const Expect& x : c.expects) {
        const Bytes got(out + x.offset, out + x.offset + x.bytes.size());
        EXPECT_EQ(got, x.bytes) << "at offset " << x.offset;
    }
    for (int block = 0; block < 2; ++block) {
        uint8_t sum = 0;
        for (int i = 0; i < 128; ++i) {
            sum = static_cast<uint8_t>(sum + out[block * 128 + i]);
        }
        if (block == 0 || out[126]) {
            EXPECT_EQ(sum, 0) << "block " << block;
        }
    }
    if (out[128] == 0x70) {
        uint8_t sum = 0;
        for (int i = 129; i <= 128 + 5 + out[130]; ++i) {
            sum = static_cast<uint8_t>(sum + out[i]);
        }
        EXPECT_EQ(sum, 0) << "DisplayID section";
    }
}

INSTANTIATE_TEST_SUITE_P(Ports, EdidWorkedExample, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Edid, CustomEdidIsCopiedUnchanged) {
    tagSVibVideoEDID e;
    e.mode = 0x2000;
    for (int i = 0; i < 256; ++i) {
        e.custom.edid[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    uint8_t out[256] = {};
    ASSERT_EQ(CalEDID(1, 17, 0, 2, &e, out), 1);
    EXPECT_EQ(std::memcmp(out, e.custom.edid, 256), 0);
}

TEST(Edid, NullPointersWriteNothing) {
    tagSVibVideoEDID e;
    uint8_t out[256];
    std::memset(out, 0xAB, sizeof out);
    EXPECT_EQ(CalEDID(1, 17, 0, 2, nullptr, out), 0);
    EXPECT_EQ(CalEDID(1, 17, 0, 2, &e, nullptr), 0);
    EXPECT_EQ(out[0], 0xAB);
}

TEST(Edid, MonitorNames) {
    struct Case {
        uint32_t inputType;
        std::string name;
    };
    const Case cases[] = {{1, "Kestin DVI\n  "}, {4, "Kestin DVI\n  "}, {2, "Kestin HDMI\n "},
                          {3, "Kestin DP\n   "}};
    for (const Case& c : cases) {
        uint8_t name[13];
        ProductNameBySenderType(c.inputType, name);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 13), c.name);
    }
}

TEST(Edid, CustomTimingInBaseDescriptor) {
    tagSVibVideoEDID e;
    e.rate = 6000;
    e.width = 1920;
    e.height = 1080;
    e.mode = 0x1000;
    e.custom.timing = {88, 4, 44, 5, 1, 1, 148, 36};
    uint8_t out[256];
    ASSERT_EQ(CalEDID(1, 17, 0, 2, &e, out), 1);
    const Bytes dtd(out + 54, out + 72);
    const Bytes expected = {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58,
                            0x2C, 0x45, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1E};
    EXPECT_EQ(dtd, expected);
}

TEST(Edid, BlockHelpers) {
    uint8_t buf[40] = {};
    EXPECT_EQ(VCDBblock(buf), 3);
    EXPECT_EQ(Bytes(buf, buf + 3), (Bytes{0xE2, 0x00, 0x55}));
    EXPECT_EQ(ADBblock(buf), 4);
    EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{0x23, 0x09, 0x06, 0x01}));
    EXPECT_EQ(YCbCr420CapabilityMapDataBlock(0, buf), 11);
    EXPECT_EQ(buf[0], 0xEA);
    EXPECT_EQ(YCbCr420CapabilityMapDataBlock(1, buf), 31);
    EXPECT_EQ(buf[0], 0xFE);
    EXPECT_EQ(buf[30], 0x6B);
    EXPECT_EQ(extendBlockByte3(15), 0xB1);
    EXPECT_EQ(extendBlockByte3(1), 0x81);
    EXPECT_EQ(MatchVDBtable(hdmi1p4VicData, 7, 720, 576, 50.0f, true), 0x92);
    EXPECT_EQ(MatchVDBtable(hdmi1p4VicData, 7, 720, 576, 60.0f, true), 0);
    EXPECT_EQ(MatchVDBtable(hdmi2p1VicData, 29, 3840, 2160, 120.0f, true), 118);
    EXPECT_EQ(VDBblock(nullptr, 0, buf), 0);
}

}  // namespace
