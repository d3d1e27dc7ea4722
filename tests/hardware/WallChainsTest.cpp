// The simulated hardware's receiving-card chains derived from a wall's
// layout, and what a later layout leaves of the chains' own changes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "frames/output/TunnelChassis.h"
#include "hardware/CFpgaLinkSimulator.h"
#include "hardware/SimulatedHardware.h"
#include "hardware/WallChains.h"

namespace wall_chains_test {

namespace {

using wallchains::Chains;

SCabinetInfo cabinet(uint32_t n, int32_t port, int32_t place)
{
    SCabinetInfo c;
    c.id.data1 = 0xCAB00000u + n;
    c.iPortIndex = port;
    c.iStringIndex = place;
    return c;
}

// Card reports per slot and port position of a basic detection.
std::map<std::pair<uint16_t, uint8_t>, int> detected()
{
    std::map<std::pair<uint16_t, uint8_t>, int> cards;
    for (const auto& r : CFpgaLinkSimulator::getInstance()->detectReplies(0xFF)) {
        if (r.size() > 23 && r[23] == 0x05) {
            ++cards[{static_cast<uint16_t>(r[1] | r[2] << 8), static_cast<uint8_t>(r[21])}];
        }
    }
    return cards;
}

class WallChains : public ::testing::Test {
protected:
    void SetUp() override { CSimulatedHardware::instance().reset(); }
    void TearDown() override
    {
        CSimulatedHardware::instance().setHooks({});
        CSimulatedHardware::instance().setLayout({});
        CSimulatedHardware::instance().reset();
    }
    CTunnelChassis chassis;  // slots 7, 8 and 9
};

TEST_F(WallChains, EachPlacedCabinetOnAPresentPortCarriesOneCard)
{
    const std::vector<SCabinetInfo> wall = {
        cabinet(0, 0, 0), cabinet(1, 0, 2), cabinet(2, 0, 1),  // three on slot 7's first port
        cabinet(3, 9, 0), cabinet(4, 9, 1),                    // two on slot 9's second
        cabinet(5, 9, -1),                                     // no place in the chain
        cabinet(6, 15, 0),                                     // slot 9's last port
        cabinet(7, 16, 0), cabinet(8, -1, 0),                  // no such port
    };
    // The application numbers the net ports of slots 7 and 9 from 0 to 15
    // (slot 8's board has fibre ports).
    EXPECT_EQ(wallchains::derive(wall), (Chains{{{7, 0}, 3}, {{9, 1}, 2}, {{9, 7}, 1}}));
    EXPECT_TRUE(wallchains::derive({}).empty());
}

TEST_F(WallChains, ALayoutChangesOnlyThePortsItChangedAndDetectionFindsThem)
{
    CSimulatedHardware& hardware = CSimulatedHardware::instance();
    int told = 0;
    hardware.setHooks({{}, [&] {
        ++told;
        return true;
    }, {}});

    // The wall at power-on: set without a word.
    EXPECT_TRUE(hardware.setWallChains({{{7, 0}, 3}, {{7, 1}, 2}}, false));
    EXPECT_EQ(told, 0);
    EXPECT_EQ(detected(), (std::map<std::pair<uint16_t, uint8_t>, int>{{{7, 0}, 3}, {{7, 1}, 2}}));

    // An event empties port 1; a layout change on port 0 leaves it so.
    hardware.setChain(7, 1, 0);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(hardware.setWallChains({{{7, 0}, 4}, {{7, 1}, 2}}, true));
    EXPECT_EQ(told, 2);
    EXPECT_EQ(hardware.chain(7, 0), 4);
    EXPECT_EQ(hardware.chain(7, 1), 0);
    EXPECT_EQ(detected(), (std::map<std::pair<uint16_t, uint8_t>, int>{{{7, 0}, 4}}));

    // The same wall again changes nothing and tells nothing.
    EXPECT_FALSE(hardware.setWallChains({{{7, 0}, 4}, {{7, 1}, 2}}, true));
    EXPECT_EQ(told, 2);

    // Port 0's cabinets gone, port 1's changed: both follow.
    EXPECT_TRUE(hardware.setWallChains({{{7, 1}, 5}}, true));
    EXPECT_EQ(told, 3);
    EXPECT_EQ(hardware.chain(7, 0), 0);
    EXPECT_EQ(detected(), (std::map<std::pair<uint16_t, uint8_t>, int>{{{7, 1}, 5}}));
}

// The chains follow the layout where they are read (a chain, the view, the
// report), once per change of its count, telling the service; a hold keeps
// them still while the layout is set up, and the wall cabled then tells
// nothing and is not followed again.
TEST_F(WallChains, TheChainsFollowTheLayoutWhereTheyAreRead)
{
    CSimulatedHardware& hardware = CSimulatedHardware::instance();
    int told = 0;
    hardware.setHooks({{}, [&] {
        ++told;
        return true;
    }, {}});
    uint64_t generation = 1;
    Chains layout{{{7, 0}, 3}};
    int derived = 0;
    // No wall (no dispatcher yet, or no more): the chains stay as set.
    hardware.setChain(7, 0, 9);
    hardware.setLayout({[] { return std::optional<uint64_t>(); }, [&] {
        ++derived;
        return layout;
    }});
    EXPECT_EQ(hardware.chain(7, 0), 9);
    EXPECT_EQ(derived, 0);
    told = 0;
    hardware.setLayout({[&] { return std::optional<uint64_t>(generation); }, [&] {
        ++derived;
        return layout;
    }});
    using Read = std::function<void()>;
    const std::vector<std::pair<const char*, Read>> reads{
        {"chain", [&] { (void)hardware.chain(9, 0); }},
        {"view", [&] { (void)hardware.view(); }},
        {"report", [&] {
             uint64_t count = 0;
             (void)hardware.reportFrames(count);
         }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        const int toldBefore = told;
        const int derivedBefore = derived;
        ++generation;
        layout[{7, 0}] = static_cast<uint16_t>(layout[{7, 0}] + 1);
        read();
        EXPECT_EQ(hardware.view().chains.at({7, 0}), layout.at({7, 0}));
        EXPECT_EQ(told, toldBefore + 1);
        // The same count: not derived again.
        read();
        EXPECT_EQ(derived, derivedBefore + 1);
    }

    // Set up: the layout moves twice, the chains keep still and nothing is told.
    const int toldBefore = told;
    const uint16_t before = layout.at({7, 0});
    hardware.holdLayout();
    ++generation;
    layout = {{{7, 1}, 5}};
    EXPECT_EQ(hardware.chain(7, 0), before);
    ++generation;
    layout = {{{7, 1}, 6}, {{9, 0}, 2}};
    hardware.cableLayout(generation, layout);
    EXPECT_EQ(hardware.chain(7, 1), 6);
    EXPECT_EQ(hardware.chain(7, 0), 0);
    hardware.releaseLayout();
    const int derivedBefore = derived;
    EXPECT_EQ(hardware.chain(9, 0), 2);
    EXPECT_EQ(derived, derivedBefore);
    EXPECT_EQ(told, toldBefore);
}

}  // namespace

}  // namespace wall_chains_test
