#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/RcvCardSupport.h"

namespace rcv_card_temperature_test {

namespace {

using namespace rcv_wall;
using Matrix = CMeanFilter::TemperatureMatrix;
using Positions = std::map<tagSRcvCardKey, tagSFiterListPosition>;
using Result = std::map<tagSRcvCardKey, float>;

CDeviceSimulatorHelper& helper() { return CDeviceSimulator::m_helper; }

class RcvCardTemperature : public ::testing::Test {
protected:
    void SetUp() override { emptyWall(); }

    int build(Matrix& m, Positions& p) { return helper().TransLayoutToMeanMatInput(m, p); }
    int build()
    {
        Matrix m;
        Positions p;
        return build(m, p);
    }

    // Four 128 x 128 cabinets under port 0, one card on each, readings 30 to 33.
    void twoByTwo()
    {
        addCabinets(4, 128, 128);
        setPort(0, area(0, 0, 256, 256), {{0, 0}, {128, 0}, {0, 128}, {128, 128}});
        for (int i = 0; i < 4; ++i) {
            addReading(0, i, true, 30.0 + i);
        }
    }
};

void expectResult(const Result& got, const std::vector<std::pair<tagSRcvCardKey, float>>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [key, value] : want) {
        auto it = got.find(key);
        ASSERT_NE(it, got.end()) << "port " << key.portIdx << " card " << int(key.rcvIdx);
        EXPECT_NEAR(it->second, value, 1e-4) << "port " << key.portIdx << " card " << int(key.rcvIdx);
    }
}

TEST_F(RcvCardTemperature, TwoRowsOfTwoThroughTheFilter)
{
    twoByTwo();
    Matrix m;
    Positions p;
    ASSERT_EQ(build(m, p), 1);
    EXPECT_EQ(m, (Matrix{{0, {30, 31}}, {1, {32, 33}}}));
    EXPECT_EQ(p, (Positions{{{0, 0}, {0, 0}}, {{0, 1}, {0, 1}}, {{0, 2}, {1, 0}}, {{0, 3}, {1, 1}}}));

    // The 3 x 3 mean over the repeated border.
    expectResult(helper().GetRcvCardsTemperature(),
                 {{{0, 0}, 31.0f}, {{0, 1}, 31.333334f}, {{0, 2}, 31.666666f}, {{0, 3}, 32.0f}});
}

TEST_F(RcvCardTemperature, CardOffTheCabinetGridFallsBack)
{
    twoByTwo();
    setPort(0, area(0, 0, 256, 256), {{0, 0}, {64, 0}, {0, 128}, {128, 128}});
    LogCapture log;
    EXPECT_EQ(build(), 0);
    EXPECT_EQ(log.count("TransLayoutToMeanMatInput:portIdx = 0,rcvIdx = 1,xStart = 64,yStart = 0,area.y = 0, "
                        "areaSum.y = 0,area.x = 0,areaSum.x = 0"),
              1u);
    EXPECT_EQ(log.count("TransLayoutToMeanMatInput:portIdx = 0,rcvIdx = 1,rowIdx = 0,colIdx = 0,offsetWidth = 64, "
                        "offsetHeight = 0"),
              1u);
    expectResult(helper().GetRcvCardsTemperature(), {{{0, 0}, 30}, {{0, 1}, 31}, {{0, 2}, 32}, {{0, 3}, 33}});
}

TEST_F(RcvCardTemperature, EnclosingAreaOfThePorts)
{
    addCabinets(4, 128, 128);
    setPort(0, area(0, 0, 256, 128), {{0, 0}, {128, 0}});
    setPort(1, area(0, 128, 256, 128), {{0, 0}, {128, 0}});
    setPort(2, area(0, 0, 0, 0), {});
    for (int i = 0; i < 2; ++i) {
        addReading(0, i, true, 20.0 + i);
        addReading(1, i, true, 22.0 + i);
    }
    LogCapture log;
    Matrix m;
    Positions p;
    ASSERT_EQ(build(m, p), 1);
    EXPECT_EQ(log.count("TransLayoutToMeanMatInput:areaSum.x = 0,areaSum.y = 0,areaSum.width = 256,"
                        "areaSum.height = 256"),
              1u);
    EXPECT_EQ(log.count("TransLayoutToMeanMatInput:rows = 2,cols = 2"), 1u);
    EXPECT_EQ(m, (Matrix{{0, {20, 21}}, {1, {22, 23}}}));
    EXPECT_EQ(p.at({1, 0}), (tagSFiterListPosition{1, 0}));

    // Areas moved by (128, 128) move the enclosing corner, not the cells.
    setPort(2, area(128, 128, 128, 128), {});
    setPort(0, area(128, 128, 256, 128), {{0, 0}, {128, 0}});
    setPort(1, area(128, 256, 256, 128), {{0, 0}, {128, 0}});
    LogCapture moved;
    Matrix m2;
    Positions p2;
    ASSERT_EQ(build(m2, p2), 1);
    EXPECT_EQ(moved.count("areaSum.x = 128,areaSum.y = 128,areaSum.width = 256,areaSum.height = 256"), 1u);
    EXPECT_EQ(m2, (Matrix{{0, {20, 21}}, {1, {22, 23}}}));
}

TEST_F(RcvCardTemperature, AreaNotAWholeNumberOfCabinets)
{
    addCabinets(2, 128, 128);
    setPort(0, area(0, 0, 300, 256), {{0, 0}, {128, 0}});
    addReading(0, 0, true, 25.0);
    addReading(0, 1, false, 0.0);
    LogCapture log;
    EXPECT_EQ(build(), 0);
    EXPECT_EQ(log.count("TransLayoutToMeanMatInput:areaSum.height % heigth = 0,areaSum.width % width = 44"), 1u);
    expectResult(helper().GetRcvCardsTemperature(), {{{0, 0}, 25}, {{0, 1}, 25}});
}

TEST_F(RcvCardTemperature, InvalidReadingsLeaveTheCellEmpty)
{
    struct Case {
        bool valid;
        double temperature;
        float cell;
    };
    const Case cases[] = {{true, 0.0, -1}, {true, 100.0, -1}, {false, 40.0, -1}, {true, 0.5, 0.5f},
                          {true, 99.5, 99.5f}, {true, -3.0, -1}};
    for (const Case& c : cases) {
        emptyWall();
        addCabinets(2, 128, 128);
        setPort(0, area(0, 0, 256, 128), {{0, 0}, {128, 0}});
        addReading(0, 0, true, 50.0);
        addReading(0, 1, c.valid, c.temperature);
        Matrix m;
        Positions p;
        ASSERT_EQ(build(m, p), 1);
        EXPECT_EQ(m.at(0), (std::vector<float>{50, c.cell})) << c.valid << " " << c.temperature;
        EXPECT_EQ(p.size(), 2u);

        // In the fallback the card takes the default, the reading before it.
        device()->DeleteAllCabinet(false);
        expectResult(helper().GetRcvCardsTemperature(), {{{0, 0}, 50}, {{0, 1}, c.cell == -1 ? 50 : c.cell}});
    }
}

TEST_F(RcvCardTemperature, FallbackCarriesTheLastValidReading)
{
    // No cabinets: A to E on two ports in walk order.
    setPort(0, area(0, 0, 128, 128), {{0, 0}, {0, 0}, {0, 0}});
    setPort(1, area(0, 0, 128, 128), {{0, 0}, {0, 0}});
    addReading(0, 0, false, 29.0);
    addReading(0, 1, true, 31.5);
    addReading(0, 2, true, 100.0);
    addReading(1, 0, true, 33.0);
    addReading(1, 1, false, 40.0);
    LogCapture log;
    expectResult(helper().GetRcvCardsTemperature(),
                 {{{0, 0}, 31.5f}, {{0, 1}, 31.5f}, {{0, 2}, 31.5f}, {{1, 0}, 33.0f}, {{1, 1}, 33.0f}});
    EXPECT_EQ(log.count("TransLayoutToMeanMatInput:cabinetInfos empty"), 1u);
    EXPECT_EQ(log.count("portIdx = 1,rcvIdx = 1,tempeature = 33.000000"), 1u);

    // Without any valid reading every card with a record gets 0.0.
    emptyWall();
    setPort(0, area(0, 0, 128, 128), {{0, 0}, {0, 0}});
    addReading(0, 0, false, 29.0);
    addReading(0, 1, true, 0.0);
    expectResult(helper().GetRcvCardsTemperature(), {{{0, 0}, 0.0f}, {{0, 1}, 0.0f}});
}

TEST_F(RcvCardTemperature, CardWithoutRecordHasNoKey)
{
    twoByTwo();
    device()->RemoveReceiverInfo(maskOf(0), 2);
    Matrix m;
    Positions p;
    ASSERT_EQ(build(m, p), 1);
    EXPECT_EQ(+m.at(1)[0], -1.0f);
    EXPECT_EQ(p.count({0, 2}), 0u);
    Result grid = helper().GetRcvCardsTemperature();
    EXPECT_EQ(grid.count({0, 2}), 0u);
    EXPECT_EQ(grid.size(), 3u);

    device()->DeleteAllCabinet(false);
    Result fallback = helper().GetRcvCardsTemperature();
    EXPECT_EQ(fallback.count({0, 2}), 0u);
    EXPECT_EQ(fallback.size(), 3u);
}

TEST_F(RcvCardTemperature, SizesThatMakeNoGrid)
{
    LogCapture log;
    addCabinets(1, 128, 128);
    addCabinets(1, 128, 64);
    setPort(0, area(0, 0, 256, 128), {{0, 0}, {128, 0}});
    addReading(0, 0, true, 41.0);
    EXPECT_EQ(build(), 0);
    EXPECT_EQ(log.count("TransLayoutToMeanMatInput:cabinetInfos width or height not same"), 1u);

    // A common width or height of 0 divides nothing.
    for (SSize size : {SSize{0, 128}, SSize{128, 0}, SSize{0, 0}, SSize{-128, 128}}) {
        device()->DeleteAllCabinet(false);
        addCabinets(2, size.width, size.height);
        EXPECT_EQ(build(), 0) << size.width << " x " << size.height;
        expectResult(helper().GetRcvCardsTemperature(), {{{0, 0}, 41}});
    }
}

TEST_F(RcvCardTemperature, ColumnsPastTheEightBitField)
{
    // 256 columns of one pixel: the last column still has its own index.
    addCabinets(1, 1, 1);
    setPort(0, area(0, 0, 256, 1), {{0, 0}, {255, 0}});
    addReading(0, 0, true, 30.0);
    addReading(0, 1, true, 31.0);
    Matrix m;
    Positions p;
    ASSERT_EQ(build(m, p), 1);
    EXPECT_EQ(m.at(0).size(), 256u);
    EXPECT_EQ(p.at({0, 1}), (tagSFiterListPosition{0, 255}));
    EXPECT_EQ(+m.at(0)[255], 31.0f);

    // 257 columns: not a grid, and no card lands in a wrapped column.
    setPort(0, area(0, 0, 257, 1), {{0, 0}, {256, 0}});
    LogCapture log;
    Matrix wide;
    Positions widePositions;
    EXPECT_EQ(build(wide, widePositions), 0);
    EXPECT_TRUE(widePositions.empty());
    EXPECT_EQ(log.count("TransLayoutToMeanMatInput:rows = 1,cols = 257, more than the grid holds"), 1u);
    expectResult(helper().GetRcvCardsTemperature(), {{{0, 0}, 30}, {{0, 1}, 31}});

    // A card whose column would wrap into the grid, or lies left of it, is
    // outside: the enclosing area starts at x = -1 and the zero-area port's
    // card sits 65536 columns to the right.
    setPort(0, area(0xFFFFFFFFu, 0, 256, 1), {{1, 0}});
    setPort(1, area(0, 0, 0, 0), {{65535, 0}});
    LogCapture wrap;
    EXPECT_EQ(build(), 0);
    EXPECT_EQ(wrap.count("portIdx = 1,rcvIdx = 0,rowIdx = 0,colIdx = 65536,offsetWidth = 0"), 1u);
    setPort(0, area(256, 0, 256, 1), {{0, 0}});
    setPort(1, area(0, 0, 0, 0), {{0, 0}});
    LogCapture left;
    EXPECT_EQ(build(), 0);
    EXPECT_EQ(left.count("portIdx = 1,rcvIdx = 0,rowIdx = 0,colIdx = -256,offsetWidth = 0"), 1u);
}

TEST_F(RcvCardTemperature, PortWithMoreCardsThanItsLayout)
{
    addCabinets(1, 128, 128);
    std::vector<std::pair<uint16_t, uint16_t>> cards(128, {0, 0});
    setPort(0, area(0, 0, 128, 128), cards, 129);
    for (int i = 0; i < 129; ++i) {
        addReading(0, i, true, 20.0 + i % 5);
    }
    LogCapture log;
    Matrix m;
    Positions p;
    EXPECT_EQ(build(m, p), 0);
    EXPECT_EQ(log.count("TransLayoutToMeanMatInput:portIdx = 0,available cards = 129, the layout holds 128"), 1u);
    // The fallback still reads every card, the 129th included.
    Result result = helper().GetRcvCardsTemperature();
    EXPECT_EQ(result.size(), 129u);
    EXPECT_EQ(result.at({0, 128}), 23.0f);

    // Past 256 cards the key cannot name a card: the walk stops there.
    setPort(0, area(0, 0, 128, 128), cards, 300);
    for (int i = 129; i < 300; ++i) {
        addReading(0, i, true, 35.0);
    }
    result = helper().GetRcvCardsTemperature();
    EXPECT_EQ(result.size(), 256u);
    EXPECT_EQ(result.at({0, 0}), 20.0f);
}

} // namespace

}  // namespace rcv_card_temperature_test
