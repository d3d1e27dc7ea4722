// The pictures of an output group on the FPGA link: test mode on and off,
// signal capture, the custom test picture, the logo and the subtitle.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/FrameRoute.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/output/OutputRoad.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/COutputGroup.h"
#include "platform/FpgaLink.h"

namespace test_picture_test {

namespace {

using Bytes = std::vector<uint8_t>;
// Sends the picture, logo and subtitle commands of output group 0 through to the desktop FPGA link
// and checks the payloads found there. CLinkRoute installs itself as the frame route and passes
// each wrapper straight on, so a test makes its calls while a route is alive and then reads
// payloads(). The tests share the static device model, which is why the fixture sets the group's
// test mode before each test and resets it afterwards. Expected frames are built with allBoards()
// and picture bytes with pattern().
constexpr size_t kRaw = 32;  // raw-Ethernet header before the payload

// Hands every queued wrapper to the desktop FPGA link.
class CLinkRoute : public IFrameRoute {
public:
    // Frames left on the link by an earlier block are cleared first, so payloads() starts from
    // nothing for each route.
    CLinkRoute()
    {
        platform::desktop::ClearFpgaLinkFrames();
        frameroute::install(this);
    }
    // The installed pointer refers to this object, so it has to be withdrawn before the object
    // goes away.
    ~CLinkRoute() override { frameroute::install(nullptr); }
    void setInputFrame(const std::shared_ptr<_stFrameWrapper>&) override {}
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        // Forwarding happens inside the call, without a queue or thread, so the frames are on the
        // link as soon as the command returns.
        outputroad::sendToFpgaLink(*wrapper);
    }
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>&) override {}
    uint64_t getTimeStamp() const override { return 0; }

    // The payloads on the link, raw header dropped.
    static std::vector<Bytes> payloads()
    {
        std::vector<Bytes> out;
        for (const auto& f : platform::desktop::FpgaLinkFrames()) {
            // Each frame must be at least 32 bytes long, otherwise the start iterator would lie
            // beyond the end.
            out.emplace_back(f.bytes.begin() + static_cast<std::ptrdiff_t>(kRaw), f.bytes.end());
        }
        return out;
    }
};

// Low byte first: 0x80 0x07 reads as 1920. at() throws on a payload that is too short instead of
// reading past it.
uint16_t u16(const Bytes& p, size_t at) { return static_cast<uint16_t>(p.at(at) | (p.at(at + 1) << 8)); }
// The high half is widened before the shift, because 0xA1B2 << 16 would not fit in a signed int.
uint32_t u32(const Bytes& p, size_t at) { return u16(p, at) | (static_cast<uint32_t>(u16(p, at + 2)) << 16); }

// A zero payload to all boards with its length field, code and sub-code.
Bytes allBoards(size_t length, uint8_t code, uint8_t sub, uint8_t chip)
{
    // The length must be at least 18, as byte 17 is written. Bytes 14-15 count what follows byte
    // 15, so 83 bytes give 67 and 93 give 77.
    Bytes p(length, 0);
    p[0] = 1;
    p[1] = 0xF1;
    p[6] = 0xF1;
    p[8] = chip;
    p[14] = static_cast<uint8_t>((length - 16) & 0xFF);
    p[15] = static_cast<uint8_t>((length - 16) >> 8);
    p[16] = code;
    p[17] = sub;
    return p;
}

// The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0, while byte 256 is 1792 +
// 1, which leaves 1. A piece taken 256 bytes off therefore differs.
Bytes pattern(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
    }
    return b;
}

class TestPicture : public ::testing::Test {
protected:
    static CDeviceSimulatorHelper& helper() { return CDeviceSimulator::m_helper; }
    // at(0) throws if the model has no group, so a missing group fails the test rather than giving
    // a bad reference.
    static COutputGroup& group() { return *helper().m_outputGroups.at(0); }
    void SetUp() override
    {
        // The commands under test work on the group in use, so the index is set along with the
        // values that the frame checks below rely on.
        helper().m_curOutputGroupIdx = 0;
        group().SetTestMode(2, 0);
        group().SetTestModeStretch(1);
        group().SetTestModeSpacing(8);
        group().SetTestModeSpeed(50);
    }
    // The group outlives the test, so its test mode is put back to 0 for whatever runs next.
    void TearDown() override { group().SetTestMode(0, 0); }
};

