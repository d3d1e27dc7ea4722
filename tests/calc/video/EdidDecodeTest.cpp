// Conformity of generated EDIDs and of the CVT timings against edid-decode,
// when the tool is installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include "core/TestRegex.h"
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "calc/Edid.h"

namespace {

namespace fs = std::filesystem;

const char* kTool = "/usr/bin/edid-decode";

bool toolPresent() {
    return access(kTool, X_OK) == 0;
}

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return out;
    }
    char buf[4096];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) {
        out.append(buf, n);
    }
    pclose(pipe);
    return out;
}

struct Decoded {
    int width = 0, height = 0;
    double mhz = 0;
    int hfp = 0, hsync = 0, hback = 0;
    char hpol = '?';
    int vfp = 0, vsync = 0, vback = 0;
    char vpol = '?';
};

// The first timing after a header such as "DTD 1:", "DTD:" or "CVT:".
bool parseTiming(const std::string& text, const std::string& header, Decoded& d) {
    const std::regex re(header +
                        R"(\s+(\d+)x(\d+)[^\n]*?([\d.]+) MHz[^\n]*\n\s*Hfront\s+(\d+) Hsync\s+(\d+))"
                        R"( Hback\s+(\d+) Hpol ([PN])\s*\n\s*Vfront\s+(\d+) Vsync\s+(\d+) Vback\s+)"
                        R"((\d+) Vpol ([PN]))");
    std::smatch m;
    if (!std::regex_search(text, m, re)) {
        return false;
    }
    d.width = std::stoi(m[1]);
    d.height = std::stoi(m[2]);
    d.mhz = std::stod(m[3]);
    d.hfp = std::stoi(m[4]);
    d.hsync = std::stoi(m[5]);
    d.hback = std::stoi(m[6]);
    d.hpol = m[7].str()[0];
    d.vfp = std::stoi(m[8]);
    d.vsync = std::stoi(m[9]);
    d.vback = std::stoi(m[10]);
    d.vpol = m[11].str()[0];
    return true;
}

void expectTiming(const Decoded& d, const tagSBlankTiming& t, int width, int height) {
    EXPECT_EQ(d.width, width);
    EXPECT_EQ(d.height, height);
    EXPECT_EQ(d.hfp, t.hFrontPorch);
    EXPECT_EQ(d.hsync, t.hSync);
    EXPECT_EQ(d.hback, t.hBlank - t.hFrontPorch - t.hSync);
    EXPECT_EQ(d.vfp, t.vFrontPorch);
    EXPECT_EQ(d.vsync, t.vSync);
    EXPECT_EQ(d.vback, t.vBlank - t.vFrontPorch - t.vSync);
    EXPECT_EQ(d.hpol, (t.polarity & 1) ? 'P' : 'N');
    EXPECT_EQ(d.vpol, (t.polarity & 2) ? 'P' : 'N');
}

// Messages that come from bytes the builder fixes, with their cause.
const std::vector<std::pair<std::regex, const char*>>& knownMessages() {
    static const std::vector<std::pair<std::regex, const char*>> known = {
        {std::regex(R"(Manufacturer name field contains garbage\.)"), "manufacturer id 7B DE"},
        {std::regex(R"(Missing VCDB, needed for Set Selectable RGB Quantization)"),
         "no video capability block"},
        {std::regex(R"(Multiple native progressive timings are defined\.)"),
         "native VIC and one native descriptor"},
        {std::regex(R"(Native progressive timings are a mix of several resolutions\.)"),
         "VIC 16 flagged native when the mode has no VIC"},
        {std::regex(R"(HDMI VSDB Max TMDS rate is > 340\.)"), "TMDS byte 78 of the HDMI block"},
        {std::regex(R"(HDMI VIC Codes must have their CTA-861 VIC equivalents in the VSB\.)"),
         "HDMI VICs 01 02 03"},
        {std::regex(R"(Native progressive resolution of \d+x\d+ is smaller than the max preferred)"),
         "base block describes 3840x2160 for larger modes"},
        {std::regex(R"(Some timings are out of range of the Monitor Ranges:)"),
         "fixed range limits"},
        {std::regex(R"((Maximum Clock|Vertical Freq|Horizontal Freq): .* \(Monitor: .*\))"),
         "fixed range limits"},
        {std::regex(R"(Could be due to a Monitor Range off-by-one rounding issue)"),
         "fixed range limits"},
        {std::regex(R"(Missing DisplayID Product Identification Data Block\.)"),
         "fixed DisplayID block set"},
        {std::regex(R"(Missing DisplayID Display Interface Features Data Block\.)"),
         "fixed DisplayID block set"},
        {std::regex(R"(Audio information is present, but bit 6 of Byte 3 of the CTA-861)"),
         "fixed DisplayID audio block"},
    };
    return known;
}

// Lines of the Warnings and Failures sections.
std::vector<std::string> conformityMessages(const std::string& text) {
    std::vector<std::string> out;
    const size_t start = text.find("\nWarnings:");
    const size_t failures = text.find("\nFailures:");
    const size_t begin = start != std::string::npos ? start : failures;
    if (begin == std::string::npos) {
        return out;
    }
    std::istringstream in(text.substr(begin));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line == "Warnings:" || line == "Failures:" ||
            line.rfind("EDID conformity", 0) == 0 || line.rfind("Block ", 0) == 0 ||
            line == "EDID:") {
            continue;
        }
        out.push_back(line);
    }
    return out;
}

