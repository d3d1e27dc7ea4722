#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hardware/CDeviceSimulator.h"
#include "hardware/CRcvCardSimulator.h"

namespace {

bool allZero(const STemperatureDriftData& d)
{
    const STemperatureDriftData zero;
    return std::memcmp(&d, &zero, sizeof(d)) == 0;
}

bool sameBytes(const STemperatureDriftData& a, const STemperatureDriftData& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Entry k: leading fields k, colour temperature 1000 + k, values k * (field + 1).
std::vector<STemperatureDriftData> driftTable(size_t entries)
{
    std::vector<STemperatureDriftData> table(entries);
    for (size_t k = 0; k < entries; ++k) {
        STemperatureDriftData& d = table[k];
        d.reserved0 = static_cast<int32_t>(k);
        d.reserved1 = static_cast<int32_t>(k) + 1;
        d.ColorTemperature = 1000.0f + static_cast<float>(k);
        float* values = &d.RL;
        for (int f = 0; f < 12; ++f) {
            values[f] = static_cast<float>(k) * static_cast<float>(f + 1);
        }
    }
    return table;
}

tagSDeviceColorSpaceConversionCoeff coeff(uint8_t mark)
{
    tagSDeviceColorSpaceConversionCoeff c;
    c.valid = 1;
    c.brightListIdx = mark;
    c.coeff[8] = static_cast<float>(mark);
    return c;
}

TEST(RcvCardSimulator, FreshObjectAnswersDefaults)
{
    CRcvCardSimulator rcv;
    EXPECT_FALSE(rcv.IsRcvCardParamSent(0, 0));
    EXPECT_FALSE(rcv.IsShuttersyncFileParam(0, tagSRcvInitShutterSync{}));
    EXPECT_FALSE(rcv.IsShutterSyncSent(0, tagSRcvGetShutterSync{}));
    EXPECT_FALSE(rcv.IsCabinetScreenListExist(0));
    EXPECT_FLOAT_EQ(rcv.GetRcvCabinetPQGain(3), 1.0f);
    const tagSDeviceColorSpaceConversionCoeff zero;
    tagSDeviceColorSpaceConversionCoeff got = rcv.GetNetPortRcvCardColorSpaceConversionCoeff(1, 2);
    EXPECT_EQ(std::memcmp(&got, &zero, sizeof(got)), 0);
    tagSSenderColorCordinate lxy;
    lxy.red.l = 5.0f;
    EXPECT_FALSE(rcv.GetRcvCabinetScreenLxy({1, 2}, lxy));
    EXPECT_FLOAT_EQ(lxy.red.l, 5.0f);
    EXPECT_TRUE(allZero(rcv.GetCabinetScreenLxyList(7, 20.0f)));
    // Getters insert nothing.
    EXPECT_TRUE(rcv.GetNetPortRcvCardsColorSpaceConversionCoeff().empty());
    EXPECT_TRUE(rcv.GetNetPortRcvCardPQGain(1).empty());
    EXPECT_TRUE(rcv.GetNetPortRcvCardsPQGain().empty());
}

TEST(RcvCardSimulator, CoefficientsKeepTheFirstGainsTheLast)
{
    CRcvCardSimulator rcv;
    rcv.SetRcvCardColorSpaceConversionCoeff(4, 1, coeff(10));
    rcv.SetRcvCardColorSpaceConversionCoeff(4, 1, coeff(20));
    rcv.SetRcvCardColorSpaceConversionCoeff(4, 2, coeff(30));
    EXPECT_EQ(rcv.GetNetPortRcvCardColorSpaceConversionCoeff(4, 1).brightListIdx, 10);
    EXPECT_EQ(rcv.GetNetPortRcvCardColorSpaceConversionCoeff(4).size(), 2u);

    EXPECT_TRUE(rcv.SetRcvCabinetPQGain(7, 0.5f));
    EXPECT_TRUE(rcv.SetRcvCabinetPQGain(7, 0.25f));
    EXPECT_FLOAT_EQ(rcv.GetRcvCabinetPQGain(7), 0.25f);
    rcv.SetRcvCardPQGain(4, 1, 0.5f);
    rcv.SetRcvCardPQGain(4, 1, 0.75f);
    EXPECT_FLOAT_EQ(rcv.GetNetPortRcvCardPQGain(4).at(1), 0.75f);

    tagSSenderColorCordinate lxy;
    lxy.white.x = 0.3127f;
    rcv.SetRcvCabinetScreenLxy({4, 1}, lxy);
    rcv.ClearRcvCardCoeffInfo();
    EXPECT_TRUE(rcv.GetNetPortRcvCardsColorSpaceConversionCoeff().empty());
    EXPECT_FALSE(rcv.GetRcvCabinetScreenLxy({4, 1}, lxy));
    EXPECT_FLOAT_EQ(rcv.GetRcvCabinetPQGain(7), 0.25f);  // gains stay
    // Emptied, the table takes a new record.
    rcv.SetRcvCardColorSpaceConversionCoeff(4, 1, coeff(20));
    EXPECT_EQ(rcv.GetNetPortRcvCardColorSpaceConversionCoeff(4, 1).brightListIdx, 20);

    rcv.ClaerRcvCardPQGainInfo();
    EXPECT_FLOAT_EQ(rcv.GetRcvCabinetPQGain(7), 1.0f);
    EXPECT_TRUE(rcv.GetNetPortRcvCardsPQGain().empty());
}

TEST(RcvCardSimulator, ParameterSentMarks)
{
    CRcvCardSimulator rcv;
    rcv.SetRcvCardParamSent(5, 8);
    EXPECT_FALSE(rcv.IsRcvCardParamSent(5, 7));
    rcv.SetRcvCardParamSent(5, 7);
    EXPECT_TRUE(rcv.IsRcvCardParamSent(5, 7));
    EXPECT_FALSE(rcv.IsRcvCardParamSent(6, 7));
    rcv.ClearRcvCardParamSend(5);
    EXPECT_FALSE(rcv.IsRcvCardParamSent(5, 7));
    rcv.ClearRcvCardParamSend(5);
}

struct DriftCase {
    size_t entries;
    float temperature;
    int entry;        // whole entry expected, or -1
    int midpointOf;   // interpolated between this entry and the next, or -1
};

TEST(RcvCardSimulator, TemperatureDriftTable)
{
    const DriftCase cases[] = {
        {101, 25.0f, 25, -1},   {101, 25.5f, -1, 25}, {101, -3.0f, 0, -1},    {101, 140.0f, 100, -1},
        {101, 0.0000005f, 0, -1}, {50, 49.0f, 49, -1},  {50, 49.5f, -1, -1},   {50, 60.0f, -1, -1},
        {0, 0.0f, -1, -1},      {101, 100.0f, 100, -1},
    };
    for (const DriftCase& c : cases) {
        CRcvCardSimulator rcv;
        const std::vector<STemperatureDriftData> table = driftTable(c.entries);
        rcv.SetCabinetScreenLxyList(9, table);
        EXPECT_TRUE(rcv.IsCabinetScreenListExist(9));
        const STemperatureDriftData got = rcv.GetCabinetScreenLxyList(9, c.temperature);
        SCOPED_TRACE(::testing::Message() << c.entries << " entries at " << c.temperature);
        if (c.entry >= 0) {
            EXPECT_TRUE(sameBytes(got, table[static_cast<size_t>(c.entry)]));
        } else if (c.midpointOf >= 0) {
            const STemperatureDriftData& low = table[static_cast<size_t>(c.midpointOf)];
            const STemperatureDriftData& high = table[static_cast<size_t>(c.midpointOf) + 1];
            EXPECT_EQ(+got.reserved0, 0);
            EXPECT_EQ(+got.reserved1, 0);
            EXPECT_EQ(+got.ColorTemperature, 0.0f);
            const float* g = &got.RL;
            const float* l = &low.RL;
            const float* h = &high.RL;
            for (int f = 0; f < 12; ++f) {
                EXPECT_FLOAT_EQ(g[f], (l[f] + h[f]) / 2.0f) << "value " << f;
            }
        } else {
            EXPECT_TRUE(allZero(got));
        }
    }
}

TEST(RcvCardSimulator, ShutterSyncComparison)
{
    CRcvCardSimulator rcv;
    tagSRcvGetShutterSync sent;
    sent.gamma = 2.2f;
    sent.gammaBright = 1.0f;
    sent.maxLuminance = 1000;
    sent.cabinetParamType = 3;
    rcv.setShutterSyncSent(1, sent);

    tagSRcvGetShutterSync near = sent;
    near.gamma += 0.000005f;
    EXPECT_TRUE(rcv.IsShutterSyncSent(1, near));
    tagSRcvGetShutterSync far = sent;
    far.gammaBright += 0.0001f;
    EXPECT_FALSE(rcv.IsShutterSyncSent(1, far));
    tagSRcvGetShutterSync otherType = sent;
    otherType.cabinetParamType = 4;  // the last field takes part here
    EXPECT_FALSE(rcv.IsShutterSyncSent(1, otherType));
    EXPECT_FALSE(rcv.IsShutterSyncSent(2, sent));

    tagSRcvInitShutterSync file;
    file.videoFrame = 60.0f;
    file.cameraFrame = 60.0f;
    file.angleSpeed = 360.0f;
    file.reserved1 = 1;
    rcv.SetShuttersyncFileParam(1, file);
    tagSRcvInitShutterSync lastByte = file;
    lastByte.tail = 9;
    EXPECT_TRUE(rcv.IsShuttersyncFileParam(1, lastByte));
    tagSRcvInitShutterSync angle = file;
    angle.angleSpeed += 0.0001f * 360.0f;
    EXPECT_FALSE(rcv.IsShuttersyncFileParam(1, angle));
    tagSRcvInitShutterSync sensor = file;
    sensor.shutterType = 1;
    EXPECT_FALSE(rcv.IsShuttersyncFileParam(1, sensor));
}

TEST(RcvCardSimulator, ShutterSyncRecordsPerPort)
{
    CRcvCardSimulator rcv;
    tagSRcvInitShutterSync first;
    first.shutterMode = 1;
    tagSRcvInitShutterSync second;
    second.shutterMode = 2;
    rcv.SetShuttersyncFileParam(1, first);
    rcv.SetShuttersyncFileParam(2, second);
    EXPECT_FALSE(rcv.IsShuttersyncFileParam(1, first));  // only the newest record is kept
    EXPECT_TRUE(rcv.IsShuttersyncFileParam(2, second));

    tagSRcvGetShutterSync a;
    a.videoBit = 10;
    tagSRcvGetShutterSync b;
    b.videoBit = 12;
    rcv.setShutterSyncSent(1, a);
    rcv.setShutterSyncSent(2, b);
    EXPECT_TRUE(rcv.IsShutterSyncSent(1, a));
    EXPECT_TRUE(rcv.IsShutterSyncSent(2, b));
}

TEST(RcvCardSimulator, TemperaturesBrightnessCopyAndClear)
{
    CRcvCardSimulator rcv;
    CRcvCardSimulator::BoardTemperatures temps;
    temps[{3, 7}][12] = {{1, 35.5f}, {0, 0.0f}};
    rcv.SetRcvCardsTemperature(temps);
    EXPECT_EQ(rcv.GetRcvCardsTemperature().at({3, 7}).at(12).size(), 2u);
    rcv.setCabinetScreenActMaxBri(7, 800);
    rcv.setCabinetScreenActMaxBri(7, 900);
    EXPECT_EQ(rcv.getCabinetScreenActMaxList().at(7), 900u);

    CRcvCardSimulator copy;
    copy = rcv;
    copy = copy;
    EXPECT_EQ(copy.getCabinetScreenActMaxList().at(7), 900u);
    EXPECT_FLOAT_EQ(copy.GetRcvCardsTemperature().at({3, 7}).at(12)[0].temperature, 35.5f);

    rcv.SetRcvCardsTemperature({});
    EXPECT_TRUE(rcv.GetRcvCardsTemperature().empty());
    copy.SetRcvCardParamSent(1, 2);
    copy.ClearRcvCardSimulator();
    EXPECT_TRUE(copy.getCabinetScreenActMaxList().empty());
    EXPECT_TRUE(copy.GetRcvCardsTemperature().empty());
    EXPECT_FALSE(copy.IsRcvCardParamSent(1, 2));

    // The reset's replacement: a fresh object assigned over the helper's.
    CRcvCardSimulator* shared = CDeviceSimulator::m_helper.getRcvCardSimulator();
    shared->setCabinetScreenActMaxBri(1, 1);
    *shared = CRcvCardSimulator();
    EXPECT_TRUE(shared->getCabinetScreenActMaxList().empty());
}

TEST(RcvCardSimulator, BoardKeysOrderBySlotThenType)
{
    EXPECT_TRUE((tagSBoardKey{1, 9} < tagSBoardKey{2, 0}));
    EXPECT_TRUE((tagSBoardKey{2, 0} < tagSBoardKey{2, 1}));
    EXPECT_FALSE((tagSBoardKey{2, 1} < tagSBoardKey{2, 1}));
    EXPECT_TRUE((tagSRcvCardKey{1, 9} < tagSRcvCardKey{2, 0}));
    EXPECT_TRUE((tagSRcvCardKey{2, 0} < tagSRcvCardKey{2, 1}));
}

} // namespace