TEST_F(TestPicture, TestModeAndCapture)
{
    {
        CLinkRoute route;
        CArmToFpgaFrame::setTestMode(false);
        const auto frames = CLinkRoute::payloads();
        ASSERT_EQ(frames.size(), 1u);
        // The length field of 15 plus the 16 bytes before it makes 31, the least that the checks
        // up to byte 30 need. The frame may be longer.
        ASSERT_GE(frames[0].size(), 31u);
        EXPECT_EQ(frames[0][16], 0x64);
        EXPECT_EQ(u16(frames[0], 14), 15);
        EXPECT_EQ(Bytes(frames[0].begin() + 23, frames[0].begin() + 29), (Bytes{0x00, 0x08, 0x00, 0x00, 0x3C, 0x00}));
        EXPECT_EQ(frames[0][30], 2);
    }
    {
        CLinkRoute route;
        CArmToFpgaFrame::SetCaptureSignalAsPic();
        const auto frames = CLinkRoute::payloads();
        // A capture sends two frames in a fixed order: the 0x67 command first, then a test mode
        // frame whose byte 26 is 1. The same byte is 0 in the block above.
        ASSERT_EQ(frames.size(), 2u);
        ASSERT_GE(frames[0].size(), 50u);
        EXPECT_EQ(Bytes(frames[0].begin(), frames[0].begin() + 50), allBoards(50, 0x67, 1, 0));
        EXPECT_EQ(frames[1][16], 0x64);
        EXPECT_EQ(frames[1][26], 1);
    }
    {
        helper().m_curOutputGroupIdx = 200;
        CLinkRoute route;
        CArmToFpgaFrame::setTestMode(true);
        CArmToFpgaFrame::SetCaptureSignalAsPic();
        // The index lives in the static helper, so it is restored at once; the frames to check are
        // already on the link.
        helper().m_curOutputGroupIdx = 0;
        EXPECT_TRUE(CLinkRoute::payloads().empty()) << "no group in use";
    }
}

TEST_F(TestPicture, PictureRowsByDepth)
{
    const Bytes picture = pattern(6000);
    const struct {
        uint8_t depth;
        size_t frames;
        size_t frameSize;
        std::vector<uint16_t> firsts;  // of one row
        std::vector<uint32_t> reads;   // read positions, both rows
        uint16_t pixels;
        uint8_t bits;
    } cases[] = {
        {0, 6, 1314, {0, 420, 840}, {0, 1260, 2520, 3000, 4260, 5520}, 420, 8},
        {2, 8, 1334, {0, 256, 512, 768}, {0, 1280, 2560, 3840, 5000, 6280, 7560, 8840}, 256, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.depth));
        CLinkRoute route;
        uint8_t depth = c.depth;
        uint8_t mask = 0;
        CArmToFpgaFrame::sendTestModeImageData(picture.data(), static_cast<uint32_t>(picture.size()), nullptr, 0,
                                               1000, 2, depth, mask);
        const auto frames = CLinkRoute::payloads();
        ASSERT_EQ(frames.size(), c.frames);
        // The first 54 bytes are the header; the rest is a pixel area of fixed size, also in the
        // last frame of a row.
        const size_t area = c.frameSize - 54;
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            const Bytes& f = frames[i];
            ASSERT_EQ(f.size(), c.frameSize);
            EXPECT_EQ(u16(f, 14), c.frameSize - 16);
            EXPECT_EQ(f[16], 0x65);
            EXPECT_EQ(f[17], 3);
            EXPECT_EQ(u16(f, 42), c.pixels);
            EXPECT_EQ(f[44], c.bits);
            // Frames run through one row before the next: at depth 0, frame 4 is piece 4 % 3 = 1,
            // first pixel 420, in row 4 / 3 = 1.
            EXPECT_EQ(u16(f, 46), c.firsts[i % c.firsts.size()]);
            EXPECT_EQ(u16(f, 48), i / c.firsts.size());
            EXPECT_EQ(u32(f, 50), area);
            Bytes want(area, 0);
            const size_t from = c.reads[i];
            // Without this test the subtraction below would wrap around for reads beyond the 6000
            // bytes, such as the one at 6280.
            if (from < picture.size()) {
                // The area is filled without regard to the row's end: the read at 2520 runs on to
                // 3780, into the second row. The one at 5520 finds 480 bytes and leaves 780 zeros.
                const size_t n = std::min(area, picture.size() - from);
                std::memcpy(want.data(), picture.data() + from, n);
            }
            EXPECT_EQ(Bytes(f.begin() + 54, f.end()), want) << "zero past the end of the picture";
        }
    }
}

