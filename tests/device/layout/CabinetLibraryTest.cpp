/*
 * Checks how CCabinetLibraryData keeps packs and their parameters consistent while packs are added
 * again, deleted, reordered and reset. Parameters are stored per pack, so several packs can hold
 * the same parameter id, and a first-use choice decides which one a lookup by id alone returns.
 * Each test starts from its own empty library.
 */
#include <gtest/gtest.h>

#include "LayoutTestUtil.h"

using namespace layout_test;

namespace {

// The pack id is Id(n, 1), the same form the tests pass to AddCabinetParam, which is how
// parameters and pack info are tied together.
SCabinetLibPackInfo Pack(uint32_t n, int z, bool builtIn = false)
{
    SCabinetLibPackInfo info;
    info.packId = Id(n, 1);
    info.iZOrder = z;
    info.bBuiltIn = builtIn;
    info.strName = "pack" + std::to_string(n);
    return info;
}

TEST(CabinetLibrary, ReAddedPackKeepsZOrderAndDropsItsParameters)
{
    CCabinetLibraryData lib;
    lib.AddCabinetLibPackInfo(Pack(1, 4));
    lib.AddCabinetParam(Param(7, Id(1, 1)));
    lib.AddCabinetParam(Param(8, Id(1, 1)));
    EXPECT_EQ(lib.GetCabinetParamCount(Id(1, 1)), 2);

    SCabinetLibPackInfo again = Pack(1, 9);
    again.strName = "renamed";
    // Of the new info the name is taken but z-order 9 is not. Since adding a pack again empties
    // it, its parameters have to be added after the pack info.
    EXPECT_TRUE(lib.AddCabinetLibPackInfo(again));
    EXPECT_EQ(lib.GetCabinetPackZOrder(Id(1, 1)), 4);
    EXPECT_EQ(lib.GetCabinetLibPackInfo(Id(1, 1)).strName, "renamed");
    EXPECT_EQ(lib.GetCabinetParamCount(Id(1, 1)), 0);
    EXPECT_EQ(lib.GetCabinetLibPackCount(), 1);
}

TEST(CabinetLibrary, DeleteClosesTheZOrderGapAndEmptiesTheEntry)
{
    CCabinetLibraryData lib;
    for (uint32_t n = 1; n <= 3; ++n) {
        lib.AddCabinetLibPackInfo(Pack(n, static_cast<int>(n - 1)));
        lib.AddCabinetParam(Param(10 + n, Id(n, 1)));
    }
    EXPECT_TRUE(lib.DeleteCabinetLibPack(Id(1, 1)));
    EXPECT_FALSE(lib.DeleteCabinetLibPack(Id(1, 1)));
    // Packs above the deleted one move down by one, from 1 and 2 to 0 and 1. The failed second
    // delete moves nothing.
    EXPECT_EQ(lib.GetCabinetPackZOrder(Id(2, 1)), 0);
    EXPECT_EQ(lib.GetCabinetPackZOrder(Id(3, 1)), 1);
    EXPECT_EQ(lib.GetCabinetParamCount(Id(1, 1)), 0);
    EXPECT_EQ(lib.GetCabinetParamCount(), 2);
    EXPECT_EQ(lib.GetCabinetParamById(12).param_id, 12u);

    std::map<SUUID, std::map<unsigned int, SCabinetParam>> all;
    lib.GetAllCabinetParam(all);
    // The size is checked before all[...] is used, because operator[] would itself create a
    // missing entry.
    ASSERT_EQ(all.size(), 3u);  // the deleted pack keeps an empty entry
    EXPECT_TRUE(all[Id(1, 1)].empty());
}

TEST(CabinetLibrary, ParameterLookupFollowsTheFirstUsePack)
{
    CCabinetLibraryData lib;
    const SUUID a = Id(1, 1), b = Id(2, 1), none = Id(9, 1);
    // Neither pack has any info stored; parameters can be added and found without it.
    lib.AddCabinetParam(Param(7, a, 100));
    lib.AddCabinetParam(Param(7, b, 200));

    struct SRow {
        const char* name;
        SUUID firstUse;
        int expectedWidth;
    };
    // The rows run in order on the same library. Choosing a pack that does not hold parameter 7
    // still returns true, and the lookup then falls back to the first holder, with width 100.
    const SRow rows[] = {
        {"all flagged: first holder", SUUID(), 100},
        {"B chosen", b, 200},
        {"pack without 7: no flag set, first holder", none, 100},
        {"A chosen", a, 100},
    };
    for (const SRow& row : rows) {
        if (!row.firstUse.isEmpty()) {
            EXPECT_TRUE(lib.SetCabinetFirstUsePack(7, row.firstUse));
        }
        EXPECT_EQ(lib.GetCabinetParamById(7).width, row.expectedWidth) << row.name;
    }
    // Naming the pack bypasses the first-use choice, which is A at this point. A miss gives a
    // parameter with id 0, but its size is reported as 128 x 128.
    EXPECT_EQ(lib.GetCabinetParamById(b, 7).width, 200);
    EXPECT_EQ(lib.GetCabinetParamById(none, 7).param_id, 0u);
    EXPECT_EQ(lib.GetCabinetParamById(99).param_id, 0u);
    EXPECT_EQ(lib.GetCabinetParamSize(7).width, 100);
    EXPECT_EQ(lib.GetCabinetParamSize(99), (SSize{128, 128}));
}

TEST(CabinetLibrary, AchievableColourChangesOnlyTheFirstHolder)
{
    CCabinetLibraryData lib;
    lib.AddCabinetParam(Param(7, Id(1, 1)));
    lib.AddCabinetParam(Param(7, Id(2, 1)));
    SDColorGamutInfo gamut;
    EXPECT_TRUE(lib.SetCabinetParamAchievaleColor(7, gamut));
    EXPECT_FALSE(lib.SetCabinetParamAchievaleColor(7, gamut));
    EXPECT_FALSE(lib.SetCabinetParamAchievaleColor(99, gamut));
    EXPECT_DOUBLE_EQ(lib.GetCabinetParamById(Id(1, 1), 7).color_space.white_luminance, 883.0);
    // The untouched value was stored from a float. The double 144.53 differs from it by more than
    // EXPECT_DOUBLE_EQ allows, hence the cast.
    EXPECT_DOUBLE_EQ(lib.GetCabinetParamById(Id(2, 1), 7).color_space.white_luminance,
                     static_cast<double>(144.53f));
}

TEST(CabinetLibrary, ResetKeepsEveryBuiltInPackOrderedByZOrderThenId)
{
    CCabinetLibraryData lib;
    lib.AddCabinetLibPackInfo(Pack(5, 5, true));
    lib.AddCabinetLibPackInfo(Pack(3, 2, true));
    lib.AddCabinetLibPackInfo(Pack(4, 2, true));  // shares z-order 2
    lib.AddCabinetLibPackInfo(Pack(1, 0, false));
    lib.AddCabinetParam(Param(7, Id(1, 1)));
    lib.AddCabinetParam(Param(8, Id(3, 1)));

    // Built-in packs are renumbered from 0 without gaps. Packs 3 and 4 share z-order 2, so the
    // lower id goes first, and pack 5 drops from 5 to 2. Pack 1 is not built in and goes together
    // with its parameters, while pack 3 keeps its own.
    EXPECT_TRUE(lib.ResetCabinetLibrary());
    ASSERT_EQ(lib.GetCabinetLibPackCount(), 3);
    EXPECT_EQ(lib.GetCabinetPackZOrder(Id(3, 1)), 0);
    EXPECT_EQ(lib.GetCabinetPackZOrder(Id(4, 1)), 1);
    EXPECT_EQ(lib.GetCabinetPackZOrder(Id(5, 1)), 2);
    EXPECT_EQ(lib.GetCabinetLibPackInfo(Id(1, 1)).packId, SUUID());
    EXPECT_EQ(lib.GetCabinetParamCount(Id(1, 1)), 0);
    EXPECT_EQ(lib.GetCabinetParamCount(Id(3, 1)), 1);
}

TEST(CabinetLibrary, IndexAccessAndEmptyLibrary)
{
    CCabinetLibraryData lib;
    EXPECT_FALSE(lib.DeleteAllCabinetLibPack());
    EXPECT_FALSE(lib.SetCabinetPackZOrder(Id(1, 1), 3));
    lib.AddCabinetLibPackInfo(Pack(2, 0));
    lib.AddCabinetLibPackInfo(Pack(1, 1));
    // Index access follows the order of the ids, not insertion or z-order: pack 2 was added first
    // with z-order 0, yet it is at index 1.
    EXPECT_EQ(lib.GetCabinetLibPackInfo(0).packId, Id(1, 1));
    EXPECT_EQ(lib.GetCabinetLibPackInfo(1).packId, Id(2, 1));
    EXPECT_TRUE(lib.GetCabinetLibPackInfo(2).packId.isEmpty());
    EXPECT_TRUE(lib.GetCabinetLibPackInfo(-1).packId.isEmpty());
    EXPECT_TRUE(lib.SetCabinetPackZOrder(Id(1, 1), 1));  // unchanged value still true
    EXPECT_FALSE(lib.AddProjectTempCabinetParam(7));
    EXPECT_TRUE(lib.DeleteAllCabinetLibPack());
    EXPECT_EQ(lib.GetCabinetLibPackCount(), 0);
}

}  // namespace
