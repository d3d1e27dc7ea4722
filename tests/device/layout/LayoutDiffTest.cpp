/*
 * Checks how cabinet layouts are copied, compared and turned into lists of steps. The tests build
 * pairs of SSide objects whose ids match across the sides, change one side and call CopyToOther,
 * CompareWithOther or GetDiffData on a layout. A step list leads from the caller to the argument:
 * it covers what the caller lacks, what it has too much of and what it holds with another value.
 * Expected codes are compared as ordered vectors, so the sequence of the steps is fixed here as
 * well as the set.
 */
#include <gtest/gtest.h>

#include "LayoutTestUtil.h"
#include "device/CFailover.h"
#include "device/COutputPort.h"
#include "device/CRcvStatusData.h"
#include "device/CabinetLayoutSteps.h"

using namespace layout_test;

namespace {

// One device's worth of the objects a layout refers to.
struct SSide {
    CCabinetLibraryData library;
    CRcvStatusData rcv;
    COutputPort ports{&rcv};
    CFailover failover;
    // Built from pointers to the four members above, so it has to stay declared after them; that
    // order also destroys it before them.
    CCabinetLayout layout{&library, &ports, &failover, &rcv};

    SSide()
    {
        // Cabinets of types 7 and 8 find their parameter in this library and so bring in a used
        // parameter. Type 9, used further down, is unknown to it.
        for (uint32_t type : {7u, 8u})
            library.AddCabinetParam(Param(type, Id(1, 1)));
    }
};

std::vector<int32_t> codes(const std::vector<SStepInfo>& steps)
{
    std::vector<int32_t> out;
    for (const SStepInfo& s : steps)
        out.push_back(s.item);
    return out;
}

TEST(LayoutCopy, FailoverRoleOfTheTargetDecidesTheCabinets)
{
    SSide source;
    SGroupInfo g;
    g.id = Id(1, 2);
    source.layout.AddNewGroup(g);
    // Ports run 3, 4, 5, 3, 4, 5, which puts two cabinets on each of the three ports.
    for (uint32_t n = 0; n < 6; ++n)
        source.layout.AddNewCabinet(Cabinet(n + 1, static_cast<int>(n % 3) + 3, 0, 7));
    source.layout.SetHasDiffColorGamut(7, true);

    struct SRow {
        int role;
        bool backupOnPort4;
        int cabinets;
        bool usedParams;
    };
    // Role 2 receives no cabinets and no used parameter, role 1 receives all six even with a
    // backup port. Role 0 leaves out the cabinets of a port that is set as backup: port 4 holds
    // two of the six, so four remain. Port 5 is not in the target's port list, yet its two
    // cabinets are copied.
    const SRow rows[] = {{2, false, 0, false}, {1, true, 6, true}, {0, true, 4, true}, {0, false, 6, true}};
    for (const SRow& row : rows) {
        SSide target;
        target.layout.SetHasDiffColorGamut(3, true);
        target.failover.SetFailOverRole(row.role);
        std::vector<SOutputPort> ports(2);
        for (int i = 0; i < 2; ++i) {
            ports[i].mask.slot_number = 1;
            ports[i].mask.port_index = i;
            ports[i].mask.global_port_index = 3 + i;
        }
        target.ports.SetOutputPortInfos(ports);
        if (row.backupOnPort4)
            target.ports.SetNetworkPortBackup(ports[1].mask, true, ports[0].mask);

        source.layout.CopyToOther(&target.layout);
        EXPECT_EQ(target.layout.GetGroupCount(), 1) << row.role;
        EXPECT_EQ(target.layout.GetLayerCount(), 1) << row.role;
        EXPECT_EQ(target.layout.GetCabinetCount(), row.cabinets) << row.role;
        EXPECT_EQ(target.layout.IsExistUsedParam(7), row.usedParams) << row.role;
        // After the copy the target has lost its own flag for 3 and has not taken the source's
        // flag for 7. The comparison below still reports equality for six cabinets, so these flags
        // do not count in it.
        EXPECT_FALSE(target.layout.IsHasDiffColorGamut(3));
        EXPECT_FALSE(target.layout.IsHasDiffColorGamut(7));
        EXPECT_EQ(source.layout.CompareWithOther(&target.layout), row.cabinets == 6) << row.role;
    }
    source.layout.CopyToOther(nullptr);
    EXPECT_FALSE(source.layout.CompareWithOther(nullptr));
    EXPECT_TRUE(source.layout.CompareWithOther(&source.layout));
    EXPECT_TRUE(source.layout.GetDiffData(&source.layout).empty());
}

TEST(LayoutDiff, LayerAndGroupSteps)
{
    SSide mine, theirs;
    SCanvasLayerInfo layer{Id(5), "a", 1, true};
    mine.layout.AddNewLayer(layer);
    theirs.layout.AddNewLayer(SCanvasLayerInfo{Id(5), "b", 2, true});
    theirs.layout.AddNewLayer(SCanvasLayerInfo{Id(6), "new", 0, false});
    mine.layout.AddNewLayer(SCanvasLayerInfo{Id(7), "gone", 0, true});

    SGroupInfo g;
    g.id = Id(1, 2);
    mine.layout.AddNewGroup(g);
    g.bSelect = true;
    g.overrideGain.bEnable = true;
    g.overrideColor.dGamma = 2.2;
    theirs.layout.AddNewGroup(g);

    // Layer 6 exists only in the argument (63), layer 7 only in the caller (64). Layer 5 differs
    // in its name and its third value (65, 66), the group in its colour and gain (74, 75).
    const auto steps = mine.layout.GetDiffData(&theirs.layout);
    EXPECT_EQ(codes(steps), (std::vector<int32_t>{63, 64, 65, 66, 74, 75}));
    ASSERT_NE(steps[0].Get<SStepLayer>(), nullptr);
    EXPECT_EQ(steps[0].Get<SStepLayer>()->name, "new");
    EXPECT_EQ(steps[0].Get<std::string>(), nullptr);  // typed access only
    EXPECT_EQ(*steps[1].Get<std::string>(), Id(7).ToString());
    EXPECT_EQ(steps[2].Get<SStepIdText>()->text, "b");
    // Gamma travels as an integer in hundredths: 2.2 * 100 = 220.
    EXPECT_EQ(steps[4].Get<SStepOverrideColor>()->gamma, 220);
    EXPECT_EQ(steps[5].Get<SStepOverrideGain>()->intensity, 10000);
    EXPECT_FALSE(mine.layout.CompareWithOther(&theirs.layout));

    // Only the select flag differs: unequal, but no step.
    SSide a, b;
    SGroupInfo s;
    s.id = Id(2, 2);
    a.layout.AddNewGroup(s);
    s.bSelect = true;
    b.layout.AddNewGroup(s);
    EXPECT_FALSE(a.layout.CompareWithOther(&b.layout));
    EXPECT_TRUE(a.layout.GetDiffData(&b.layout).empty());
}

TEST(LayoutDiff, CabinetAndUsedParamSteps)
{
    SSide mine, theirs;
    const SCabinetInfo kept = Cabinet(1, 0, 0, 7);
    mine.layout.AddNewCabinet(kept);
    mine.layout.AddNewCabinet(Cabinet(2, 0, 1, 7));
    mine.layout.AddNewCabinet(Cabinet(3, 0, 2, 7));
    SCabinetInfo changed = kept;
    changed.iPortIndex = 9;  // no step
    changed.size = {1, 1};   // no step
    changed.iZOrder = 4;
    changed.uParamType = 8;
    changed.position = {5, 6};
    changed.iStringIndex = 3;
    changed.bLock = true;
    changed.overrideGain.dRedGain = 50.0;
    changed.groupId = Id(3, 2);
    theirs.layout.AddNewCabinet(changed);
    // These three share port 1 and string index 0; their ids alone make them separate cabinets.
    for (uint32_t n = 10; n < 13; ++n)
        theirs.layout.AddNewCabinet(Cabinet(n, 1, 0, 8));
    SCabinetColorSpace space;
    space.full_color = 3.9;
    space.red_x = 0.7;
    theirs.layout.SetUsedParamColorspace(8, space);
    mine.layout.AddNullUsedParam(Param(8, Id(1, 1)));  // both hold 8: no step for it

    auto steps = mine.layout.GetDiffData(&theirs.layout);
    // 87 carries the three added cabinets and 77 the removed ones, 2 and 3. The other seven codes
    // match the seven changed fields of cabinet 1 that have a step.
    EXPECT_EQ(codes(steps), (std::vector<int32_t>{87, 77, 78, 80, 81, 82, 83, 84, 85}));
    ASSERT_NE(steps[0].Get<std::vector<SDNewCabinet>>(), nullptr);
    EXPECT_EQ(steps[0].Get<std::vector<SDNewCabinet>>()->size(), 3u);
    EXPECT_EQ(steps[1].Get<std::vector<std::string>>()->size(), 2u);
    // The changed size has no step of its own but travels in the type step, hence the width of 1.
    EXPECT_EQ(steps[4].Get<std::vector<SStepCabinetType>>()->at(0).width, 1);
    EXPECT_EQ(steps[8].Get<std::vector<SStepOverrideGain>>()->at(0).red, 5000);

    SSide fresh;
    fresh.layout.AddNewCabinet(Cabinet(1, 0, 0, 9));  // unknown type: no used parameter
    steps = fresh.layout.GetDiffData(&theirs.layout);
    ASSERT_FALSE(steps.empty());
    const SStepInfo& last = steps.back();
    // Type 8 is used by the other side and missing here, so its colour data closes the list.
    // Coordinates are scaled by 100000 (0.7 becomes 70000), while full_color just loses its
    // fraction (3.9 becomes 3).
    ASSERT_EQ(last.item, 86);
    const SColorSpace& cs = last.Get<std::vector<SColorSpace>>()->at(0);
    EXPECT_EQ(cs.paramId, 8);
    EXPECT_EQ(cs.redX, 70000);
    EXPECT_EQ(cs.fullColor, 3);
}

TEST(LayoutDiff, LargeLayoutCopiesAndCompares)
{
    SSide source;
    for (uint32_t n = 0; n < 10000; ++n)
        source.layout.AddNewCabinet(Cabinet(n, static_cast<int>(n % 64), static_cast<int>(n / 64), 7 + n % 2));
    SSide target;
    target.failover.SetFailOverRole(1);
    source.layout.CopyToOther(&target.layout);
    EXPECT_EQ(target.layout.GetCabinetCount(), 10000);
    EXPECT_EQ(target.layout.GetUsedParamCount(7), 5000);
    EXPECT_TRUE(source.layout.CompareWithOther(&target.layout));
    EXPECT_TRUE(source.layout.GetDiffData(&target.layout).empty());

    // Cabinet() serves here to rebuild the id. The source keeps position (50000, 0) for it, so one
    // moved cabinet among 10000 has to give exactly one step.
    target.layout.SetCabinetPosition(Cabinet(5000, 0, 0, 7).id, SPoint{-1, -1});
    EXPECT_FALSE(source.layout.CompareWithOther(&target.layout));
    EXPECT_EQ(codes(source.layout.GetDiffData(&target.layout)), (std::vector<int32_t>{82}));
}

}  // namespace