TEST_F(TestPicture, PictureParam)
{
    CLinkRoute route;
    uint8_t depth = 1;
    uint8_t mask = 1;
    CArmToFpgaFrame::sendTestModeImageParam(1920, 1080, depth, mask);
    const auto frames = CLinkRoute::payloads();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].size(), 83u);
    EXPECT_EQ(frames[0][16], 0x66);
    EXPECT_EQ(frames[0][17], 6);
    EXPECT_EQ(frames[0][38], 1);
    EXPECT_EQ(u16(frames[0], 39), 1920);
    EXPECT_EQ(u16(frames[0], 41), 1080);
    // Depth 1 is sent as 10 bits, between the 8 of depth 0 and the 12 of depth 2 in the rows test.
    EXPECT_EQ(frames[0][43], 10);
}

TEST_F(TestPicture, LogoAndSubtitleData)
{
    const Bytes picture = pattern(20000);
    const struct {
        const char* what;
        uint8_t logo;
        uint32_t size;
        uint8_t packet;
        std::vector<size_t> sizes;
        uint16_t headerLength;  // bytes 14-15 of the header frame, 0: none
    } cases[] = {
        {"logo", 1, 1000, 0, {2314}, 2298},
        {"subtitle, first packet", 0, 20000, 0, {2338, 16384, 2592}, 21298},
        {"subtitle, later packet", 0, 20000, 1, {16384, 3616}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLinkRoute route;
        CArmToFpgaFrame::setLogoSubtitleData(0, c.logo, c.size, 0xA1B2C3D4, picture.data(), c.packet, 2);
        const auto frames = CLinkRoute::payloads();
        ASSERT_EQ(frames.size(), c.sizes.size());
        Bytes carried;
        for (size_t i = 0; i < frames.size(); ++i) {
            ASSERT_EQ(frames[i].size(), c.sizes[i]) << i;
            if (i == 0 && c.headerLength != 0) {
                const Bytes& h = frames[0];
                // The length field covers the whole stream and not just this frame: 21314 - 16 =
                // 21298 for the subtitle, although the first frame has 2338 bytes.
                EXPECT_EQ(u16(h, 14), c.headerLength);
                EXPECT_EQ(h[8], 1);
                EXPECT_EQ(h[16], 0x65);
                EXPECT_EQ(h[17], c.logo != 0 ? 1 : 2);
                EXPECT_EQ(u32(h, 50), 0xA1B2C3D4u);
                EXPECT_EQ(Bytes(h.begin() + 54, h.begin() + 1314), Bytes(1260, 0));
                carried.insert(carried.end(), h.begin() + 1314, h.end());
            } else {
                // Frames after the first, and all frames of a later packet, are bare picture
                // bytes, so they are joined from their very first byte.
                carried.insert(carried.end(), frames[i].begin(), frames[i].end());
            }
        }
        EXPECT_EQ(carried, Bytes(picture.begin(), picture.begin() + c.size)) << "the picture in order";
    }
}

TEST_F(TestPicture, LogoAndSubtitleParam)
{
    tagSOGLogoInfo logo;
    logo.enable = 3;
    logo.displaySize = {320, 96};
    group().SetOGLogo(logo);
    tagSOGSubtitleInfo sub;
    sub.enable = 0x0101;
    sub.pictureSize = 0x01020304;
    sub.pictureCorpArea = {1, 2, 3, 4};
    sub.displayPos = {5, 6};
    sub.displaySize = {7, 8};
    sub.displayAreaOffset = 0x0A0B0C0D;
    for (int i = 0; i < 16; ++i) {
        // The index into param.bytes equals the payload offset, so these 16 values must turn up at
        // bytes 67 to 82.
        sub.param.bytes[67 + i] = static_cast<uint8_t>(0x40 + i);
    }
    sub.scroll.speed = 0x11223344;
    sub.scroll.direction = 0x5566;
    group().SetOGSubtitle(sub);

    CLinkRoute route;
    // The order of these calls fixes what frames[0] to frames[3] are: logo on, logo off, subtitle
    // on, subtitle off. The two calls for group 5 come last and add no frame.
    CArmToFpgaFrame::setLogoParam(0, 9);
    CArmToFpgaFrame::A2FDisableLogo(0);
    CArmToFpgaFrame::setSubtitleParam(0, 9);
    CArmToFpgaFrame::A2FDisableSubtitle(0);
    CArmToFpgaFrame::setLogoParam(5, 0);
    CArmToFpgaFrame::setSubtitleParam(5, 0);
    const auto frames = CLinkRoute::payloads();
    ASSERT_EQ(frames.size(), 4u) << "a group without settings sends nothing";

    Bytes wantLogo = allBoards(83, 0x66, 1, 1);
    // The settings hold an enable of 3, yet the frame carries 1, and 0 once the logo is disabled.
    wantLogo[34] = 1;
    // The width 320 is 0x0140, so each of its three places gets 40 01; the height 96 fits in the
    // low byte.
    for (size_t at : {39, 49, 57}) {
        wantLogo[at] = 0x40;
        wantLogo[at + 1] = 0x01;
    }
    for (size_t at : {41, 53, 61}) {
        wantLogo[at] = 96;
    }
    wantLogo[43] = 8;
    wantLogo[67] = 8;
    EXPECT_EQ(frames[0], wantLogo);
    wantLogo[34] = 0;
    EXPECT_EQ(frames[1], wantLogo);

    Bytes wantSub = allBoards(93, 0x66, 2, 1);
    wantSub[34] = 1;
    // The order differs from the structs: the area {1, 2, 3, 4} goes out as 1, 3, 2, 4, and
    // position {5, 6} with size {7, 8} as 5, 7, 6, 8. The 28 bytes fill 39 to 66, right up to the
    // param bytes.
    const Bytes body = {0x04, 0x03, 0x02, 0x01, 1, 0, 0, 0, 1, 0, 3, 0, 2, 0, 4, 0,
                        5, 0, 7, 0, 6, 0, 8, 0, 0x0D, 0x0C, 0x0B, 0x0A};
    std::copy(body.begin(), body.end(), wantSub.begin() + 39);
    for (int i = 0; i < 16; ++i) {
        wantSub[67 + i] = static_cast<uint8_t>(0x40 + i);
    }
    // Direction comes before speed here, the reverse of the assignments above, each with its low
    // byte first.
    const Bytes scroll = {0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    std::copy(scroll.begin(), scroll.end(), wantSub.begin() + 85);
    EXPECT_EQ(frames[2], wantSub);
    wantSub[34] = 0;
    EXPECT_EQ(frames[3], wantSub) << "only byte 34 differs";

    // Group 0 is shared, so its logo and subtitle settings are replaced with default ones before
    // the test ends.
    group().SetOGLogo(tagSOGLogoInfo{});
    group().SetOGSubtitle(tagSOGSubtitleInfo{});
}

}  // namespace

}  // namespace test_picture_test
