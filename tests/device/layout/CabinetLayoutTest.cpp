/*
 * Exercises one CCabinetLayout through its layers, groups, cabinets and the parameters those
 * cabinets use. The fixture links the layout to a cabinet library, card status data, output ports
 * and failover state, and the tests change these to see how lookups react. Adding, retyping or
 * deleting a cabinet moves the use count of its parameter type; at zero the used entry goes,
 * together with its colour data. Several tables are run as sequences, where each row builds on the
 * state left by the previous one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "LayoutTestUtil.h"
#include "device/CFailover.h"
#include "device/COutputPort.h"
#include "device/CRcvStatusData.h"

using namespace layout_test;

namespace {

// Members are constructed in the order written and destroyed in reverse. ports takes the address
// of rcv, and layout takes the addresses of all the others, so layout has to stay last. GoogleTest
// builds a new fixture for each test, so no state carries over; the aliases below only give the
// same fixture different suite names.
struct SLayoutFixture : ::testing::Test {
    CCabinetLibraryData library;
    CRcvStatusData rcv;
    COutputPort ports{&rcv};
    CFailover failover;
    CCabinetLayout layout{&library, &ports, &failover, &rcv};

    void SetUp() override
    {
        // Types 7, 8 and 9 exist in one pack. Type 55, used further down as the unknown type, must
        // not be added here.
        for (uint32_t type : {7u, 8u, 9u})
            library.AddCabinetParam(Param(type, Id(1, 1)));
    }
};

using LayoutLayers = SLayoutFixture;

TEST_F(LayoutLayers, FreshLayoutAndDefaults)
{
    ASSERT_EQ(layout.GetLayerCount(), 1);
    const SCanvasLayerInfo layer = layout.GetLayerAllInfo(layout.GetLayerID(0));
    EXPECT_EQ(layer.id.ToString(), "DB0954DB-19A5-40CC-AD62434FBED000F1");
    EXPECT_EQ(layer.name, "Layer 1");
    EXPECT_TRUE(layer.bShow);
    EXPECT_EQ(layout.GetGroupCount(), 0);

    // An empty id is accepted and becomes the id of the one default layer. An empty result from
    // GetLayerID(0) is therefore a real layer here, while for -1 and 1 it means out of range.
    layout.SetDefault(SUUID(), "");
    ASSERT_EQ(layout.GetLayerCount(), 1);
    EXPECT_TRUE(layout.GetLayerID(0).isEmpty());
    EXPECT_TRUE(layout.GetLayerID(-1).isEmpty());
    EXPECT_TRUE(layout.GetLayerID(1).isEmpty());
    // Unknown ids get fixed answers rather than an error: a layer counts as shown, a group as
    // locked and not selected.
    EXPECT_TRUE(layout.GetLayerShowOnOff(Id(42)));
    EXPECT_TRUE(layout.GetGroupLockOnOff(Id(42)));
    EXPECT_FALSE(layout.GetGroupSelect(Id(42)));
}

TEST_F(LayoutLayers, DeleteClosesTheZOrderGap)
{
    layout.DeleteAllLayers();
    for (uint32_t n = 0; n < 4; ++n)
        layout.AddNewLayer(SCanvasLayerInfo{Id(n), "L", static_cast<int32_t>(n), true});
    // Id(3) exists already, so this replaces the layer and the count stays at 4.
    EXPECT_TRUE(layout.AddNewLayer(SCanvasLayerInfo{Id(3), "L3", 3, true}));
    EXPECT_EQ(layout.GetLayerCount(), 4);
    EXPECT_TRUE(layout.DeleteLayer(Id(1)));
    // The failed second delete must not shift anything. After the first, layers 0, 2 and 3 go from
    // z-orders 0, 2, 3 to 0, 1, 2, and they are still there afterwards.
    EXPECT_FALSE(layout.DeleteLayer(Id(1)));
    EXPECT_EQ(layout.GetLayerZOrder(Id(0)), 0);
    EXPECT_EQ(layout.GetLayerZOrder(Id(2)), 1);
    EXPECT_EQ(layout.GetLayerZOrder(Id(3)), 2);
    EXPECT_TRUE(layout.SetLayerZOrder(Id(3), 1));  // shared z-order accepted
    EXPECT_EQ(layout.GetLayerZOrder(Id(2)), 1);

    // The vector starts with two blank entries to show that GetAllLayersInfo appends: 2 + 3 layers
    // = 5.
    std::vector<SCanvasLayerInfo> layers(2);
    layout.GetAllLayersInfo(layers);
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[2].id, Id(3));  // appended in descending key order
    EXPECT_EQ(layers[4].id, Id(0));
}

using LayoutGroups = SLayoutFixture;

TEST_F(LayoutGroups, SettersReportChangesOnly)
{
    SGroupInfo group;
    group.id = Id(1, 2);
    layout.AddNewGroup(group);
    SOverrideColor color;
    // Half a tolerance step away from the default 2.4, so setting it reports no change; 2e-6 lies
    // outside the 1e-6 tolerance.
    color.dGamma = 2.4 + 5e-7;
    SOverrideColor gammaFar;
    gammaFar.dGamma = 2.4 + 2e-6;

    struct SRow {
        const char* name;
        std::function<bool()> call;
        bool expected;
    };
    // The rows share one group and run in order: the second expects false only because the first
    // has already stored that colour.
    const SRow rows[] = {
        {"alpha only", [&] { return layout.SetGroupColor(group.id, SColor{0, 0, 0, 254}); }, true},
        {"same colour", [&] { return layout.SetGroupColor(group.id, SColor{0, 0, 0, 254}); }, false},
        {"gamma within 1e-6", [&] { return layout.SetGroupOverrideColor(group.id, color); }, false},
        {"gamma 2e-6 away", [&] { return layout.SetGroupOverrideColor(group.id, gammaFar); }, true},
        {"same gain", [&] { return layout.SetGroupOverrideGain(group.id, SOverrideGain()); }, false},
        {"position", [&] { return layout.SetGroupPositon(group.id, SPoint{1, 0}); }, true},
        {"unknown group", [&] { return layout.SetGroupName(Id(9, 2), "x"); }, false},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(row.call(), row.expected) << row.name;

    // GetAllGroupInfo empties the vector first, so three blank entries turn into one group.
    // GetAllLayersInfo behaves differently and appends.
    std::vector<SGroupInfo> groups(3);
    layout.GetAllGroupInfo(groups);
    EXPECT_EQ(groups.size(), 1u);
}

using LayoutCabinets = SLayoutFixture;

TEST_F(LayoutCabinets, LookupsByPortGroupAndArea)
{
    SGroupInfo g;
    g.id = Id(1, 2);
    layout.AddNewGroup(g);
    SGroupInfo empty;
    empty.id = Id(2, 2);
    layout.AddNewGroup(empty);

    SCabinetInfo a = Cabinet(1, 3, 0, 7, g.id);
    a.position = {0, 0};
    a.size = {100, 50};
    SCabinetInfo b = Cabinet(2, 3, 1, 7);
    b.position = {100, 50};
    b.size = {100, 50};
    SCabinetInfo c = Cabinet(3, 5, 0, 8, g.id);
    c.position = {-20, 300};
    c.size = {10, 10};
    for (const auto& cab : {a, b, c})
        layout.AddNewCabinet(cab);

    struct SPortRow {
        int port;
        size_t count;
        SDRect area;
    };
    // The area is the bounding box of the cabinets on the port. For port 3, (0,0)-(100,50) and
    // (100,50)-(200,100) join to 200 x 100. Port -1 stands for all ports: x runs from -20 to 200,
    // giving 220, and y from 0 to 310. A port without cabinets gives an all-zero rectangle.
    const SPortRow rows[] = {
        {3, 2, {0, 0, 200, 100}},
        {5, 1, {-20, 300, 10, 10}},
        {4, 0, {0, 0, 0, 0}},
        {-1, 3, {-20, 0, 220, 310}},
    };
    for (const SPortRow& row : rows) {
        std::vector<SCabinetInfo> found;
        layout.GetCabinetInfoByPort(row.port, found);
        EXPECT_EQ(found.size(), row.count) << "port " << row.port;
        EXPECT_EQ(layout.GetAreaByPort(row.port), row.area) << "port " << row.port;
    }

    std::vector<SCabinetInfo> found;
    EXPECT_TRUE(layout.GetCabinetInfoByGroup(g.id, found));
    EXPECT_EQ(found.size(), 2u);
    // A group without cabinets still returns true and clears the two entries left from the call
    // before. Only an unknown group returns false.
    EXPECT_TRUE(layout.GetCabinetInfoByGroup(empty.id, found));
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(layout.GetCabinetInfoByGroup(Id(9, 2), found));

    // The getters disagree on an unknown id: the full info comes back with default values and a
    // size of 128 x 128, while GetCabinetSize gives 0 x 0. Neither can be told apart from real
    // data by the size alone.
    const SCabinetInfo missing = layout.GetCabinetInfo(Id(99));
    EXPECT_EQ(missing.size, (SSize{128, 128}));
    EXPECT_EQ(missing.iStringIndex, -1);
    EXPECT_EQ(layout.GetCabinetSize(Id(99)), (SSize{0, 0}));
    EXPECT_EQ(layout.GetCabinetLayoutIndex(Id(99)), 0);
    EXPECT_TRUE(layout.SetCabinetBelongLayer(a.id, Id(77)));  // no such layer, accepted
}

TEST_F(LayoutCabinets, ReceivingCardLookupsFollowTheFailoverRole)
{
    SGroupInfo g;
    g.id = Id(1, 2);
    layout.AddNewGroup(g);
    // Four cabinets and four cards sit on port 0 at indexes 0 to 3. Only the first cabinet has
    // type 9, so a search for 9 has exactly one match.
    for (uint32_t i = 0; i < 4; ++i) {
        layout.AddNewCabinet(Cabinet(i + 1, 0, static_cast<int>(i), i == 0 ? 9 : 7, g.id));
        SReceiverStatus card = Card(0, static_cast<int>(i), 7);
        rcv.AddReceiverInfo(card.mask, card);
    }

    struct SRow {
        int role;
        int cabinetCardIndex;  // card found for the cabinet at string index 0
    };
    // Under role 2 the cabinet at string index 0 is matched with card 3, the last of the four;
    // under roles 0 and 1 it is matched with card 0.
    for (const SRow row : {SRow{0, 0}, SRow{1, 0}, SRow{2, 3}}) {
        failover.SetFailOverRole(row.role);
        SReceiverStatus card;
        ASSERT_TRUE(layout.GetRcvInfoByCabinet(Cabinet(1, 0, 0, 9).id, card)) << row.role;
        EXPECT_EQ(card.rcv_index, row.cabinetCardIndex) << row.role;

        std::vector<SReceiverStatus> byParam;
        ASSERT_TRUE(layout.GetRcvInfoByParam(9, byParam));
        ASSERT_EQ(byParam.size(), 1u);
        EXPECT_EQ(byParam[0].rcv_index, 0) << "by parameter ignores role " << row.role;
    }

    std::vector<SReceiverStatus> byGroup;
    EXPECT_TRUE(layout.GetRcvInfoByGroup(g.id, byGroup));
    EXPECT_TRUE(layout.GetRcvInfoByGroup(g.id, byGroup));
    EXPECT_EQ(byGroup.size(), 8u);  // appended twice

    std::vector<SReceiverStatus> none;
    // Type 8 is in the library, but no cabinet uses it, so there is no card to return.
    EXPECT_FALSE(layout.GetRcvInfoByParam(8, none));
    EXPECT_FALSE(layout.GetRcvInfoByGroup(Id(9, 2), none));
    // A string index of -1 gives the cabinet no place in the chain, so no card can be found
    // although cards exist on its port.
    SCabinetInfo unchained = Cabinet(20, 0, -1, 7);
    layout.AddNewCabinet(unchained);
    SReceiverStatus card;
    EXPECT_FALSE(layout.GetRcvInfoByCabinet(unchained.id, card));
    EXPECT_FALSE(layout.GetRcvInfoByCabinet(Id(99), card));
}

using LayoutUsedParams = SLayoutFixture;

TEST_F(LayoutUsedParams, UseCountsFollowTheCabinets)
{
    struct SStep {
        const char* name;
        std::function<bool()> call;
        int count7;
        int count8;
    };
    const SCabinetInfo a = Cabinet(1, 0, 0, 7), b = Cabinet(2, 0, 1, 7);
    SCabinetInfo aAs8 = a;
    aAs8.uParamType = 8;
    // The counts are those expected after each step, so the order is fixed. Replacing a cabinet by
    // itself must not count it twice, and retyping moves one use from the old type to the new.
    // Setting type 55 is accepted and still takes one use away from type 7. The second delete
    // fails, so its result is negated to fit the shared check.
    const SStep steps[] = {
        {"add a", [&] { return layout.AddNewCabinet(a); }, 1, 0},
        {"add b", [&] { return layout.AddNewCabinet(b); }, 2, 0},
        {"replace a by itself", [&] { return layout.AddNewCabinet(a); }, 2, 0},
        {"replace a as type 8", [&] { return layout.AddNewCabinet(aAs8); }, 1, 1},
        {"a back to 7", [&] { return layout.SetCabinetParamType(a.id, 7); }, 2, 0},
        {"a to 7 again", [&] { return layout.SetCabinetParamType(a.id, 7); }, 2, 0},
        {"unknown type 55", [&] { return layout.SetCabinetParamType(b.id, 55); }, 1, 0},
        {"delete a", [&] { return layout.DeleteCabinet(a.id); }, 0, 0},
        {"delete a again", [&] { return !layout.DeleteCabinet(a.id); }, 0, 0},
        {"delete b (type 55)", [&] { return layout.DeleteCabinet(b.id); }, 0, 0},
    };
    for (const SStep& step : steps) {
        EXPECT_TRUE(step.call()) << step.name;
        EXPECT_EQ(layout.GetUsedParamCount(7), step.count7) << step.name;
        EXPECT_EQ(layout.GetUsedParamCount(8), step.count8) << step.name;
        EXPECT_EQ(layout.IsExistUsedParam(7), step.count7 > 0) << step.name;
    }
    EXPECT_FALSE(layout.IsExistUsedParam(55));
}

TEST_F(LayoutUsedParams, SameTypeKeepsColourDataAndNullParamsStay)
{
    const SCabinetInfo a = Cabinet(1, 0, 0, 7);
    layout.AddNewCabinet(a);
    SCabinetColorSpace space;
    space.selected_space = 3;
    EXPECT_TRUE(layout.SetUsedParamColorspace(7, space));
    EXPECT_TRUE(layout.SetUsedParamColorspace(7, space));  // unchanged still true
    EXPECT_TRUE(layout.SetUsedParamAchievaleColor(7, SDColorGamutInfo()));
    EXPECT_TRUE(layout.SetCabinetParamType(a.id, 7));
    EXPECT_EQ(layout.GetUsedCabinetParamByID(7).color_space.selected_space, 3);
    // 883 is what setting the default gamut writes into white_luminance. Finding it here shows
    // that setting the same type again did not reload the parameter from the library.
    EXPECT_DOUBLE_EQ(layout.GetUsedCabinetParamByID(7).color_space.white_luminance, 883.0);

    SCabinetParam stored = Param(8, Id(1, 1));
    stored.color_space.selected_space = 2;
    // Stores a used parameter with a count of 0, which keeps its colour data ready before any
    // cabinet refers to it.
    layout.AddNullUsedParam(stored);
    EXPECT_EQ(layout.GetUsedParamCount(8), 0);
    layout.AddNullUsedParam(Param(7, Id(1, 1)));  // existing one untouched
    EXPECT_EQ(layout.GetUsedParamCount(7), 1);
    EXPECT_EQ(layout.GetUsedCabinetParamByID(7).color_space.selected_space, 3);

    // The first cabinet of type 8 picks up the stored entry, with space 2, instead of a new copy
    // from the library. Once that cabinet is deleted the count is back at 0 and the entry is
    // removed.
    const SCabinetInfo b = Cabinet(2, 0, 1, 8);
    layout.AddNewCabinet(b);
    EXPECT_EQ(layout.GetUsedCabinetParamByID(8).color_space.selected_space, 2);
    layout.DeleteCabinet(b.id);
    EXPECT_FALSE(layout.IsExistUsedParam(8));

    EXPECT_TRUE(layout.DeleteAllCabinet(false));
    EXPECT_FALSE(layout.IsExistUsedParam(7));
    layout.AddNullUsedParam(stored);
    EXPECT_FALSE(layout.DeleteAllCabinet(false));  // no cabinet: used parameters stay
    EXPECT_TRUE(layout.IsExistUsedParam(8));
}

// Moving a cabinet to another port adds it again with the same id.
TEST_F(LayoutUsedParams, MovingTheOnlyCabinetOfATypeKeepsItsColourData)
{
    const SCabinetInfo onPort0 = Cabinet(1, 0, 0, 7);
    layout.AddNewCabinet(onPort0);
    SCabinetColorSpace space;
    space.selected_space = 3;
    space.red_space = 2;
    SDColorGamutInfo achievable = Shifted(0.01f);
    ASSERT_TRUE(layout.SetUsedParamColorspace(7, space));
    ASSERT_TRUE(layout.SetUsedParamAchievaleColor(7, achievable));

    SCabinetInfo onPort2 = onPort0;
    onPort2.iPortIndex = 2;
    onPort2.iStringIndex = 4;
    // The replacement must not let the count of type 7 touch 0 on the way. Releasing the old
    // cabinet's use first would delete the entry, and the new one would start again from library
    // data.
    EXPECT_TRUE(layout.AddNewCabinet(onPort2));
    EXPECT_EQ(layout.GetCabinetPortIndex(onPort0.id), 2);
    EXPECT_EQ(layout.GetCabinetCount(), 1);
    EXPECT_EQ(layout.GetUsedParamCount(7), 1);
    const SCabinetParam kept = layout.GetUsedCabinetParamByID(7);
    EXPECT_EQ(kept.color_space.selected_space, 3);
    EXPECT_EQ(kept.color_space.red_space, 2);
    // False means that the stored gamut still equals achievable, so this call checks the data by
    // trying to set it again.
    EXPECT_FALSE(layout.SetUsedParamAchievaleColor(7, achievable));  // still the one set

    // A changed type still moves the use: the old type's data goes with it.
    SCabinetInfo asType8 = onPort2;
    asType8.uParamType = 8;
    EXPECT_TRUE(layout.AddNewCabinet(asType8));
    EXPECT_FALSE(layout.IsExistUsedParam(7));
    EXPECT_EQ(layout.GetUsedParamCount(8), 1);
    EXPECT_NE(layout.GetUsedCabinetParamByID(8).color_space.selected_space, 3);
}

TEST_F(LayoutUsedParams, AchievableColourToleranceAndDiffFlags)
{
    layout.AddNewCabinet(Cabinet(1, 0, 0, 7));
    const SDColorGamutInfo base;
    // The first set counts as a change even with a default gamut. After that, a shift of 5e-7 is
    // within the tolerance and 2e-6 is not.
    EXPECT_TRUE(layout.SetUsedParamAchievaleColor(7, base));
    EXPECT_FALSE(layout.SetUsedParamAchievaleColor(7, Shifted(5e-7f)));
    EXPECT_TRUE(layout.SetUsedParamAchievaleColor(7, Shifted(2e-6f)));
    EXPECT_FALSE(layout.SetUsedParamAchievaleColor(99, base));

    // Setting false for a type without a flag still reports a change, because the entry is new.
    // Type 5 is in neither the library nor the layout, so the flags do not depend on either.
    EXPECT_TRUE(layout.SetHasDiffColorGamut(5, false));
    EXPECT_FALSE(layout.SetHasDiffColorGamut(5, false));
    EXPECT_TRUE(layout.SetHasDiffColorGamut(5, true));
    EXPECT_TRUE(layout.IsHasDiffColorGamut(5));
    EXPECT_FALSE(layout.IsHasDiffColorGamut(6));

    SCabinetColorSpace x, y;
    // Equality of colour spaces leaves out red_luminance but does compare white_luminance.
    y.red_luminance += 1.0;
    EXPECT_TRUE(x == y);
    y.white_luminance += 1.0;
    EXPECT_FALSE(x == y);
}

}  // namespace
