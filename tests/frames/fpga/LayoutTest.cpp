/*
 * Checks the receiving-card layout sent to net ports: converting its records for virtual pixels,
 * packing stored or given layout bytes into commands, the switch that turns the layout on, and the
 * serial frame that joins data and switch. The stored data lives in the net ports, while the
 * virtual pixel mode and the layout bit live in the shared basic data. setLayout and enableLayout
 * queue on the route; the _ex forms return their commands. setLayoutConnection does either,
 * depending on whether the layout is in use.
 */
#include <gtest/gtest.h>

#include <string>

#include "frames/fpga/NetportBatchSupport.h"

namespace {

using Layout = NetportChassis;

// Layout records hold their values with the high byte first, unlike the command headers around
// them: 300 becomes 0x01, 0x2C.
Bytes be(std::initializer_list<uint16_t> values)
{
    Bytes out;
    for (uint16_t v : values) {
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    return out;
}

// A stored layout whose first card's rectangle is given, the rest patterned.
Bytes storedLayout(std::initializer_list<uint16_t> first)
{
    Bytes data(kComplexLayoutBytes);
    for (size_t i = 0; i < data.size(); ++i) {
        // The pattern wraps at 256 and makes neighbouring bytes differ, so shifted or altered data
        // shows up in the comparison.
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    const Bytes rect = be(first);
    std::copy(rect.begin(), rect.end(), data.begin());
    return data;
}

// A rectangle is relative to its port, so it is scaled as an absolute position and the port's
// scaled start is taken off again. With offsets clear, a scaled position above 0 loses one pixel
// at the seam, and this applies to the port's start as well.
TEST(LayoutConversion, RecordsScaledForVirtualPixels)
{
    struct Case {
        const char* what;
        uint8_t mode, routing, column, row;
        uint16_t areaX, areaY;
        Bytes in, out;
    };
    // Mode 2 with routing 0 scales by 3/2 across and 2 down: 100 becomes 150 - 1 = 149. With the
    // port at x 960, (960 + 100) * 3 / 2 - 1 = 1589 less the port's start 1439 gives 150. In mode
    // 3, routing 1, (40 + 80) * 3 / 4 - 1 = 89 less 29 gives 60.
    const Case cases[] = {
        {"mode 2 at 0, 0", 2, 0, 0, 0, 0, 0, be({100, 50, 200, 100}), be({149, 99, 300, 200})},
        {"mode 2 at x 960", 2, 0, 0, 0, 960, 0, be({100, 50, 200, 100}), be({150, 99, 301, 200})},
        {"x 0, column offset clear", 2, 0, 0, 0, 0, 0, be({0, 0, 200, 100}), be({0, 0, 300, 200})},
        {"offset flags set", 2, 0, 1, 1, 0, 0, be({100, 50, 200, 100}), be({150, 100, 301, 201})},
        {"mode 3, routing 1", 3, 1, 0, 0, 0, 40, be({100, 80, 200, 100}), be({99, 60, 200, 76})},
        {"mode 1 doubles", 1, 0, 0, 0, 0, 0, be({100, 50, 200, 100}), be({199, 99, 400, 200})},
    };
    for (const Case& c : cases) {
        // Forty records of 10 bytes: four values to convert, then two bytes that must survive. The
        // record number in the last byte proves that no record was moved or overwritten.
        Bytes data(400);
        for (size_t r = 0; r < 40; ++r) {
            std::copy(c.in.begin(), c.in.end(), data.begin() + 10 * r);
            data[10 * r + 8] = 0xAB;
            data[10 * r + 9] = static_cast<uint8_t>(r);
        }
        ASSERT_TRUE(CArmToFpgaFrame::RealToVirtualConnect(c.mode, c.routing, c.column, c.row, c.areaX, c.areaY,
                                                          data.data()));
        for (size_t r = 0; r < 40; ++r) {
            EXPECT_EQ(Bytes(data.begin() + 10 * r, data.begin() + 10 * r + 8), c.out) << c.what << " record " << r;
            EXPECT_EQ(data[10 * r + 8], 0xAB);
            EXPECT_EQ(data[10 * r + 9], r);
        }
    }
    Bytes data = be({100, 50, 200, 100});
    data.resize(400);
    const Bytes before = data;
    // Mode 0 reports false and leaves the data as it was; a null pointer is refused before it is
    // read.
    EXPECT_FALSE(CArmToFpgaFrame::RealToVirtualConnect(0, 0, 0, 0, 0, 0, data.data()));
    EXPECT_EQ(data, before);
    EXPECT_FALSE(CArmToFpgaFrame::RealToVirtualConnect(2, 0, 0, 0, 0, 0, nullptr));
}

TEST_F(Layout, StoredLayoutsOfEveryNetport)
{
    for (uint8_t e = 0; e < 8; ++e) {
        // The first value is the port's number, so a layout that ends up in the wrong command is
        // noticed.
        const Bytes data = storedLayout({static_cast<uint16_t>(e), 50, 200, 100});
        port(e)->SetComplexLayout(12, data.data(), static_cast<uint16_t>(data.size()));
    }
    setArea(5, 960, 0, 960, 540);
    // Port 0xFFFF stands for all net ports, and with no bytes passed the layouts stored in them
    // are sent.
    CArmToFpgaFrame::setLayout(0xFFFF, 0, nullptr, 0, 1);
    const Wrappers sent = m_route.wrappers();
    // Two boards, two chip entries, four net ports each.
    ASSERT_EQ(sent.size(), 16u);
    for (size_t i = 0; i < sent.size(); ++i) {
        const size_t board = i / 8;
        const size_t chip = (i / 4) % 2;
        // Net ports are numbered across the boards: i = 9 is board 1, chip 0, port 4 + 1 = 5. Both
        // chip entries of a board get the same four layouts.
        const size_t e = 4 * board + i % 4;
        ASSERT_EQ(sent[i]->bufferSize, 1340) << i;
        const Bytes p = payloadOf(sent[i]);
        ASSERT_EQ(p.size(), 1308u);
        // Both lengths are little-endian. 0x050C = 1292 counts the bytes from index 16 to the end
        // of the 1308, and 0x0504 = 1284 is the 1280 layout bytes plus 4.
        EXPECT_EQ(Bytes(p.begin(), p.begin() + 28),
                  Bytes({1, static_cast<uint8_t>(kSlots[board]), 0, 0, 0, 0, kBoardType, 0, static_cast<uint8_t>(chip),
                         0, 0, 0, 0, 0, 0x0C, 0x05, 0x8A, static_cast<uint8_t>(i % 4), 0, 0, 0, 0x04, 0x05, 2, 2, 0, 0, 0}))
            << i;
        EXPECT_EQ(Bytes(p.begin() + 28, p.end()), storedLayout({static_cast<uint16_t>(e), 50, 200, 100})) << i;
        EXPECT_EQ(sent[i]->slot, kSlots[board]);
        EXPECT_EQ(sent[i]->debug, "setLayout");
    }

    // The _ex form converts each port's records for virtual pixels by its own area.
    setVirtualPixel(2, 0, 0, 0);
    const Wrappers converted = CArmToFpgaFrame::setLayout_ex(0xFFFF, 0, nullptr, 0, 1);
    ASSERT_EQ(converted.size(), 16u);
    const Bytes at5 = payloadOf(converted[8 + 1]);  // board 2, chip 0, its second port
    // Port 5 starts at x 960, so its x takes no seam pixel: 5 * 3 / 2 = 7, and the width is 300 +
    // 1. Its y area starts at 0, so 50 * 2 - 1 = 99.
    EXPECT_EQ(Bytes(at5.begin() + 28, at5.begin() + 36), be({7, 99, 301, 200}));
    const Bytes stored5 = storedLayout({5, 50, 200, 100});
    EXPECT_EQ(Bytes(at5.begin() + 28 + 400, at5.end()), Bytes(stored5.begin() + 400, stored5.end()))
        << "records after the fortieth pass unchanged";
    // With the mode back at 0 the same call must return the stored bytes, which also shows that
    // the conversion worked on a copy and not on the port's data.
    setVirtualPixel(0, 0, 0, 0);
    const Wrappers plain = CArmToFpgaFrame::setLayout_ex(0xFFFF, 0, nullptr, 0, 1);
    const Bytes plain5 = payloadOf(plain[9]);
    EXPECT_EQ(Bytes(plain5.begin() + 28, plain5.end()), stored5);
    EXPECT_EQ(plain[9]->debug, "setLayout_ex");
}

// Sends the caller's bytes to a single port. A port number that does not exist, such as 80 or
// 0xFFFE, sends nothing, and neither does data too long for a frame.
TEST_F(Layout, OnePortOrNone)
{
    m_route.clear();
    const Bytes mine = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        uint16_t port;
        size_t frames;
    };
    // The valid port comes last because the checks after the loop read the command it left on the
    // route.
    for (const Case& c : {Case{80, 0}, Case{0xFFFE, 0}, Case{6, 1}}) {
        m_route.clear();
        CArmToFpgaFrame::setLayout(c.port, 9, mine.data(), static_cast<uint16_t>(mine.size()), 0);
        ASSERT_EQ(m_route.wrappers().size(), c.frames) << c.port;
    }
    const Bytes p = payloadOf(m_route.wrappers()[0]);
    ASSERT_EQ(p.size(), 36u);
    // Port 6: board in slot 8, chip 1 of the port, third net port of the board.
    EXPECT_EQ(p[1], kSlots[1]);
    EXPECT_EQ(p[8], 1);
    EXPECT_EQ(p[17], 2);
    // Eight data bytes plus 4, the same rule as for the stored layouts.
    EXPECT_EQ(u16At(p, 21), 12);
    EXPECT_EQ(p[27], 9);
    EXPECT_EQ(Bytes(p.begin() + 28, p.end()), mine);
    // More caller bytes than a frame holds: dropped.
    m_route.clear();
    const Bytes big(1509, 0);
    CArmToFpgaFrame::setLayout(6, 0, big.data(), static_cast<uint16_t>(big.size()), 0);
    EXPECT_TRUE(m_route.wrappers().empty());
}

// With argument 0 the switch value is worked out: 1 if the virtual pixel mode is not 0 or the
// layout bit is set, else 0.
TEST_F(Layout, SwitchFollowsVirtualPixelsOrTheLayoutBit)
{
    struct Case {
        uint8_t mode, layoutBit, enable;
    };
    for (const Case& c : {Case{1, 0, 1}, Case{0, 1, 1}, Case{0, 0, 0}, Case{2, 1, 1}}) {
        m_route.clear();
        setVirtualPixel(c.mode, 0, 0, 0);
        basic().EnableLayout(c.layoutBit);
        CArmToFpgaFrame::enableLayout(0);
        const Wrappers sent = m_route.wrappers();
        // One board of the type, once per chip entry.
        ASSERT_EQ(sent.size(), 2u);
        for (uint8_t chip = 0; chip < 2; ++chip) {
            EXPECT_EQ(payloadOf(sent[chip]), Bytes({1, 0xFF, 0xFF, 0, 0, 0, kBoardType, 0, chip, 0, 0, 0, 0, 0, 9, 0, 0x8A,
                                                    0xFF, 0xFF, 0, 0, 1, 0, 1, c.enable}))
                << int(c.mode) << int(c.layoutBit);
            EXPECT_EQ(sent[chip]->slot, 0xFFFF);
            EXPECT_EQ(sent[chip]->debug, "enableLayout");
        }
    }
    // A value other than 0 is sent as given; the settings left by the last case would have
    // produced 1.
    EXPECT_EQ(payloadOf(CArmToFpgaFrame::enableLayout_ex(7).at(1)).at(24), 7);
}

// With the layout in use, data and switch come back as one serial frame for the caller to send.
// Otherwise the function queues its commands itself and returns null.
TEST_F(Layout, ConnectionOfTheBatch)
{
    // Layout unused: the switch goes out at once with 0, the cards reload
    // their parameters (one tunnel command for the one board type).
    EXPECT_EQ(CArmToFpgaFrame::setLayoutConnection(0xFFFF, {}, 0, nullptr, 0, 1), nullptr);
    // Two switch commands, one per chip entry, followed by the reload command.
    ASSERT_EQ(m_route.wrappers().size(), 3u);
    EXPECT_EQ(payloadOf(m_route.wrappers()[0]).at(24), 0);
    const Bytes reload = payloadOf(m_route.wrappers()[2]);
    EXPECT_EQ(reload.at(16), 0xCC);
    EXPECT_EQ(Bytes(reload.begin() + 23, reload.begin() + 35), Bytes({6, 0, 0, 0xFF, 0xFF, 0x77, 0, 0, 0, 0, 1, 1}));

    basic().EnableLayout(1);
    m_route.clear();
    struct Case {
        uint16_t port;
        std::vector<uint16_t> ports;
        size_t members;
        std::string letters;
    };
    // L marks a layout command and W a switch command. In the list 1, 80, 6 the unknown port 80 is
    // dropped, leaving two L. Port 0xFFFF takes all 16 layouts and the list adds nothing to them.
    const Case cases[] = {
        {0, {}, 1, "WW"},
        {0, {1, 80, 6}, 2, "LLWW"},
        {0xFFFF, {1}, 2, std::string(16, 'L') + "WW"},
    };
    for (const Case& c : cases) {
        auto serial = CArmToFpgaFrame::setLayoutConnection(c.port, c.ports, 0, nullptr, 0, 1);
        ASSERT_NE(serial, nullptr);
        // Layout data first, then the switch with enable 1.
        EXPECT_EQ(serial->frameCount(), c.members) << c.port;
        const Wrappers all = serial->getFrameWrappers();
        EXPECT_EQ(lettersOf(all), c.letters) << c.port;
        EXPECT_EQ(payloadOf(all.back()).at(24), 1);
    }
    EXPECT_TRUE(m_route.wrappers().empty()) << "nothing queued";
    EXPECT_TRUE(m_route.frames().empty());
}

}  // namespace