struct Port {
    uint16_t type;
    uint8_t kind;
};

class EdidDecode : public ::testing::Test {
protected:
    void SetUp() override {
        if (!toolPresent()) {
            GTEST_SKIP() << kTool << " is not installed";
        }
        dir_ = fs::path(::testing::TempDir()) / ("bexon_edid_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string decode(const uint8_t* bytes, size_t n) {
        const fs::path file = dir_ / "edid.bin";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), n);
        return run(std::string(kTool) + " -c " + file.string() + " 2>&1");
    }
    fs::path dir_;
};

TEST_F(EdidDecode, GeneratedEdidsConform) {
    const Port ports[] = {{16, 1}, {17, 2}, {32, 3}, {36, 3}, {35, 4}, {33, 6}, {18, 0}};
    const std::pair<uint16_t, uint16_t> sizes[] = {{1280, 720},  {1920, 1080}, {1366, 768},
                                                   {3840, 2160}, {5120, 2160}, {7680, 4320}};
    const uint16_t rates[] = {3000, 5994, 6000, 12000};
    const uint16_t modes[] = {0x100, 0x101, 0x102, 0x000};
    std::set<std::string> recorded;
    const std::regex number(R"(\d+(\.\d+)?)");
    for (const Port& port : ports) {
        for (const auto& [w, h] : sizes) {
            for (uint16_t rate : rates) {
                for (uint16_t mode : modes) {
                    SCOPED_TRACE(testing::Message() << "port " << port.type << " " << w << "x" << h
                                                    << " rate " << rate << " mode " << mode);
                    tagSVibVideoEDID e;
                    e.width = w;
                    e.height = h;
                    e.rate = rate;
                    e.mode = mode;
                    uint8_t out[256];
                    ASSERT_EQ(CalEDID(96, port.type, 1, port.kind, &e, out), 1);
                    // A source reads the base block and as many extensions as it announces.
                    const size_t length = 128u * (1 + out[126]);
                    const std::string text = decode(out, length);
                    ASSERT_NE(text.find("Block 0, Base EDID"), std::string::npos) << text;
                    if (out[126]) {
                        EXPECT_TRUE(text.find("Block 1, CTA-861 Extension Block") !=
                                        std::string::npos ||
                                    text.find("Block 1, DisplayID Extension Block") !=
                                        std::string::npos)
                            << text;
                    }
                    for (const std::string& msg : conformityMessages(text)) {
                        bool known = false;
                        for (const auto& [re, cause] : knownMessages()) {
                            if (std::regex_search(msg, re)) {
                                known = true;
                                recorded.insert(std::string(cause) + ": " +
                                                std::regex_replace(msg, number, "N"));
                                break;
                            }
                        }
                        EXPECT_TRUE(known) << "unexpected message: " << msg << "\n" << text;
                    }

                    // The preferred timing is the computed one.
                    tagSEDIDProtocal p;
                    VideoProcessorProtocolToEDIDProtocol(12, 96, port.type, 1, port.kind, &e, &p);
                    CalculateFirstDetailTiming(&p);
                    tagSBlankTiming preferred = p.timing;
                    if (preferred.pixelClock > 655350000u) {
                        // Beyond the descriptor's clock field: 3840x2160 at 60 Hz instead.
                        CalCVTtiming(3840, 2160, 60.0f, 0, 1, 0, &preferred,
                                     static_cast<int>(p.roundTo4));
                        preferred.hActive = 3840;
                        preferred.vActive = 2160;
                    }
                    Decoded d;
                    ASSERT_TRUE(parseTiming(text, "DTD 1:", d)) << text;
                    expectTiming(d, preferred, preferred.hActive, preferred.vActive);
                    EXPECT_EQ(std::lround(d.mhz * 100), preferred.pixelClock / 10000);

                    if (out[128] == 0x70 && out[126]) {
                        tagSBlankTiming t;
                        CalculateDetailTiming(w, h, p.frameRate,
                                              static_cast<uint8_t>(p.timingType),
                                              BIT_WIDTH_8, &t, static_cast<int>(p.roundTo4));
                        Decoded id;
                        ASSERT_TRUE(parseTiming(text, "    DTD:", id)) << text;
                        expectTiming(id, t, w, h);
                        EXPECT_EQ(std::lround(id.mhz * 100), t.pixelClock / 10000);
                    }
                }
            }
        }
    }
    for (const std::string& r : recorded) {
        std::printf("conformity message from fixed bytes: %s\n", r.c_str());
    }
}

TEST_F(EdidDecode, CvtBlankingAgrees) {
    struct Mode {
        int width, height;
    };
    const Mode modes[] = {{1280, 720}, {1920, 1080}, {3840, 2160}};
    for (const Mode& m : modes) {
        for (int rb : {0, 1}) {
            SCOPED_TRACE(testing::Message() << m.width << "x" << m.height << " rb=" << rb);
            const std::string text =
                run(std::string(kTool) + " --cvt w=" + std::to_string(m.width) +
                    ",h=" + std::to_string(m.height) + ",fps=60,rb=" + std::to_string(rb) +
                    " 2>&1");
            Decoded d;
            ASSERT_TRUE(parseTiming(text, "CVT:", d)) << text;
            tagSBlankTiming t;
            CalCVTtiming(m.width, m.height, 60.0f, 0, rb, 0, &t, 0);
            expectTiming(d, t, m.width, m.height);
        }
    }
}

}  // namespace
