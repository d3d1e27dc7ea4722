/*
 * Exercises COutputGroup as a whole: initial values and reset, name, canvas and EDID, output
 * ports, and the ordered list of layers. State reaches a group in two ways: through its setters,
 * or from board records that apply() feeds into the shared simulator model, which the group reads
 * when it builds its ports or first layer. In the board tests chassis() runs before the input or
 * output boards are applied. Layer order is compared as a list of slot numbers, so each test gives
 * its layers recognisable slots.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"
#include "core/SimulatorModel.h"

namespace output_group_test {

namespace {

using testmodel::model;

// Hands one board record to the model. The update takes a pointer to a modifiable record, so it
// gets a local copy of the builder's view.
void apply(RecordBuilder& record)
{
    tagSBoardInfo info = record.view();
    tagSBoardHotPlug plug;
    model()->updateSubBoardSimulator(&info, plug);
}

void chassis()
{
    RecordBuilder back(622, 241, 241);
    back.u16(32, 6).u16(34, 1).u16(36, 6).u16(38, 2).u16(40, 7).u16(42, 8).u16(44, 4);
    apply(back);
}

// Copies the text without its terminating null, so the bytes behind it keep what the record was
// constructed with. The text must not exceed the 64 bytes of the name.
tagSOGName nameOf(const char* text)
{
    tagSOGName name;
    std::memcpy(name.name, text, std::strlen(text));
    return name;
}

// Builds a layer source in which members without a parameter, such as videoType and videoIdx, keep
// their initial values.
tagSOGLayerVideo source(uint16_t slot, uint8_t type = 17, uint8_t clip = 0)
{
    tagSOGLayerVideo video;
    video.slot = slot;
    video.boardType = type;
    video.clipId = clip;
    return video;
}

// Reduces the layers to their slots in list order, so that an order can be compared in one
// expectation.
std::vector<uint16_t> layerSlots(const COutputGroup& group)
{
    std::vector<uint16_t> slots;
    for (const auto& layer : group.GetOGLayersInfo()) {
        slots.push_back(layer.video.slot);
    }
    return slots;
}

TEST(OutputGroup, FactoryDefaults)
{
    COutputGroup group;
    // The low byte is the port count, 4. The joint setting and the port list are separate: a new
    // group names four ports but holds no port records, so the getters below answer 0.
    EXPECT_EQ(group.GetOGOutputPortJoint(), 0x02020104u);
    EXPECT_EQ(group.GetOutputPortCnt(), 0);
    tagSOGOutputPortPos pos;
    tagSVideoPortIdx port;
    tagSOGOutputPortName portName;
    tagSOGOutputPortBackUp backup;
    EXPECT_EQ(group.GetOGOutputPortPos(0, pos), 0);
    EXPECT_EQ(group.GetOutputPortIdx(0, port), 0);
    EXPECT_EQ(group.GetOutputPortName(0, portName), 0);
    EXPECT_EQ(group.GetOGOutputPortBackUp(0, backup), 0);
    EXPECT_EQ(group.CheckOutPortIdxValidity(0), 0);

    const tagSOGCanvas canvas = group.GetOGCanvas();
    EXPECT_EQ(+canvas.size.canvasWidth, 3840u);
    EXPECT_EQ(+canvas.size.canvasHeight, 2160u);
    EXPECT_EQ(+canvas.calculation.value, 0);
    EXPECT_EQ(+canvas.box.rowCnt, 1);
    EXPECT_EQ(+canvas.box.columnCnt, 1);
    EXPECT_EQ(+canvas.box.width, 64u);
    EXPECT_EQ(+canvas.box.height, 64u);

    const tagSOGEDID edid = group.GetOGEDID();
    uint8_t bytes[sizeof(edid)];
    std::memcpy(bytes, &edid, sizeof(edid));
    // Little-endian 16-bit values: 0x1770 is 6000, 0x0780 is 1920 and 0x0438 is 1080.
    const uint8_t head[8] = {0x70, 0x17, 0x80, 0x07, 0x38, 0x04, 0x00, 0x01};
    EXPECT_EQ(std::memcmp(bytes, head, sizeof(head)), 0);
    for (size_t i = 8; i < sizeof(bytes); ++i) {
        ASSERT_EQ(+bytes[i], 0) << i;
    }

    const tagSOGInfo info = group.GetOGInfo();
    EXPECT_EQ(+info.bright, 10000);
    EXPECT_EQ(+info.brightGain, 10000);
    EXPECT_EQ(+info.preciseColorManagement.afterCaliScreenColorSpaceBright, 1000);
    EXPECT_EQ(+info.preciseColorManagement.customOutputColorSpace.redX, 0.64f);
    EXPECT_EQ(+info.subtitle.param.bytes[1], 0xBA);
    EXPECT_EQ(+info.subtitle.param.bytes[65], 32);
    // Bytes 69 and 71 are the two 0xFF bytes of the little-endian colour 0x00FF00FF.
    EXPECT_EQ(+info.subtitle.param.bytes[69], 0xFF);
    EXPECT_EQ(+info.subtitle.param.bytes[71], 0xFF);
    EXPECT_EQ(+info.info3D.single.order.left, 1);
    EXPECT_EQ(+info.info3D.single.order.delayTime, 971000u);
    EXPECT_EQ(info.info3D.single.modes.size(), 1u);
    EXPECT_EQ(+info.info3D.doubleOrder.delayTime, 485500u);
    EXPECT_EQ(+group.GetLoadPresetSceneCyclically().interval, 10u);

    tagSOGLayerInfoData layer;
    // The expectations below read the filled record, so the test stops here if there is no layer
    // 0.
    ASSERT_EQ(group.GetOGLayerInfo(0, layer), 1);
    EXPECT_EQ(+layer.info.flag, 8);
    EXPECT_EQ(+layer.info.x, 0u);
    EXPECT_EQ(+layer.info.width, 1920u);
    EXPECT_EQ(+layer.info.height, 1080u);
    EXPECT_EQ(+layer.restore.width, 1920u);
    EXPECT_EQ(group.GetOGLayerInfo(1, layer), 0);
    // Construction does not count as a reset; outputGroupDataInit raises this number.
    EXPECT_EQ(group.initCount(), 0u);
}

TEST(OutputGroup, FactoryResetRestoresTheRecordAndOneLayer)
{
    COutputGroup group;
    tagSOGCanvasSize size{1920, 1080};
    // ASSERT makes sure the values really moved, since a reset of an unchanged group would prove
    // nothing.
    ASSERT_EQ(group.SetOGCanvasSize(size), 1);
    ASSERT_EQ(group.SetOGBright(5), 1);
    group.SetPresetSceneCnt(3, 0);
    // Added behind the layer a new group already has, so the reset has to bring two layers back to
    // one.
    group.SetOGLayerVideo(1, source(5));
    group.createOutputPortInfoVector(2);
    group.outputGroupDataInit(0);
    EXPECT_EQ(+group.GetOGCanvas().size.canvasWidth, 3840u);
    EXPECT_EQ(group.GetOGBright(), 10000u);
    EXPECT_TRUE(group.GetPresetSceneCnt().list.empty());
    EXPECT_EQ(group.GetOGLayersInfo().size(), 1u);
    EXPECT_EQ(group.GetOutputPortCnt(), 2);  // the port list is left as it is
    EXPECT_EQ(group.initCount(), 1u);
}

TEST(OutputGroup, NameCanvasAndTiming)
{
    COutputGroup group;
    // All 64 bytes are used and there is no terminating null, so storing the name must not depend
    // on finding one.
    tagSOGName full;
    std::memset(full.name, 'x', sizeof(full.name));
    EXPECT_EQ(group.SetOGName(full), 1);
    EXPECT_EQ(std::memcmp(group.GetOGName().name, full.name, 64), 0);
    EXPECT_EQ(group.SetOGName(full), 0);

    tagSOGName garbage = nameOf("AB");
    // The bytes are A, B, 0, Z. Storing stops at the first zero and clears what follows, so the Z
    // does not reach the group.
    garbage.name[3] = 'Z';
    EXPECT_EQ(group.SetOGName(garbage), 1);
    EXPECT_EQ(std::memcmp(group.GetOGName().name, nameOf("AB").name, 64), 0);
    EXPECT_EQ(group.SetOGName(garbage), 1);  // the 64 bytes differ from the stored ones

    tagUOGCanvasCalculation calc;
    calc.bits.autoCalculation = 1;
    EXPECT_EQ(group.SetOGCanvasCalculationMethod(calc), 1);
    EXPECT_EQ(group.SetOGCanvasCalculationMethod(calc), 0);
    EXPECT_EQ(+group.GetOGCanvas().calculation.value, 1);
    tagSOGBoxDistribution box{2, 3, 128, 256};
    EXPECT_EQ(group.SetOGBoxDistribution(box), 1);
    EXPECT_EQ(group.SetOGBoxDistribution(box), 0);
    EXPECT_EQ(+group.GetOGCanvas().box.columnCnt, 3);

    tagSOGEDID edid = group.GetOGEDID();
    // Writing back the record just read is no change.
    EXPECT_EQ(group.SetOGEDID(edid), 0);
    // The last byte of the custom EDID, so a comparison or copy that stops short would miss it.
    edid.custom.edid[255] = 0x5A;
    EXPECT_EQ(group.SetOGEDID(edid), 1);
    EXPECT_EQ(+group.GetOGEDID().custom.edid[255], 0x5A);
}

// Port records are created together, by the joint setter or by createOutputPortInfoVector, and can
// then be filled by index. Creating them again discards what was filled in.
TEST(OutputGroup, OutputPorts)
{
    COutputGroup group;
    tagSOGOutputPortJoint joint{6, 1, 3, 2};
    EXPECT_EQ(group.SetOGOutputPortJoint(joint), 1);
    EXPECT_EQ(group.GetOutputPortCnt(), 6);
    EXPECT_EQ(group.GetOGOutputPortJoint() & 0xFF, 6u);
    tagSOGOutputPortPos pos{10, 20, 30, 40};
    // Index 5 is the last of the six records.
    EXPECT_EQ(group.SetOGOutputPortPos(5, pos), 1);
    EXPECT_EQ(group.SetOGOutputPortPos(5, pos), 0);
    EXPECT_EQ(group.SetOGOutputPortName(5, nameOf("left")), 1);
    tagSOGOutputPortBackUp backup{1, 2};
    EXPECT_EQ(group.SetOGOutputPortBackUp(5, backup), 1);
    tagSVideoPortIdx video{7, 131, 0, 130, 3};
    EXPECT_EQ(group.SetOGOutputPortVideoIdx(5, video), 1);
    tagSVideoPortIdx readVideo;
    ASSERT_EQ(group.GetOutputPortIdx(5, readVideo), 1);
    EXPECT_EQ(+readVideo.videoIdx, 3);

    // The same joint answers 0 but still replaces the records with zeroed ones.
    EXPECT_EQ(group.SetOGOutputPortJoint(joint), 0);
    // Starts out non-zero, so the zero width below must come from the getter and not from the
    // variable itself.
    tagSOGOutputPortPos readPos{1, 1, 1, 1};
    ASSERT_EQ(group.GetOGOutputPortPos(5, readPos), 1);
    EXPECT_EQ(+readPos.width, 0u);
    tagSOGOutputPortName readName;
    ASSERT_EQ(group.GetOutputPortName(5, readName), 1);
    EXPECT_EQ(+readName.name[0], 0);
    // With six records, index 6 is the first one past the end.
    EXPECT_EQ(group.SetOGOutputPortPos(6, pos), 0);

    // Only the first eight of ten records are reachable.
    EXPECT_EQ(group.createOutputPortInfoVector(10), 1);
    EXPECT_EQ(group.GetOutputPortCnt(), 10);
    // Answers 1 although the same position was set at index 5 before, because this record is new
    // and zeroed.
    EXPECT_EQ(group.SetOGOutputPortPos(7, pos), 1);
    EXPECT_EQ(group.SetOGOutputPortPos(8, pos), 0);
    EXPECT_EQ(group.SetOGOutputPortPos(9, pos), 0);
    EXPECT_EQ(group.CheckOutPortIdxValidity(7), 1);
    EXPECT_EQ(group.CheckOutPortIdxValidity(8), 0);
    // Answers 1 when there were records to remove and 0 when the list is already empty.
    EXPECT_EQ(group.ClearOutputPortInfoVector(), 1);
    EXPECT_EQ(group.ClearOutputPortInfoVector(), 0);
}

// After an assignment, both groups must own separate port records. Sharing them would let a change
// to one group show up in the other.
TEST(OutputGroup, AssignmentCopiesPortsAsNewRecords)
{
    COutputGroup original;
    original.createOutputPortInfoVector(2);
    tagSOGOutputPortPos pos{1, 2, 3, 4};
    original.SetOGOutputPortPos(1, pos);
    original.SetOGLayerVideo(1, source(5));
    original.SetOGBright(77);

    COutputGroup copy;
    copy = original;
    EXPECT_EQ(copy.GetOutputPortCnt(), 2);
    // Slot 0 belongs to the layer that a new group starts with, slot 5 to the one added above.
    EXPECT_EQ(layerSlots(copy), (std::vector<uint16_t>{0, 5}));
    // The mask keeps the low half, as the high half carries the maximum brightness.
    EXPECT_EQ(copy.GetOGBright() & 0xFFFF, 77u);
    tagSOGOutputPortPos changed{9, 9, 9, 9};
    EXPECT_EQ(copy.SetOGOutputPortPos(1, changed), 1);
    tagSOGOutputPortPos still;
    ASSERT_EQ(original.GetOGOutputPortPos(1, still), 1);
    // The copy's port 1 now holds 9, while the original still holds its own 1.
    EXPECT_EQ(+still.x, 1u);
    // Self-assignment must keep the ports. Clearing the target before copying from the source
    // would leave the list empty, because both are the same group.
    copy = copy;
    EXPECT_EQ(copy.GetOutputPortCnt(), 2);
}

TEST(OutputGroup, PortListFromTheFirstOutputBoard)
{
    COutputGroup group;
    // No output board has been applied in this test yet, so the list stays empty.
    group.OutputGroupOutputInfoInit();
    EXPECT_EQ(group.GetOutputPortCnt(), 0);

    chassis();
    RecordBuilder net(100, 7, 131);
    // The 4 matches the number of ports expected below.
    net.u8(32, 4);
    apply(net);
    group.OutputGroupOutputInfoInit();
    ASSERT_EQ(group.GetOutputPortCnt(), 4);
    // Four areas of 1920 by 1080 in two columns: port i starts at x = (i % 2) * 1920 and y = (i /
    // 2) * 1080, so port 3 starts at 1920, 1080.
    const uint32_t areas[4][2] = {{0, 0}, {1920, 0}, {0, 1080}, {1920, 1080}};
    for (uint8_t i = 0; i < 4; ++i) {
        tagSOGOutputPortPos pos;
        tagSVideoPortIdx port;
        ASSERT_EQ(group.GetOGOutputPortPos(i, pos), 1);
        ASSERT_EQ(group.GetOutputPortIdx(i, port), 1);
        EXPECT_EQ(+pos.x, areas[i][0]);
        EXPECT_EQ(+pos.y, areas[i][1]);
        EXPECT_EQ(+pos.width, 1920u);
        EXPECT_EQ(+pos.height, 1080u);
        EXPECT_EQ(+port.slot, 7);
        EXPECT_EQ(+port.boardType, 131);
        EXPECT_EQ(+port.videoType, 130);
        EXPECT_EQ(+port.videoIdx, i);
    }
}

// Layers form a list without gaps: an index equal to the current size appends, a larger one is
// refused. The steps share one group, so each expected size or order follows from the calls before
// it.
TEST(OutputGroup, LayerCreationAndDeletion)
{
    COutputGroup group;
    // The group starts with one layer, so index 1 is the next free position.
    EXPECT_EQ(group.SetOGLayerVideo(1, source(5)), 1);
    tagSOGLayerInfoData layer;
    ASSERT_EQ(group.GetOGLayerInfo(1, layer), 1);
    // An appended layer starts zeroed, unlike the first layer of a new group with its flag 8 and
    // 1920 by 1080 window.
    EXPECT_EQ(+layer.info.flag, 0);
    EXPECT_EQ(+layer.info.width, 0u);
    // With two layers, indexes 3 and 4 would both leave a gap.
    EXPECT_EQ(group.SetOGLayerVideo(3, source(6)), 0);
    EXPECT_EQ(group.SetOGLayerVideo(4, source(6)), 0);
    EXPECT_EQ(group.GetOGLayersInfo().size(), 2u);
    EXPECT_EQ(group.CheckLayerIdxValidity(1), 1);
    EXPECT_EQ(group.CheckLayerIdxValidity(2), 0);

    // An all-zero source on a new layer answers 0, yet the layer stays.
    EXPECT_EQ(group.SetOGLayerVideo(2, tagSOGLayerVideo{}), 0);
    EXPECT_EQ(group.GetOGLayersInfo().size(), 3u);
    tagSOGLayerInfo window{};
    window.width = 100;
    EXPECT_EQ(group.SetOGLayerInfo(2, window), 1);
    EXPECT_EQ(group.SetOGLayerInfo(2, window), 0);
    tagSOGLayerInfoRestore restore{1, 2, 3, 4};
    EXPECT_EQ(group.SetOGLayerInfoReStore(2, restore), 1);
    EXPECT_EQ(group.SetOGLayerInfoReStore(2, restore), 0);
    EXPECT_EQ(group.createNewLayerInfoToLayerVector(3), 1);
    // There are four layers now, so index 4 would close up without a gap and is still refused:
    // four layers is the limit.
    EXPECT_EQ(group.createNewLayerInfoToLayerVector(4), 0);
    EXPECT_EQ(group.createNewLayerInfoToLayerVector(3), 1);  // exists
    EXPECT_EQ(group.GetOGLayersInfo().size(), 4u);

    EXPECT_EQ(group.DeleteOGLayer(4), 0);
    EXPECT_EQ(group.DeleteOGLayer(0), 1);
    // The slots were 0, 5, 0, 0. Deleting the first moves the others down by one, so indexes held
    // from before no longer fit.
    EXPECT_EQ(layerSlots(group), (std::vector<uint16_t>{5, 0, 0}));
    EXPECT_EQ(group.DeleteOGLayer(255), 1);
    EXPECT_TRUE(group.GetOGLayersInfo().empty());
    // 255 deletes all layers and answers 1 even on an empty list, whereas ClearLayerInfoVector
    // answers 0 there.
    EXPECT_EQ(group.DeleteOGLayer(255), 1);
    EXPECT_EQ(group.ClearLayerInfoVector(), 0);

    group.SetOGLayerVideo(0, source(1));
    group.SetOGLayerVideo(1, source(2));
    EXPECT_EQ(group.DeleteOGLayer(2), 0);
    EXPECT_EQ(group.ClearLayerInfoVector(), 1);
    // The list was emptied one call earlier, yet this answers 1.
    EXPECT_EQ(group.DeleteAllLayer(), 1);

    tagSOGLayerInfoData whole;
    whole.video = source(9);
    whole.info.flag = 8;
    EXPECT_EQ(group.createNewLayerInfoToLayerVector(whole, 1), 0);  // would leave a gap
    EXPECT_EQ(group.createNewLayerInfoToLayerVector(whole, 0), 1);
    // The list has one layer, so index 1 appends a second with the same data.
    group.SetOGLayerInfoData(1, whole);
    EXPECT_EQ(layerSlots(group), (std::vector<uint16_t>{9, 9}));
    // Index 3 would leave a gap and is ignored. The unchanged size is the only sign of it here.
    group.SetOGLayerInfoData(3, whole);
    EXPECT_EQ(group.GetOGLayersInfo().size(), 2u);
}

TEST(OutputGroup, MoveTable)
{
    // One move: the layer index, the operation, the expected answer, and the slots expected
    // afterwards.
    struct Case {
        uint8_t index;
        uint8_t op;
        int result;
        std::vector<uint16_t> order;
    };
    const uint16_t a = 1, b = 2, c = 3;
    // From a, b, c: operation 1 swaps with the next layer, 2 with the previous, and 3 moves to the
    // end. Operation 4 takes c from index 2 to index 1, still behind a. A move that changes
    // nothing, such as 3 on the last layer, still answers 1. Unknown operations 0 and 7, and index
    // 3 past the end, answer 0 and keep the order.
    const std::vector<Case> cases = {
        {1, 1, 1, {a, c, b}}, {1, 2, 1, {b, a, c}}, {1, 3, 1, {a, c, b}}, {2, 3, 1, {a, b, c}},
        {0, 4, 1, {a, b, c}}, {2, 4, 1, {a, c, b}}, {1, 7, 0, {a, b, c}}, {1, 0, 0, {a, b, c}},
        {3, 1, 0, {a, b, c}},
    };
    for (const Case& m : cases) {
        COutputGroup group;
        // Removes the initial layer, so that indexes 0 to 2 hold slots 1 to 3.
        group.DeleteAllLayer();
        for (uint8_t i = 0; i < 3; ++i) {
            group.SetOGLayerVideo(i, source(static_cast<uint16_t>(i + 1)));
        }
        // The casts make the message show numbers, since a uint8_t would be printed as a
        // character.
        EXPECT_EQ(group.MoveOGLayer(m.index, m.op), m.result) << int(m.index) << "," << int(m.op);
        EXPECT_EQ(layerSlots(group), m.order) << int(m.index) << "," << int(m.op);
    }
    COutputGroup empty;
    empty.DeleteAllLayer();
    EXPECT_EQ(empty.MoveOGLayer(0, 1), 0);
}

TEST(OutputGroup, FindLayerComparesTheWholeSource)
{
    COutputGroup group;
    group.SetOGLayerVideo(0, source(3, 17, 2));
    EXPECT_EQ(group.FindLayer(source(3, 17, 2)), 1);
    EXPECT_EQ(group.FindLayer(source(3, 17, 1)), 0);
    tagSOGLayerVideo port = source(3, 17, 2);
    // Slot, board type and clip match, so the differing videoIdx alone decides the answer.
    port.videoIdx = 1;
    EXPECT_EQ(group.FindLayer(port), 0);
}

TEST(OutputGroup, LayersFollowTheInputBoards)
{
    chassis();
    // Two input boards are present, and the group's first layer is expected to use the one in slot
    // 3.
    for (uint16_t slot : {3, 5}) {
        RecordBuilder input(200, slot, 17);
        input.u8(32, 1).port(0, 32, 0);
        apply(input);
    }
    COutputGroup group;
    group.OutputGroupLayerInfoInit();
    tagSOGLayerInfoData first;
    ASSERT_EQ(group.GetOGLayersInfo().size(), 1u);
    ASSERT_EQ(group.GetOGLayerInfo(0, first), 1);
    EXPECT_EQ(+first.video.slot, 3);
    EXPECT_EQ(+first.video.boardType, 17);
    EXPECT_EQ(+first.video.videoType, 32);
    EXPECT_EQ(+first.info.flag, 8);
    EXPECT_EQ(+first.info.width, 1920u);
    EXPECT_EQ(+first.restore.height, 1080u);

    group.DeleteAllLayer();
    for (uint8_t i = 0; i < 3; ++i) {
        // The slots become 3, 5, 3, so the layers to be dropped later stand on both sides of the
        // one that stays.
        group.SetOGLayerVideo(i, source(i == 1 ? 5 : 3));
    }
    EXPECT_EQ(group.JudgeOutputGroupLayerInfoValidity(), 0);
    // Reports the board in slot 3 as gone. Layers 0 and 2 then refer to a missing source, and the
    // check answers 50 instead of 0.
    RecordBuilder out(200, 3, 17, false);
    apply(out);
    EXPECT_EQ(group.JudgeOutputGroupLayerInfoValidity(), 50);
    group.ModifyOutputGroupLayerInfoHotplug();
    // Both layers on slot 3 must go, including the last one, whose index shifts when the first is
    // removed.
    EXPECT_EQ(layerSlots(group), (std::vector<uint16_t>{5}));
    EXPECT_EQ(group.JudgeOutputGroupLayerInfoValidity(), 0);
}

}  // namespace

}  // namespace output_group_test
