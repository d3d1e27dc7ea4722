/*
 * Checks the areas of the output that net ports or video outputs show. The scale factors for
 * virtual pixels come first, then the area command in normal, 0-delay and video output mode, then
 * the areas per frame for frame multiplication and 3D. Positions come from the output group in use
 * and the modes from the basic data; the group's 0-delay, joint and 3D settings are put back at
 * the end of the tests that change them. The _ex forms return commands and the plain forms queue
 * them.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/LogCapture.h"
#include "frames/fpga/NetportBatchSupport.h"

namespace {

// The 10 bytes of 0x21 entry e.
Bytes areaEntry(const Bytes& payload, size_t e) { return Bytes(payload.begin() + 24 + 10 * e, payload.begin() + 34 + 10 * e); }

// Low byte first, as the area commands need it: 1439 = 0x059F becomes 0x9F, 0x05.
Bytes le(std::initializer_list<uint16_t> values)
{
    Bytes out;
    for (uint16_t v : values) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}

// A 0x21 entry: u16 0, then x, width, y, height.
Bytes area(uint16_t x, uint16_t w, uint16_t y, uint16_t h) { return le({0, x, w, y, h}); }

using NetportArea = NetportChassis;

// Scales exist for modes 2 and 3 with routing 0 or 1; routing 1 swaps the horizontal and vertical
// factors. Other combinations return true but write nothing, so the caller has to preset the
// factors.
TEST(VirtualPixelScale, FactorsAndPixelLimits)
{
    struct Case {
        uint8_t mode, routing;
        bool written;
        uint8_t hn, hd, vn, vd;
        uint32_t limit;
    };
    const Case cases[] = {
        {3, 0, true, 3, 4, 1, 1, 44739244},  {3, 1, true, 1, 1, 3, 4, 44739244}, {2, 0, true, 3, 2, 2, 1, 11184811},
        {2, 1, true, 2, 1, 3, 2, 11184811},  {1, 0, false, 9, 9, 9, 9, 8388608},  {0, 1, false, 9, 9, 9, 9, 8388608},
        {2, 2, false, 9, 9, 9, 9, 8388608},  {4, 0, false, 9, 9, 9, 9, 8388608},
    };
    for (const Case& c : cases) {
        // The 9s show whether a factor was written. Mind the order of the arguments: the call
        // takes the vertical pair first, while the table lists the horizontal pair first.
        uint8_t vn = 9, vd = 9, hn = 9, hd = 9;
        EXPECT_TRUE(CArmToFpgaFrame::CalVirtualPixelParam(c.mode, c.routing, &vn, &vd, &hn, &hd));
        EXPECT_EQ(Bytes({hn, hd, vn, vd}), Bytes({c.hn, c.hd, c.vn, c.vd})) << int(c.mode) << "/" << int(c.routing);
        EXPECT_EQ(CArmToFpgaFrame::virtualPixelAreaLimit(c.mode, c.routing), c.limit) << int(c.mode);
    }
    uint8_t v = 0;
    // One null pointer is enough for false; the first and the last argument are tried.
    EXPECT_FALSE(CArmToFpgaFrame::CalVirtualPixelParam(2, 0, nullptr, &v, &v, &v));
    EXPECT_FALSE(CArmToFpgaFrame::CalVirtualPixelParam(2, 0, &v, &v, &v, nullptr));
}

// Scales a port's area and checks the one-pixel overlap at the seam. With the offsets clear the
// start moves back by one pixel and the size grows by one; with them set the start stays and the
// size still grows.
TEST_F(NetportArea, PortAreaEntriesScaledWithTheirSeam)
{
    struct Case {
        const char* what;
        uint8_t mode, routing, column, row;
        uint32_t x, y, w, h;
        Bytes entry;
    };
    // Mode 2 gives 960 * 3 / 2 - 1 = 1439 with width 1441, and 540 * 2 - 1 = 1079 with height
    // 1081. A port at x 0 has no neighbour on that side and keeps start 0 and width 1440.
    const Case cases[] = {
        {"mode 2, offsets clear", 2, 0, 0, 0, 960, 540, 960, 540, {0x00, 0x00, 0x9F, 0x05, 0xA1, 0x05, 0x37, 0x04, 0x39, 0x04}},
        {"mode 2, offsets set", 2, 0, 1, 1, 960, 540, 960, 540, {0x00, 0x00, 0xA0, 0x05, 0xA1, 0x05, 0x38, 0x04, 0x39, 0x04}},
        {"x 0 keeps its column", 2, 0, 0, 0, 0, 540, 960, 540, area(0, 1440, 1079, 1081)},
        {"mode 2, routing 1", 2, 1, 0, 0, 960, 540, 960, 540, area(1919, 1921, 809, 811)},
        {"mode 3 above its limit", 3, 0, 0, 0, 8000, 6000, 8000, 6000, area(8000, 8000, 6000, 6000)},
        {"mode 3 below", 3, 0, 0, 0, 800, 600, 800, 600, area(599, 601, 599, 601)},
        {"mode 0", 0, 0, 0, 0, 960, 540, 960, 540, area(960, 960, 540, 540)},
    };
    for (const Case& c : cases) {
        setVirtualPixel(c.mode, c.routing, c.column, c.row);
        setArea(5, c.x, c.y, c.w, c.h);
        const Wrappers sent = CArmToFpgaFrame::setOutputPortArea_ex();
        ASSERT_EQ(sent.size(), 1u) << c.what;
        const Bytes p = payloadOf(sent[0]);
        // Eight net ports: 24 + 80 bytes to all boards.
        ASSERT_EQ(p.size(), 104u) << c.what;
        // The length 88 is 104 - 16, the bytes from the command code to the end. Byte 17 holds the
        // number of entries, 8.
        EXPECT_EQ(Bytes(p.begin(), p.begin() + 24), Bytes({1, 0xF1, 0, 0, 0, 0, 0xF1, 0, 0, 0, 0, 0, 0, 0, 88, 0, 0x21, 8, 0,
                                                           0, 0, 0, 0, 0}))
            << c.what;
        EXPECT_EQ(areaEntry(p, 5), c.entry) << c.what;
        EXPECT_EQ(sent[0]->debug, "setOutputPortArea_ex");
    }
    EXPECT_TRUE(m_route.wrappers().empty()) << "the _ex form queues nothing";
    CArmToFpgaFrame::setOutputPortArea();
    ASSERT_EQ(m_route.wrappers().size(), 1u);
    EXPECT_EQ(m_route.wrappers()[0]->debug, "setOutputPortArea");
}

// In 0-delay a port's position is counted from the corner of its layer. With two ports per layer,
// ports 0 and 1 belong to layer 0, ports 2 and 3 to layer 1.
TEST_F(NetportArea, ZeroDelayPlacesPortsRelativeToTheirLayer)
{
    group().SetOG0DelayStaute(1);
    group().SetOG0DelayEthCntEachLayer0Delay(2);
    for (uint8_t layer = 0; layer < 2; ++layer) {
        tagSOGLayerInfo info;
        info.x = layer == 0 ? 50 : 300;
        info.y = layer == 0 ? 5 : 20;
        info.width = 400;
        info.height = 100;
        ASSERT_EQ(group().SetOGLayerInfo(layer, info), 1);
    }
    // Set on purpose: if the scale were applied here, the widths of 100 would come out changed.
    setVirtualPixel(2, 0, 0, 0);  // not applied in 0-delay
    const Bytes p = payloadOf(CArmToFpgaFrame::setOutputPortArea_ex().at(0));
    EXPECT_EQ(areaEntry(p, 1), area(100 - 50, 100, 10 - 5, 50));
    // Port 3 lies at 300, 30 and layer 1 at 300, 20, which leaves 0, 10.
    EXPECT_EQ(areaEntry(p, 3), area(0, 100, 10, 50));
    // Layers 2 and 3 do not exist: their ports stay zero.
    EXPECT_EQ(areaEntry(p, 4), Bytes(10, 0));
    group().SetOG0DelayStaute(0);
    group().DeleteLayerInfoInLayerVector(0xFF);
}

// For video outputs the entry follows from the board and the connector, not from the order in the
// joint: board index 1 with position 2 is entry 4 * 1 + 2 = 6. Entries without an output stay
// zero.
TEST_F(NetportArea, VideoOutputsFillFourEntriesPerBoard)
{
    model()->getMainBoardSimulator(0)->SetOutputType(1);
    COutputGroup& first = *helper().m_outputGroups.at(0);
    tagSOGOutputPortJoint joint;
    joint.outputPortCnt = 2;
    first.SetOGOutputPortJoint(joint);
    const struct {
        uint16_t slot;
        uint8_t position;
        // The second board is listed first, so filling the entries in joint order would fail.
        tagSOGOutputPortPos pos;
    } ports[] = {{kSlots[1], 2, {1920, 0, 1920, 1080}}, {kSlots[0], 1, {0, 1080, 640, 480}}};
    for (uint8_t j = 0; j < 2; ++j) {
        tagSVideoPortIdx idx;
        idx.slot = ports[j].slot;
        idx.boardType = kBoardType;
        idx.videoIdx = ports[j].position;
        first.SetOGOutputPortVideoIdx(j, idx);
        first.SetOGOutputPortPos(j, ports[j].pos);
    }
    const Bytes p = payloadOf(CArmToFpgaFrame::setOutputPortArea_ex().at(0));
    ASSERT_EQ(p.size(), 24u + 80u);
    EXPECT_EQ(u16At(p, 17), 8);
    for (size_t e = 0; e < 8; ++e) {
        Bytes want(10, 0);
        if (e == 6) {
            want = area(1920, 1920, 0, 1080);
        } else if (e == 1) {
            want = area(0, 640, 1080, 480);
        }
        EXPECT_EQ(areaEntry(p, e), want) << e;
    }
    // A joint without ports leaves the group as one that drives no video output.
    joint.outputPortCnt = 0;
    first.SetOGOutputPortJoint(joint);
}

// One command is built per frame or per eye, and it moves every port by that frame's offset. Frame
// multiplication takes the offset from the basic data, 3D from the eye offsets of the layer.
TEST_F(NetportArea, FrameMultiplicationAreasPerFrameAndEye)
{
    basic().EnableFrameRemapping(1);
    for (uint8_t f = 0; f < 10; ++f) {
        basic().SetFreqMultContent(f, static_cast<uint8_t>(0x10 + f));
        basic().SetFreqMultRGB(f, {static_cast<uint16_t>(f), 0x0200, 0x0300});
        basic().SetFreqMultCoordinate(f, {f * 1000U, f * 2U});
    }
    // Per frame: ten commands, each port moved by its frame's coordinate.
    const Wrappers frames = CArmToFpgaFrame::setFreqMultArea_ex(255);
    ASSERT_EQ(frames.size(), 10u);
    for (uint8_t f = 0; f < 10; ++f) {
        const Bytes p = payloadOf(frames[f]);
        ASSERT_EQ(p.size(), 31u + 32u);
        // Eight ports of 4 bytes plus 15 bytes of frame data: 47, which equals the 63 payload
        // bytes less 16.
        EXPECT_EQ(u16At(p, 14), 4 * 8 + 15);
        EXPECT_EQ(p[16], 0x37);
        EXPECT_EQ(p[20], f);
        EXPECT_EQ(Bytes(p.begin() + 21, p.begin() + 28), [&] { Bytes b{static_cast<uint8_t>(0x10 + f)}; Bytes rgb = le({f, 0x0200, 0x0300}); b.insert(b.end(), rgb.begin(), rgb.end()); return b; }());
        // Port 3 lies at 300, 30 and its entry starts 4 * 3 bytes into the list. Frame 9 moves it
        // to 9300, 48.
        EXPECT_EQ(Bytes(p.begin() + 31 + 4 * 3, p.begin() + 35 + 4 * 3), le({static_cast<uint16_t>(300 + f * 1000), static_cast<uint16_t>(30 + f * 2)}));
    }
    // Virtual pixels scale the moved position and take the seam pixel.
    setVirtualPixel(2, 0, 0, 0);
    const Bytes scaled = payloadOf(CArmToFpgaFrame::setFreqMultArea_ex(1).at(0));
    // The offset is added before scaling: (300 + 1000) * 3 / 2 - 1 = 1949 and (30 + 2) * 2 - 1 =
    // 63.
    EXPECT_EQ(Bytes(scaled.begin() + 31 + 12, scaled.begin() + 35 + 12), le({(300 + 1000) * 3 / 2 - 1, (30 + 2) * 2 - 1}));
    // Port 0 lies at 0, 0 but still loses the seam pixel, because the moved position 1000, 2
    // decides and not the port's own.
    EXPECT_EQ(Bytes(scaled.begin() + 31, scaled.begin() + 35), le({1000 * 3 / 2 - 1, 2 * 2 - 1}));
    setVirtualPixel(0, 0, 0, 0);
    // Frame remapping goes off first, so the eye offsets below are not mixed with the frame
    // coordinates.
    basic().EnableFrameRemapping(0);

    // 3D: eye frames with the eye offsets of the layer over the ports.
    tagSOGLayerInfo layer;
    // The layer has to cover the ports, since a port takes its eye offsets from the layer above
    // it.
    layer.width = 4000;
    layer.height = 2000;
    group().SetOGLayerInfo(0, layer);
    tagSOG3DRightEyeOffset offsets;
    const Bytes pairs = le({7, 8, 70, 80, 700, 800});
    std::copy(pairs.begin(), pairs.end(), offsets.bytes);
    group().SetOG3DRightEyeOffset({offsets});
    basic().Enable3DFrameRemapping(1);
    struct Eye {
        uint8_t type;
        std::vector<std::pair<uint16_t, uint16_t>> offsets;  // per eye frame
    };
    // Double 3D reads the default eye order 1, 3, 0, 2.
    const Eye eyes[] = {{1, {{0, 0}, {7, 8}}}, {2, {{7, 8}, {700, 800}, {0, 0}, {70, 80}}}};
    for (const Eye& eye : eyes) {
        group().Enable3D(eye.type);
        LogCapture log;
        // The frame number does not select an eye: with 3 the call still returns both frames of 3D
        // type 1 and all four of type 2.
        const Wrappers sent = CArmToFpgaFrame::setFreqMultArea_ex(3);
        ASSERT_EQ(sent.size(), eye.offsets.size()) << int(eye.type);
        for (size_t f = 0; f < sent.size(); ++f) {
            const Bytes p = payloadOf(sent[f]);
            EXPECT_EQ(p[20], f);
            // Port 2 lies at 200, 20, so the second eye of 3D type 1 puts it at 207, 28.
            EXPECT_EQ(Bytes(p.begin() + 31 + 8, p.begin() + 35 + 8),
                      le({static_cast<uint16_t>(200 + eye.offsets[f].first), static_cast<uint16_t>(20 + eye.offsets[f].second)}))
                << int(eye.type) << " eye " << f;
        }
        // The line appears once per call, although several eye frames are built from the same
        // offsets.
        EXPECT_EQ(log.count("portIdx 2, xr 7, yr 8"), 1u);
    }
    group().Enable3D(0);
    basic().Enable3DFrameRemapping(0);
    group().SetOG3DRightEyeOffset({});
    group().DeleteLayerInfoInLayerVector(0xFF);

    // 10 is the first number past the ten frames. Such a number gives no command in either form,
    // unlike 255.
    for (uint8_t frame : {10, 200}) {
        EXPECT_TRUE(CArmToFpgaFrame::setFreqMultArea_ex(frame).empty()) << int(frame);
        CArmToFpgaFrame::setFreqMultArea(frame);
    }
    EXPECT_TRUE(m_route.wrappers().empty());
    CArmToFpgaFrame::setFreqMultArea(4);
    ASSERT_EQ(m_route.wrappers().size(), 1u);
    EXPECT_EQ(m_route.wrappers()[0]->debug, "setFreqMultArea");
}

// Without the group that the current index names there are no positions to send, so both builders
// return an empty list.
TEST_F(NetportArea, NothingWithoutTheOutputGroupInUse)
{
    helper().m_curOutputGroupIdx = 9;
    EXPECT_TRUE(CArmToFpgaFrame::setOutputPortArea_ex().empty());
    EXPECT_TRUE(CArmToFpgaFrame::setFreqMultArea_ex(255).empty());
    // The index is shared through the helper, so it is set back for code that runs after this
    // test.
    helper().m_curOutputGroupIdx = 0;
}

}  // namespace
