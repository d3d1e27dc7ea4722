#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "SignalTestUtil.h"
#include "device/CInputSignal.h"

namespace {

SUUID LayerId(int n)
{
    SUUID id;
    id.data1 = static_cast<uint32_t>(n);
    return id;
}

SSignalLayer Layer(int n, int source, int zValue, SDRect rect = SDRect{0, 0, 1920, 1080})
{
    SSignalLayer layer;
    layer.id = LayerId(n);
    layer.mask = TestSignalMask(source);
    layer.zValue = zValue;
    layer.rect = rect;
    return layer;
}

TEST(SignalLayers, AddNeedsAHeldInput)
{
    CInputSignal object;
    object.SetSignalLayerLayoutType(2);
    EXPECT_FALSE(object.AddSignalLayer(LayerId(1), Layer(1, 0, 0)));
    EXPECT_EQ(object.GetSignalLayerLayoutType(), 6);

    object.AddInputSignalInfo(TestSignal(0));
    object.SetSignalLayerLayoutType(2);
    EXPECT_FALSE(object.AddSignalLayer(LayerId(1), Layer(1, 4, 0)));
    EXPECT_EQ(object.GetSignalLayerLayoutType(), 6);
    // The full key is looked up: another same-board index is another input.
    SSignalLayer other = Layer(1, 0, 0);
    other.mask.sameBoardIndex = 3;
    EXPECT_FALSE(object.AddSignalLayer(LayerId(1), other));

    EXPECT_TRUE(object.AddSignalLayer(LayerId(1), Layer(1, 0, 0)));
    EXPECT_FALSE(object.AddSignalLayer(LayerId(1), Layer(1, 0, 0)));
    SSignalLayer changed = Layer(1, 0, 5, SDRect{1, 2, 3, 4});
    changed.bLock = true;
    EXPECT_TRUE(object.AddSignalLayer(LayerId(1), changed));
    EXPECT_EQ(object.GetSignalLayer(LayerId(1)), changed);
    EXPECT_FALSE(object.SetSignalLayerLayoutType(6));
    EXPECT_TRUE(object.SetSignalLayerLayoutType(1));
}

TEST(SignalLayers, RemoveClosesTheStackingGap)
{
    CInputSignal object;
    object.AddInputSignalInfo(TestSignal(0));
    for (int n = 0; n < 4; ++n)
        ASSERT_TRUE(object.AddSignalLayer(LayerId(n), Layer(n, 0, n)));
    EXPECT_FALSE(object.RemoveSignalLayer(LayerId(9)));
    EXPECT_EQ(object.GetSignalLayerZValue(LayerId(3)), 3);
    EXPECT_TRUE(object.RemoveSignalLayer(LayerId(1)));
    EXPECT_EQ(object.GetSignalLayerZValue(LayerId(0)), 0);
    EXPECT_EQ(object.GetSignalLayerZValue(LayerId(2)), 1);
    EXPECT_EQ(object.GetSignalLayerZValue(LayerId(3)), 2);
    std::vector<SSignalLayer> layers;
    EXPECT_TRUE(object.GetAllSignalLayerInfos(layers));
    EXPECT_EQ(layers.size(), 3u);
    std::map<SUUID, SSignalLayer> map;
    EXPECT_TRUE(object.GetAllSignalLayerInfos(map));
    EXPECT_EQ(map.size(), 3u);

    EXPECT_TRUE(object.ClearAllSignalLayer());
    EXPECT_TRUE(object.ClearAllSignalLayer());
    EXPECT_FALSE(object.GetAllSignalLayerInfos(layers));
    EXPECT_TRUE(layers.empty());
    EXPECT_TRUE(object.GetAllSignalLayerInfos(map));
    EXPECT_TRUE(map.empty());
}

TEST(SignalLayers, FieldSettersAndAbsentLayers)
{
    CInputSignal object;
    object.AddInputSignalInfo(TestSignal(0));
    object.AddSignalLayer(LayerId(1), Layer(1, 0, 0));
    EXPECT_TRUE(object.SetSignalLayerRect(LayerId(1), SDRect{5, 5, 100, 100}));
    EXPECT_FALSE(object.SetSignalLayerRect(LayerId(1), SDRect{5, 5, 100, 100}));
    EXPECT_TRUE(object.SetSignalLayerAspectRatio(LayerId(1), 2));
    EXPECT_TRUE(object.SetSignalLayerZValue(LayerId(1), 4));
    EXPECT_TRUE(object.SetSignalLayerLock(LayerId(1), true));
    EXPECT_EQ(object.GetSignalLayerAspectRatio(LayerId(1)), 2);
    EXPECT_TRUE(object.GetSignalLayerLock(LayerId(1)));

    SSignalMask sameSignal = TestSignalMask(0);
    sameSignal.sameBoardIndex = 7;
    EXPECT_FALSE(object.SetSignalLayerSignalMask(LayerId(1), sameSignal));
    EXPECT_EQ(object.GetLayerMaskByID(LayerId(1)).sameBoardIndex, 0);
    // Any mask is accepted, held or not.
    EXPECT_TRUE(object.SetSignalLayerSignalMask(LayerId(1), TestSignalMask(8, 3, 2)));
    EXPECT_EQ(object.GetLayerMaskByID(LayerId(1)).sameBoardIndex, 2);

    const SUUID absent = LayerId(9);
    EXPECT_FALSE(object.SetSignalLayerRect(absent, SDRect{}));
    EXPECT_FALSE(object.SetSignalLayerLock(absent, true));
    EXPECT_EQ(object.GetSignalLayerRect(absent), (SDRect{0, 0, 0, 0}));
    EXPECT_EQ(object.GetSignalLayerZValue(absent), 0);
    EXPECT_EQ(object.GetLayerMaskByID(absent).eSignalType, -1);
    EXPECT_EQ(object.GetSignalLayer(absent).rect, (SDRect{0, 0, 1920, 1080}));
}

struct SShowRow {
    const char* name;
    EZoomMode mode;
    SDRect viewport;
    SDRect layer;
    SDRect crop;
    SDRect show;
};

TEST(ViewportShowRect, CropAndShowByMode)
{
    const SDRect full{0, 0, 1920, 1080};
    const std::vector<SShowRow> rows = {
        {"no scaling", 0, full, {100, 50, 960, 540}, {0, 0, 960, 540}, {100, 50, 960, 540}},
        {"no scaling, layer larger", 0, {10, 20, 640, 480}, {0, 0, 1920, 1080}, {10, 20, 640, 480}, {0, 0, 640, 480}},
        {"fit, taller layer", 1, full, {0, 0, 1000, 1000}, full, {0, 218, 1000, 562}},
        {"fit, wider layer", 1, full, {10, 0, 1000, 100}, full, {421, 0, 177, 100}},
        {"fill, taller layer", 2, full, {0, 0, 1000, 1000}, {419, 0, 1082, 1080}, {0, 0, 1000, 1000}},
        {"fill, wider layer", 2, full, {0, 0, 1920, 540}, {0, 270, 1920, 540}, {0, 0, 1920, 540}},
        {"stretch", 3, {5, 6, 700, 800}, {1, 2, 3, 4}, {5, 6, 700, 800}, {1, 2, 3, 4}},
        {"unknown mode stretches", 9, full, {1, 2, 3, 4}, full, {1, 2, 3, 4}},
        // Sizes that would divide by zero give the plain stretch.
        {"fit, zero viewport width", 1, {0, 0, 0, 1080}, {0, 0, 100, 100}, {0, 0, 0, 1080}, {0, 0, 100, 100}},
        {"fit, negative viewport height", 1, {0, 0, 1920, -5}, {0, 0, 100, 100}, {0, 0, 1920, -5}, {0, 0, 100, 100}},
        {"fit, zero layer", 1, full, {0, 0, 0, 0}, full, {0, 0, 0, 0}},
        {"fill, zero viewport height", 2, {0, 0, 1920, 0}, {0, 0, 100, 100}, {0, 0, 1920, 0}, {0, 0, 100, 100}},
        {"fill, negative layer width", 2, full, {0, 0, -100, 100}, full, {0, 0, -100, 100}},
        {"fill, zero layer height", 2, full, {0, 0, 100, 0}, full, {0, 0, 100, 0}},
    };
    for (const SShowRow& row : rows) {
        SCOPED_TRACE(row.name);
        CInputSignal object;
        const SSignalMask mask = TestSignalMask(0);
        object.AddInputSignalInfo(TestSignal(0));
        object.SetViewportRt(mask, row.viewport);
        object.SetViewportType(mask, row.mode);
        ASSERT_TRUE(object.AddSignalLayer(LayerId(1), Layer(1, 0, 7, row.layer)));
        std::map<int, SCropLayerInfo> result;
        object.GetViewportShowRect(mask, result);
        ASSERT_EQ(result.size(), 1u);
        ASSERT_EQ(result.count(7), 1u);
        EXPECT_EQ(result[7].cropRect, row.crop);
        EXPECT_EQ(result[7].showRect, row.show);
    }
}

TEST(ViewportShowRect, LayersOfTheInputKeyedByStackingValue)
{
    CInputSignal object;
    const SSignalMask mask = TestSignalMask(0);
    std::map<int, SCropLayerInfo> result{{99, SCropLayerInfo{}}};
    object.GetViewportShowRect(mask, result);
    EXPECT_TRUE(result.empty());

    object.AddInputSignalInfo(TestSignal(0));
    object.AddInputSignalInfo(TestSignal(1));
    object.AddSignalLayer(LayerId(1), Layer(1, 0, 0, SDRect{1, 1, 10, 10}));
    object.AddSignalLayer(LayerId(2), Layer(2, 0, 0, SDRect{2, 2, 20, 20}));
    object.AddSignalLayer(LayerId(3), Layer(3, 0, 1, SDRect{3, 3, 30, 30}));
    object.AddSignalLayer(LayerId(4), Layer(4, 1, 2, SDRect{4, 4, 40, 40}));
    object.GetViewportShowRect(mask, result);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].showRect, (SDRect{2, 2, 20, 20}));
    EXPECT_EQ(result[1].showRect, (SDRect{3, 3, 30, 30}));

    // A layer whose mask differs only in the same-board index belongs too.
    object.SetSignalLayerSignalMask(LayerId(4), TestSignalMask(0, 12, 5));
    object.GetViewportShowRect(mask, result);
    EXPECT_EQ(result.size(), 3u);
    object.GetViewportShowRect(TestSignalMask(6), result);
    EXPECT_TRUE(result.empty());
}

}  // namespace
