/*
 * Checks the 3D state of an output group, which has two parts with different lifetimes. The
 * request (enable flag, output orders, modes and eye inputs) is what callers ask for; its setters
 * return 1 when they change something and 0 when the value is already there. The layout (layers,
 * clips, background and offsets) is stored as handed over. outputGroupDataInit resets request data
 * and keeps the layout, while Clear3DInfoTemp empties the layout. A last test replaces and clears
 * the layout in one thread while another reads it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/LogCapture.h"
#include "hardware/COutputGroup.h"
#include "hardware/RecordBytes.h"

namespace {

// The group takes ownership of the records, so each sits in its own unique_ptr and callers pass
// the list as a temporary or with std::move. Filling it in a loop is needed because an initializer
// list cannot hand out move-only elements.
std::vector<std::unique_ptr<tagSOG3DLayerVibVideoClip>> clipsOfWidths(std::initializer_list<uint16_t> widths)
{
    std::vector<std::unique_ptr<tagSOG3DLayerVibVideoClip>> clips;
    for (uint16_t width : widths) {
        auto clip = std::make_unique<tagSOG3DLayerVibVideoClip>();
        clip->clip.width = width;
        clips.push_back(std::move(clip));
    }
    return clips;
}

tagSOG3DMode modeOf(uint8_t mode, uint16_t rowStart = 0)
{
    tagSOG3DMode m;
    m.mode = mode;
    m.rowStart = rowStart;
    return m;
}

TEST(OutputGroup3D, NewGroupRequest)
{
    // The group is a temporary that is gone after this statement, so the info has to be a copy of
    // its own.
    const tagSOG3DInfo info = COutputGroup().GetOG3DInfo();
    EXPECT_EQ(+info.enable, 0);
    EXPECT_EQ(+info.single.order.left, 1);
    EXPECT_EQ(+info.single.order.delayTime, 971000u);
    ASSERT_EQ(info.single.modes.size(), 1u);
    EXPECT_EQ(bytesOf(info.single.modes[0]), std::vector<uint8_t>(5, 0));
    EXPECT_TRUE(info.single.rightEyeInputs.empty());
    // Four order bytes are followed by the delay, lowest byte first: 0x0007687C is 485500, half of
    // the 971000 used for the single order.
    EXPECT_EQ(bytesOf(info.doubleOrder), (std::vector<uint8_t>{1, 3, 0, 2, 0x7C, 0x68, 0x07, 0x00}));  // 485500
    EXPECT_TRUE(info.doubleInputs.empty());
}

TEST(OutputGroup3D, PlainRequestSetters)
{
    COutputGroup group;
    EXPECT_EQ(group.Enable3D(0), 0);
    EXPECT_EQ(group.Enable3D(1), 1);
    EXPECT_EQ(+group.GetOG3DInfo().enable, 1);
    tagSOG3DOutputOrder order;
    // A default-constructed order equals what a new group already holds, so setting it counts as
    // no change. The test would fail here if the defaults of the two drifted apart.
    EXPECT_EQ(group.Set3DOutputOrder(order), 0);
    order.delayTime = 1;
    EXPECT_EQ(group.Set3DOutputOrder(order), 1);
    EXPECT_EQ(+group.GetOG3DInfo().single.order.delayTime, 1u);
    tagSOGDouble3DOutputOrder doubleOrder;
    EXPECT_EQ(group.SetDouble3DOutputOrder(doubleOrder), 0);
    doubleOrder.order[3] = 9;
    EXPECT_EQ(group.SetDouble3DOutputOrder(doubleOrder), 1);
    EXPECT_EQ(+group.GetOG3DInfo().doubleOrder.order[3], 9);
}

TEST(OutputGroup3D, ModeAndInputLists)
{
    COutputGroup group;
    EXPECT_EQ(group.Set3DMode(tagSOG3DMode{}), 0);
    EXPECT_EQ(group.Set3DMode(modeOf(2)), 1);
    ASSERT_EQ(group.GetOG3DInfo().single.modes.size(), 1u);
    EXPECT_EQ(+group.GetOG3DInfo().single.modes[0].mode, 2);

    // A default-constructed list returns 0 and does not remove the existing entry, so the group
    // keeps at least one mode for GetOG3DMode to fall back on.
    EXPECT_EQ(group.Set3DModeList(tagSOG3DModeList{}), 0);
    EXPECT_EQ(group.GetOG3DInfo().single.modes.size(), 1u);
    const tagSOG3DModeList three{{modeOf(2), modeOf(3, 7), modeOf(4)}};
    EXPECT_EQ(group.Set3DModeList(three), 1);
    EXPECT_EQ(group.Set3DModeList(three), 0);
    EXPECT_EQ(group.GetOG3DInfo().single.modes.size(), 3u);
    // The one entry equals the first one, but the list was longer.
    EXPECT_EQ(group.Set3DMode(modeOf(2)), 1);
    EXPECT_EQ(group.GetOG3DInfo().single.modes.size(), 1u);

    tagSOG3DRightEyeInput rightEye;
    EXPECT_EQ(group.Set3DRightEyeInput(rightEye), 0);
    tagSOG3DEachRightEyeInput input;
    input.slot = 3;
    input.boardType = 17;
    input.clipId = 2;
    rightEye.input = {input, input};
    {
        LogCapture log;
        // The message is written at debug level, so the level is lowered for these calls and put
        // back afterwards to leave later tests unaffected. The checks in between do not return on
        // failure, so the level is restored even then.
        const auto level = spdlog::default_logger()->level();
        spdlog::default_logger()->set_level(spdlog::level::debug);
        EXPECT_EQ(group.Set3DRightEyeInput(rightEye), 1);
        EXPECT_EQ(group.Set3DRightEyeInput(rightEye), 0);
        spdlog::default_logger()->set_level(level);
        // Two calls give two lines although the second changes nothing, so logging comes before
        // the comparison. Each call writes one line, not one for each of its two inputs.
        EXPECT_EQ(log.count("COutputGroup::Set3DRightEyeInput rightEyeInput.input.size() = 2,slot = 3,boardType = "
                            "17,boardIdx = 0,videoType = 0,videoIdx = 0,clipId = 2"),
                  2u);
    }
    EXPECT_EQ(group.GetOG3DInfo().single.rightEyeInputs.size(), 2u);

    tagSOGDouble3DInputInfo inputs;
    EXPECT_EQ(group.SetDouble3DEyesInputInfo(inputs), 0);
    inputs.inputs.resize(2);
    inputs.inputs[1].bytes[39] = 1;
    EXPECT_EQ(group.SetDouble3DEyesInputInfo(inputs), 1);
    EXPECT_EQ(group.SetDouble3DEyesInputInfo(inputs), 0);
    // The size and the first entry stay the same and one byte of the second entry differs, so a
    // comparison that stopped early would miss the change.
    inputs.inputs[1].bytes[39] = 2;
    EXPECT_EQ(group.SetDouble3DEyesInputInfo(inputs), 1);
    EXPECT_EQ(+group.GetOG3DInfo().doubleInputs[1].bytes[39], 2);

    group.outputGroupDataInit(0);
    EXPECT_EQ(bytesOf(group.GetOG3DInfo().single.modes.at(0)), std::vector<uint8_t>(5, 0));
    EXPECT_TRUE(group.GetOG3DInfo().single.rightEyeInputs.empty());
}

TEST(OutputGroup3D, ModeOfALayer)
{
    COutputGroup group;
    // A new group has layer 0 alone. Asking for a layer that does not exist gives a zeroed mode
    // record, not an error.
    EXPECT_EQ(bytesOf(group.GetOG3DMode(1)), std::vector<uint8_t>(5, 0));  // one layer only
    group.Set3DMode(modeOf(2, 5));
    EXPECT_EQ(+group.GetOG3DMode(0).rowStart, 5);
    group.createNewLayerInfoToLayerVector(1);
    group.createNewLayerInfoToLayerVector(2);
    // There are three layers now but still one mode, so layer 2 borrows entry 0. Layer 3 does not
    // exist and gets zeros, which shows that the layer check comes before the fallback.
    EXPECT_EQ(+group.GetOG3DMode(2).mode, 2);  // list shorter: entry 0
    EXPECT_EQ(bytesOf(group.GetOG3DMode(3)), std::vector<uint8_t>(5, 0));
    group.Set3DModeList({{modeOf(2), modeOf(3), modeOf(4)}});
    EXPECT_EQ(+group.GetOG3DMode(1).mode, 3);
    EXPECT_EQ(+group.GetOG3DMode(2).mode, 4);
}

TEST(OutputGroup3D, ComputedLayout)
{
    COutputGroup group;
    tagSOGLayerInfoData layer;
    EXPECT_EQ(group.Get3DLayerCnt(), 0);
    // With no layout stored the getters return 0 for not found, so callers must look at the result
    // before they use the output argument.
    EXPECT_EQ(group.GetOG3DLayerInfo(0, layer), 0);
    tagSVibVideoMultiClip clip;
    EXPECT_EQ(group.GetOG3DLayerVibVideoClipInfo(0, clip), 0);
    EXPECT_EQ(group.GetOG3DBackground(), 0u);

    std::vector<tagSOGLayerInfoData> layers(2);
    layers[1].info.x = 960;
    EXPECT_EQ(group.SetOG3DLayerInfo(layers), 1);
    EXPECT_EQ(group.Get3DLayerCnt(), 2);
    ASSERT_EQ(group.GetOG3DLayerInfo(1, layer), 1);
    EXPECT_EQ(+layer.info.x, 960u);
    EXPECT_EQ(group.GetOG3DLayerInfo(2, layer), 0);
    EXPECT_EQ(group.GetOG3DLayersInfo().size(), 2u);
    EXPECT_EQ(group.GetOGLayersInfo().size(), 1u);  // the plain layers are their own list

    EXPECT_EQ(group.SetOG3DModeLayer(1), 1);
    EXPECT_EQ(group.GetOG3DModeLayer(), 1);
    EXPECT_EQ(group.SetOG3DBackground(tagSOG3DBackground{3840, 1080}), 1);
    // Both sizes travel in one 32-bit value, the second in the upper 16 bits and the first in the
    // lower: 1080 * 65536 + 3840 = 70782720.
    EXPECT_EQ(group.GetOG3DBackground(), (1080u << 16) | 3840u);
    tagSOG3DRightEyeOffset offset;
    offset.bytes[11] = 7;
    EXPECT_EQ(group.SetOG3DRightEyeOffset({offset}), 1);
    EXPECT_EQ(+group.GetOG3DRightEyeOffset().at(0).bytes[11], 7);

    // A second set of clips frees the first one.
    EXPECT_EQ(group.SetOG3DLayerVibVideoClip(clipsOfWidths({100, 200})), 1);
    EXPECT_EQ(group.SetOG3DLayerVibVideoClip(clipsOfWidths({300})), 1);
    ASSERT_EQ(group.GetOG3DLayerVibVideoClipInfo(0, clip), 1);
    EXPECT_EQ(+clip.width, 300);
    EXPECT_EQ(group.GetOG3DLayerVibVideoClipInfo(1, clip), 0);
    std::vector<std::unique_ptr<tagSOG3DLayerVibVideoClip>> withGap = clipsOfWidths({1, 2});
    // The emptied entry keeps its place in the list, so the clip of width 2 is still found at
    // index 1 and does not move up to 0.
    withGap[0].reset();
    group.SetOG3DLayerVibVideoClip(std::move(withGap));
    EXPECT_EQ(group.GetOG3DLayerVibVideoClipInfo(0, clip), 0);  // an empty entry is no clip
    ASSERT_EQ(group.GetOG3DLayerVibVideoClipInfo(1, clip), 1);
    EXPECT_EQ(+clip.width, 2);

    // The factory defaults leave the layout; clearing empties it.
    group.outputGroupDataInit(0);
    EXPECT_EQ(group.Get3DLayerCnt(), 2);
    group.Clear3DInfoTemp();
    EXPECT_EQ(group.Get3DLayerCnt(), 0);
    EXPECT_EQ(group.GetOG3DModeLayer(), 0);
    EXPECT_TRUE(group.GetOG3DRightEyeOffset().empty());
    EXPECT_EQ(group.GetOG3DLayerVibVideoClipInfo(1, clip), 0);
}

// Readers never see a clip record that a writer has freed (checked by the
// sanitizer builds).
TEST(OutputGroup3D, ClipsReplacedWhileRead)
{
    COutputGroup group;
    group.SetOG3DLayerVibVideoClip(clipsOfWidths({1, 1, 1, 1}));
    // Written by the main thread and read by the reader, so it has to be atomic; with a plain bool
    // this would be a data race.
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        tagSVibVideoMultiClip clip;
        while (!stop) {
            // The group starts with four clips and the writer stores three, so index 3 soon stops
            // existing. The reader accepts that and checks the width only when the getter returned
            // 1.
            for (uint8_t i = 0; i < 4; ++i) {
                if (group.GetOG3DLayerVibVideoClipInfo(i, clip) == 1) {
                    ASSERT_GE(clip.width, 1);
                }
            }
            group.GetOG3DLayersInfo();
            group.GetOG3DModeLayer();
        }
    });
    for (uint16_t n = 1; n < 2000; ++n) {
        // Widths start at 1, so any clip that is found must have a width of at least 1. The layer
        // list changes size as well, from 0 to 3 entries.
        group.SetOG3DLayerVibVideoClip(clipsOfWidths({n, n, n}));
        group.SetOG3DLayerInfo(std::vector<tagSOGLayerInfoData>(n % 4));
        if (n % 7 == 0) {
            group.Clear3DInfoTemp();
        }
    }
    // The flag must be set before join, or the reader would loop forever. The join in turn has to
    // come before the group and the flag, which the reader uses by reference, go out of scope.
    stop = true;
    reader.join();
}

}  // namespace
