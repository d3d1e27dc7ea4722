// Receiving-card brightness, gains and colour temperature from the project
// and the output group in use, and their mirror onto backup ports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "miravo/TransWall.h"

namespace {

using namespace transwall;

// Both helpers run the same calculation on the shared transmitter object and return the ports it
// reports: all() passes 1 as the last argument, ofGroup() passes 0 and the id of one group. The
// results themselves are read back from the port objects, so a test sets up cabinets and gains
// first, runs a helper and then looks at the cards.
class RcvBrightness : public TransWall {
protected:
    std::vector<uint16_t> all()
    {
        uint8_t removed = 0;
        return trans()->CalcNetportRcvBrightness("", removed, 1);
    }
    std::vector<uint16_t> ofGroup(const SUUID& id, uint8_t removed)
    {
        return trans()->CalcNetportRcvBrightness(id.ToString(), removed, 0);
    }
};

// Brightness is in ten-thousandths of the parameter's maximum of 1000 nits: 500 nits give 5000.
// Under type 0 a request of 1500 is capped at 10000, under type 1 it goes through as 15000, and
// type 2 with value 50 gives 5000 even at 1500 nits.
TEST_F(RcvBrightness, BrightnessFollowsNitsMaximumAndAdjustType)
{
    struct Case {
        uint16_t nits;
        SBrightAdjustType adjust;
        uint16_t bright;
    };
    const std::vector<Case> cases = {
        {500, {0, 100}, 5000}, {1500, {0, 100}, 10000}, {1500, {1, 100}, 15000}, {1500, {2, 50}, 5000}};
    param(0x21, 1000);
    cabinet(6, 0, 0x21);
    port(6)->SetAvailabRcvNum(1);
    for (const Case& c : cases) {
        device()->SetBrightnessAdjustType(c.adjust);
        m_group->SetOGBrightNits(c.nits);
        all();
        EXPECT_EQ(port(6)->getRcvCardColor(0).bright, c.bright) << c.nits << " type " << c.adjust.eType;
    }
    // The calculation also stores the maximum it found in the output group.
    EXPECT_EQ(m_group->GetOGMaxBright(), 1000);
}

TEST_F(RcvBrightness, NoParameterInUseSetsMaximumZero)
{
    // A value other than 0 to begin with, so that the 0 below proves a write.
    m_group->SetOGMaxBright(700);
    EXPECT_EQ(trans()->CalcUsedCabinetMaxBrightness(), 0u);
    all();
    EXPECT_EQ(m_group->GetOGMaxBright(), 0);
}

// Gains are set in percent and stored as fractions, 80 becoming 0.8. The group's 0.8 and 0.7 hide
// the cabinet's own 0.5 and 0.4 until the group counts as removed.
TEST_F(RcvBrightness, GroupGainWinsUnlessTheGroupIsRemoved)
{
    const SUUID g = group(1);
    SOverrideGain groupGain;
    groupGain.bEnable = true;
    groupGain.dIntensityGain = 80;
    groupGain.dRedGain = 70;
    ASSERT_TRUE(device()->SetGroupOverrideGain(g, groupGain));
    const SUUID c = cabinet(6, 0, 0, g);
    SOverrideGain own;
    own.bEnable = true;
    own.dIntensityGain = 50;
    own.dRedGain = 40;
    ASSERT_TRUE(device()->SetCabinetOverrideGain(c, own));

    const std::vector<uint16_t> ports = ofGroup(g, 0);
    ASSERT_FALSE(ports.empty());
    EXPECT_EQ(ports.front(), 6);
    EXPECT_FLOAT_EQ(port(6)->getRcvCardColor(0).brightGain, 0.8F);
    EXPECT_FLOAT_EQ(port(6)->getRcvCardColor(0).r, 0.7F);
    // The group override is still enabled on the device; the removed argument alone makes the
    // calculation pass over it.
    ofGroup(g, 1);
    EXPECT_FLOAT_EQ(port(6)->getRcvCardColor(0).brightGain, 0.5F);
    EXPECT_FLOAT_EQ(port(6)->getRcvCardColor(0).r, 0.4F);
    // Without either override the output group's gains apply.
    own.bEnable = false;
    device()->SetCabinetOverrideGain(c, own);
    // Output group gains are in ten-thousandths, so 9000 is 0.9, unlike the percentages of the
    // overrides.
    m_group->SetOGBrightGain(9000);
    ofGroup(g, 1);
    EXPECT_FLOAT_EQ(port(6)->getRcvCardColor(0).brightGain, 0.9F);
}

// The override also brings its own brightness: 2000 of the parameter's 4000 nits give 5000.
TEST_F(RcvBrightness, GroupColourEnablesItsTemperature)
{
    const SUUID g = group(2);
    SOverrideColor colour;
    colour.bEnable = true;
    colour.iColorTemperature = 5000;
    colour.iBrightness = 2000;
    ASSERT_TRUE(device()->SetGroupOverrideColor(g, colour));
    param(0x22, 4000);
    cabinet(6, 0, 0x22, g);
    tagSOGColorTemperature off = m_group->GetOGColorTemperature();
    // With the output group's own flags cleared, the enable bit checked below can only come from
    // the group override.
    off.flags = 0;
    m_group->SetOGColorTemperatureInfo(off);
    all();
    const tagSRcvCardRGB card = port(6)->getRcvCardColor(0);
    EXPECT_EQ(card.colorTemperature, 5000);
    EXPECT_EQ(card.colorTempEnable, 1u);
    EXPECT_EQ(card.bright, 5000);
}

TEST_F(RcvBrightness, UnknownGroupIsLoggedAndStillResetsCabinetlessPorts)
{
    // Gains of 0.5 are planted so that the 1.0 checked below shows a reset and not an untouched
    // card.
    port(7)->SetRcvCardColor(0, 0.5F, 0.5F, 0.5F);
    port(7)->SetAvailabRcvNum(1);
    LogCapture log;
    const std::vector<uint16_t> ports = ofGroup(SUUID(), 0);
    EXPECT_EQ(log.count("GetCabinetInfoByGroup id=" + SUUID().ToString() + " failed"), 1u);
    EXPECT_FLOAT_EQ(port(7)->getRcvCardColor(0).r, 1.0F);
    EXPECT_NE(std::find(ports.begin(), ports.end(), 7), ports.end());
}

// With ten cards on each port, card k of port 4 lands on card 9 - k of port 5, so the gain of card
// 0 must appear on card 9 and leave card 0 of the backup at 1.0.
TEST_F(RcvBrightness, MainCardsMirrorReversedOntoTheBackup)
{
    for (int k = 0; k < 10; ++k) {
        cabinet(4, k);
    }
    port(4)->SetAvailabRcvNum(10);
    port(5)->SetAvailabRcvNum(10);
    const std::vector<uint16_t> ports = all();
    // Card 0 and card 9 of the main differ by their override gains.
    SOverrideGain gain;
    gain.bEnable = true;
    gain.dRedGain = 30;
    std::vector<SCabinetInfo> cabinets;
    device()->GetCabinetInfoByPort(4, cabinets);
    ASSERT_EQ(cabinets.size(), 10u);
    for (const SCabinetInfo& c : cabinets) {
        // Found by its index, as the order of the returned list is not relied on.
        if (c.iStringIndex == 0) {
            device()->SetCabinetOverrideGain(c.id, gain);
        }
    }
    all();
    EXPECT_FLOAT_EQ(port(4)->getRcvCardColor(0).r, 0.3F);
    EXPECT_FLOAT_EQ(port(5)->getRcvCardColor(9).r, 0.3F);
    EXPECT_FLOAT_EQ(port(5)->getRcvCardColor(0).r, 1.0F);
    EXPECT_NE(std::find(ports.begin(), ports.end(), 4), ports.end());
    EXPECT_NE(std::find(ports.begin(), ports.end(), 5), ports.end());

    // Another fail-over role: no mirror.
    device()->SetFailOverRole(1);
    gain.dRedGain = 20;
    // Takes the cabinet with index 0 from whichever end of the list it stands at. Port 5 must keep
    // the 0.3 of the earlier pass, although the main card now has a gain of 20 percent.
    device()->SetCabinetOverrideGain(cabinets.front().iStringIndex == 0 ? cabinets.front().id : cabinets.back().id,
                                     gain);
    all();
    EXPECT_FLOAT_EQ(port(5)->getRcvCardColor(9).r, 0.3F);
}

// Port 43 follows port 3 under both roles tried here. With a single card the reversal changes
// nothing, card 0 going to card 0.
TEST_F(RcvBrightness, FixedPairMirrorsUnderAnyRole)
{
    const SUUID c = cabinet(3, 0);
    SOverrideGain gain;
    gain.bEnable = true;
    gain.dBlueGain = 60;
    device()->SetCabinetOverrideGain(c, gain);
    port(3)->SetAvailabRcvNum(1);
    for (int role : {0, 2}) {
        device()->SetFailOverRole(role);
        // Puts the backup card back to a default record, so that the 0.6 of the second role cannot
        // be left over from the first.
        port(43)->SetRcvCardColor(0, tagSRcvCardRGB{});
        const std::vector<uint16_t> ports = all();
        EXPECT_FLOAT_EQ(port(43)->getRcvCardColor(0).b, 0.6F) << role;
        EXPECT_NE(std::find(ports.begin(), ports.end(), 3), ports.end()) << role;
        EXPECT_NE(std::find(ports.begin(), ports.end(), 43), ports.end()) << role;
    }
}

// The two receivers are known to the device but belong to no cabinet. Under role 0 they end at
// 10000 and gain 1.0; under role 1 they keep what the output group asks for, 500 of 1000 nits as
// 5000 and 8000 as 0.8.
TEST_F(RcvBrightness, CabinetlessReceiversEndDefaultOnlyUnderRoleZero)
{
    SReceiverStatus card;
    card.mask = device()->GetOutputPortMask(7);
    card.max_brightness = 1000;
    for (int i = 0; i < 2; ++i) {
        card.rcv_index = i;
        ASSERT_TRUE(device()->AddReceiverInfo(card.mask, card));
    }
    port(7)->SetAvailabRcvNum(2);
    m_group->SetOGBrightNits(500);
    m_group->SetOGBrightGain(8000);
    struct Case {
        int role;
        uint16_t bright;
        float gain;
    };
    for (const Case& c : std::vector<Case>{{0, 10000, 1.0F}, {1, 5000, 0.8F}}) {
        device()->SetFailOverRole(c.role);
        all();
        for (uint16_t i = 0; i < 2; ++i) {
            EXPECT_EQ(port(7)->getRcvCardColor(i).bright, c.bright) << c.role;
            EXPECT_FLOAT_EQ(port(7)->getRcvCardColor(i).brightGain, c.gain) << c.role;
        }
    }
}

// The brightness of 1234 is planted and must survive, while the green gain of 25 percent arrives
// as 0.25.
TEST_F(RcvBrightness, CabinetOverrideWritesOnlyGains)
{
    const SUUID g = group(3);
    const SUUID c = cabinet(6, 0, 0, g);
    SOverrideGain own;
    own.bEnable = true;
    own.dGreenGain = 25;
    device()->SetCabinetOverrideGain(c, own);
    port(6)->SetRcvCardBright(0, 1234);
    device()->SetFailOverRole(1);  // no cabinet-less port is reset
    SUUID unknown;
    unknown.data1 = 0x4444;
    // Guards against an unknown cabinet id being treated as port 0, card 0: the 0.5 planted there
    // must remain.
    port(0)->SetRcvCardBrightGain(0, 0.5F);
    const std::vector<uint16_t> ports = trans()->CalcNetportRcvCabinetOverride({c.ToString(), unknown.ToString()});
    EXPECT_FLOAT_EQ(port(0)->getRcvCardColor(0).brightGain, 0.5F);
    EXPECT_FLOAT_EQ(port(6)->getRcvCardColor(0).g, 0.25F);
    EXPECT_EQ(port(6)->getRcvCardColor(0).bright, 1234);
    EXPECT_NE(std::find(ports.begin(), ports.end(), 6), ports.end());
}

}  // namespace
