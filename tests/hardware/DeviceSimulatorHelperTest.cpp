#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/LogCapture.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"
#include "core/SimulatorModel.h"

namespace device_simulator_helper_test {

namespace {

using testmodel::model;
CDeviceSimulatorHelper& helper() { return CDeviceSimulator::m_helper; }

void apply(RecordBuilder& record)
{
    tagSBoardInfo info = record.view();
    tagSBoardHotPlug plug;
    model()->updateSubBoardSimulator(&info, plug);
}

void chassis(uint16_t outputBoards = 2)
{
    RecordBuilder back(622, 241, 241);
    back.u16(32, 6).u16(34, 1).u16(36, 6).u16(38, outputBoards).u16(40, 7).u16(42, 8).u16(44, 4);
    apply(back);
}

void outputBoard(uint16_t slot, uint8_t type, uint8_t count, uint8_t perFibre = 10)
{
    RecordBuilder record(100, slot, type);
    record.u8(32, count).u8(33, perFibre);
    apply(record);
}

void inputBoard(uint16_t slot, uint8_t type)
{
    RecordBuilder record(200, slot, type);
    record.u8(32, 1).port(0, 17, 0);
    apply(record);
}

TEST(DeviceSimulatorHelper, FreshHelper)
{
    EXPECT_EQ(helper().m_outputGroups.size(), 1u);
    EXPECT_NE(helper().currentOutputGroup(), nullptr);
    EXPECT_FALSE(helper().GetDeviceParamReady());
    EXPECT_EQ(helper().getOutputPortCntInfo(), (std::array<uint32_t, 8>{}));
    helper().SetDeviceParamReady(2);
    EXPECT_TRUE(helper().GetDeviceParamReady());
    helper().SetDeviceParamReady(0);
    EXPECT_FALSE(helper().GetDeviceParamReady());

    helper().CreateOutputGroup();
    EXPECT_EQ(helper().m_outputGroups.size(), 2u);
    tagSOGLayerInfoData layer;
    EXPECT_TRUE(helper().GetLayerInfoToFpga(1, 0, layer));
    EXPECT_FALSE(helper().GetLayerInfoToFpga(2, 0, layer));
    EXPECT_FALSE(helper().GetLayerInfoToFpga(0, 1, layer));
    EXPECT_EQ(helper().GetLayerInfosToFpga(1).size(), 1u);
    EXPECT_TRUE(helper().GetLayerInfosToFpga(2).empty());
    auto groups = helper().m_outputGroups;
    helper().ClearOutputGroupVector();
    EXPECT_TRUE(helper().m_outputGroups.empty());
    EXPECT_EQ(helper().currentOutputGroup(), nullptr);
    helper().m_outputGroups = groups;
}

TEST(DeviceSimulatorHelper, PortCountsOfNetportBoards)
{
    chassis();
    outputBoard(7, 131, 10);
    outputBoard(8, 131, 10);
    EXPECT_EQ(helper().getNetportCntOfNetportBoard(), 10);
    EXPECT_EQ(helper().getFiberCntOfFiberBoard(), 0);
    EXPECT_EQ(helper().getOutputPortCntInfo(), (std::array<uint32_t, 8>{20, 20, 20, 0, 0, 10, 10, 20}));
    model()->getMainBoardSimulator(1)->SetOutputType(1);
    EXPECT_EQ(+helper().getOutputPortCntInfo()[7], 8u);
}

TEST(DeviceSimulatorHelper, PortCountsOfFibreBoards)
{
    chassis();
    outputBoard(7, 128, 4, 10);
    outputBoard(8, 131, 6);
    EXPECT_EQ(helper().getFiberCntOfFiberBoard(), 4);
    EXPECT_EQ(helper().getNetportCntOfFiberPort(), 10);
    EXPECT_EQ(helper().getNetportCntOfNetportBoard(), 6);
    EXPECT_EQ(helper().getOutputPortCntInfo(), (std::array<uint32_t, 8>{80, 80, 80, 0, 8, 40, 40, 80}));
    EXPECT_EQ(helper().getOutputBoardTypes(), (std::vector<uint8_t>{128, 131}));
}

TEST(DeviceSimulatorHelper, BoardListsAndExpectedCounts)
{
    {
        LogCapture capture;
        EXPECT_EQ(helper().getAssertBoardCnt(static_cast<tagEBoardSET>(7)), 0u);
        EXPECT_EQ(capture.count("Assert Board Count: 0"), 1u);
    }
    EXPECT_EQ(helper().getAssertBoardCnt(EBoardSet_VideoInputBoard), 6u);
    EXPECT_EQ(helper().getAssertBoardCnt(EBoardSet_VideoOutputBoard), 2u);
    EXPECT_EQ(helper().getAssertBoardCnt(EBoardSet_MainBoard), 1u);

    chassis();
    inputBoard(1, 17);
    inputBoard(2, 96);
    inputBoard(3, 17);
    EXPECT_EQ(helper().getInputBoardTypes(), (std::vector<uint8_t>{17, 96}));
    EXPECT_EQ(helper().getBoards(EBoardSet_VideoInputBoard).size(), 3u);
    EXPECT_EQ(helper().getBoard(2, 96), model()->getSubBoardSimulator(2, 96, 1));
    EXPECT_EQ(helper().getBoards().size(), model()->getSubBoardSimulators(0).size());

    for (uint16_t slot : {7, 8, 9}) {
        outputBoard(slot, slot == 8 ? 128 : 131, 2);
    }
    LogCapture capture;
    EXPECT_EQ(helper().getBoards(EBoardSet_VideoOutputBoard).size(), 3u);
    EXPECT_EQ(capture.count("实际板卡数量与预设板卡数量不符3"), 1u);
    const auto firsts = helper().getOutputBoardTypesSimulators();
    ASSERT_EQ(firsts.size(), 2u);
    EXPECT_EQ(firsts[0]->GetSlot(), 7);
    EXPECT_EQ(firsts[1]->GetSlot(), 8);
}

TEST(DeviceSimulatorHelper, ChassisPositions)
{
    // Without a back board each range is the single slot 0.
    EXPECT_EQ(helper().GetBoardsIncludeInValid().size(), 5u);

    chassis();
    inputBoard(3, 17);
    outputBoard(8, 131, 2);
    RecordBuilder gone(200, 3, 17, false);
    apply(gone);
    const auto positions = helper().GetBoardsIncludeInValid();
    ASSERT_EQ(positions.size(), 11u);
    EXPECT_EQ(positions[0], (tagSEachBoardTypeAndIdx{EBoardSet_MainBoard, 1, 240, 240, 0}));
    EXPECT_EQ(positions[1], (tagSEachBoardTypeAndIdx{EBoardSet_FrontBoard, 0, 248, 248, 0}));
    EXPECT_EQ(positions[2], (tagSEachBoardTypeAndIdx{EBoardSet_BackBoard, 1, 241, 241, 0}));
    EXPECT_EQ(positions[3], (tagSEachBoardTypeAndIdx{EBoardSet_VideoInputBoard, 0, 1, 0, 0}));
    EXPECT_EQ(positions[5], (tagSEachBoardTypeAndIdx{EBoardSet_VideoInputBoard, 0, 3, 17, 0}));  // taken out
    EXPECT_EQ(positions[8], (tagSEachBoardTypeAndIdx{EBoardSet_VideoInputBoard, 0, 6, 0, 0}));
    EXPECT_EQ(positions[9], (tagSEachBoardTypeAndIdx{EBoardSet_VideoOutputBoard, 0, 7, 0, 0}));
    EXPECT_EQ(positions[10], (tagSEachBoardTypeAndIdx{EBoardSet_VideoOutputBoard, 1, 8, 131, 0}));
}

TEST(DeviceSimulatorHelper, NetportGroupBrightness)
{
    chassis();
    outputBoard(7, 131, 8);
    CBasicData* basic = helper().getBasicData();
    tagSNetportGroupBright bright{0, 5000};
    ASSERT_EQ(basic->SetNetportGroupBright(1, reinterpret_cast<const uint8_t*>(&bright)), 1);
    tagSNetportGroupText content;
    content.text[0] = 0x05;
    ASSERT_EQ(basic->SetNetportGroupContent(1, reinterpret_cast<const uint8_t*>(&content)), 1);
    const uint16_t before = model()->getOutputPortSimulator(1, 1)->GetBright();

    helper().CalcOutputNetportBright();  // groups not enabled
    EXPECT_EQ(model()->getOutputPortSimulator(0, 1)->GetBright(), before);

    ASSERT_EQ(basic->EnableNetportGroup(1), 1);
    helper().CalcOutputNetportBright();
    EXPECT_EQ(model()->getOutputPortSimulator(0, 1)->GetBright(), 5000);
    EXPECT_EQ(model()->getOutputPortSimulator(2, 1)->GetBright(), 5000);
    EXPECT_EQ(model()->getOutputPortSimulator(1, 1)->GetBright(), before);

    // A later group wins; ports that do not exist are skipped.
    tagSNetportGroupBright later[2] = {{1, 7000}, {16, 1}};
    EXPECT_EQ(basic->SetNetportGroupBright(2, reinterpret_cast<const uint8_t*>(later)), 1);
    tagSNetportGroupText laterContent;
    laterContent.group = 1;
    laterContent.text[0] = 0x04;
    laterContent.text[31] = 0x80;
    basic->SetNetportGroupContent(1, reinterpret_cast<const uint8_t*>(&laterContent));
    helper().CalcOutputNetportBright();
    EXPECT_EQ(model()->getOutputPortSimulator(0, 1)->GetBright(), 5000);
    EXPECT_EQ(model()->getOutputPortSimulator(2, 1)->GetBright(), 7000);
}

TEST(DeviceSimulatorHelper, ClipOfALayer)
{
    chassis();
    inputBoard(3, 17);
    auto group = helper().currentOutputGroup();
    ASSERT_NE(group, nullptr);
    tagSOGLayerVideo video;
    video.slot = 3;
    video.boardType = 17;
    tagSVibVideoMultiClip clip;
    EXPECT_EQ(helper().GetLayerVibVideoClipInfoToFpga(0, 1, clip), 0);  // no such layer

    CVideoSource* source = model()->getInputPortSimulator(3, 17, 0, 1)->getVideoSource();
    ASSERT_NE(source, nullptr);
    tagSVibVideoMultiClip added;
    added.width = 640;
    ASSERT_EQ(source->AddVibVideoMultiClip(added), 1);
    video.clipId = source->GetVideoMultiClips().clips.back().clipId;
    group->SetOGLayerVideo(0, video);
    ASSERT_EQ(helper().GetLayerVibVideoClipInfoToFpga(0, 0, clip), 1);
    EXPECT_EQ(+clip.width, 640);

    video.videoIdx = 3;  // no such port
    group->SetOGLayerVideo(0, video);
    EXPECT_EQ(helper().GetLayerVibVideoClipInfoToFpga(0, 0, clip), 0);
}

tagSOGLayerInfoData layerAt(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint16_t slot = 0)
{
    tagSOGLayerInfoData layer;
    layer.video.slot = slot;
    layer.info.x = x;
    layer.info.y = y;
    layer.info.width = width;
    layer.info.height = height;
    return layer;
}

TEST(DeviceSimulatorHelper, LayerRecordsAreTheComputed3DOnesWhen3DApplies)
{
    chassis();
    inputBoard(3, 17);
    auto group = helper().currentOutputGroup();
    CBasicData* basic = helper().getBasicData();
    group->SetOG3DLayerInfo({layerAt(0, 0, 10, 10, 33), layerAt(0, 0, 10, 10, 34)});
    auto clips = std::vector<std::unique_ptr<tagSOG3DLayerVibVideoClip>>{};
    clips.push_back(std::make_unique<tagSOG3DLayerVibVideoClip>());
    clips.back()->clip.width = 777;
    group->SetOG3DLayerVibVideoClip(std::move(clips));
    tagSOGLayerVideo video;
    video.slot = 3;
    video.boardType = 17;
    group->SetOGLayerVideo(0, video);

    struct Case {
        uint8_t remapping;
        uint8_t enable;
        bool threeD;
    };
    for (const Case c : {Case{0, 0, false}, Case{1, 0, false}, Case{0, 1, false}, Case{1, 1, true}}) {
        basic->Enable3DFrameRemapping(c.remapping);
        group->Enable3D(c.enable);
        ASSERT_EQ(basic->GetFreqMultInfo().frameRemapping3DEnable, c.remapping);
        tagSOGLayerInfoData layer;
        ASSERT_TRUE(helper().GetLayerInfoToFpga(0, 0, layer)) << int(c.remapping) << int(c.enable);
        EXPECT_EQ(layer.video.slot, c.threeD ? 33 : 3) << int(c.remapping) << int(c.enable);
        EXPECT_EQ(helper().GetLayerInfoToFpga(0, 1, layer), c.threeD);
        EXPECT_EQ(helper().GetLayerInfosToFpga(0).size(), c.threeD ? 2u : 1u);
        tagSVibVideoMultiClip clip;
        const int found = helper().GetLayerVibVideoClipInfoToFpga(0, 0, clip);
        if (c.threeD) {
            EXPECT_EQ(found, 1);
            EXPECT_EQ(+clip.width, 777);
        } else {
            EXPECT_NE(clip.width, 777);  // the plain layer's source port's clip
        }
    }
    tagSVibVideoMultiClip clip;
    EXPECT_EQ(helper().GetLayerVibVideoClipInfoToFpga(0, 1, clip), 0);  // no second 3D clip
    EXPECT_EQ(helper().GetLayerVibVideoClipInfoToFpga(5, 0, clip), 0);
}

TEST(DeviceSimulatorHelper, LogoAndSubtitleOfAGroup)
{
    auto group = helper().currentOutputGroup();
    group->EnableOGLogo(1);
    group->SetOGSubtitleAlignment(2);
    tagSOGLogoInfo logo;
    tagSOGSubtitleInfo subtitle;
    ASSERT_TRUE(helper().GetOGLogoInfo(0, logo));
    EXPECT_EQ(+logo.enable, 1);
    ASSERT_TRUE(helper().GetOGSubtitleInfo(0, subtitle));
    EXPECT_EQ(+subtitle.alignment, 2);
    EXPECT_FALSE(helper().GetOGLogoInfo(1, logo));
    EXPECT_FALSE(helper().GetOGSubtitleInfo(1, subtitle));
}

TEST(DeviceSimulatorHelper, RightEyeOffsetOfAPort)
{
    chassis();
    outputBoard(7, 131, 4);
    auto group = helper().currentOutputGroup();
    auto offsetOf = [](uint8_t tag) {
        tagSOG3DRightEyeOffset offset;
        offset.bytes[0] = tag;
        return offset;
    };
    auto tagOf = [](uint8_t port, uint8_t group = 0) {
        return helper().Get3DRightEyeOffsetByPort(group, port).bytes[0];
    };
    std::shared_ptr<COutputPortSimulator> port = model()->getOutputPortSimulator(1, 1);
    ASSERT_NE(port, nullptr);
    tagSFobOrNobOutputPortArea area;
    area.x = 100;
    area.y = 100;
    area.width = 100;
    area.height = 100;
    port->SetFobOrNobOutputPortArea(area);

    EXPECT_EQ(tagOf(1), 0);  // no offsets yet
    group->SetOG3DRightEyeOffset({offsetOf(11), offsetOf(12), offsetOf(13)});
    group->ClearLayerInfoVector();
    // Touching on the right, touching below, overlapping by one pixel.
    group->SetOGLayerInfoData(0, layerAt(0, 0, 100, 500));
    group->SetOGLayerInfoData(1, layerAt(100, 200, 50, 50));
    group->SetOGLayerInfoData(2, layerAt(199, 199, 10, 10));
    EXPECT_EQ(tagOf(1), 13);
    EXPECT_EQ(tagOf(1, 1), 0);  // no such group
    EXPECT_EQ(tagOf(200), 0);  // no such port

    group->SetOGLayerInfoData(3, layerAt(150, 150, 1, 1));
    group->SetOG3DRightEyeOffset({offsetOf(11), offsetOf(12)});
    EXPECT_EQ(tagOf(1), 0);  // the overlapping layer has no offset entry
    group->DeleteOGLayer(3);

    EXPECT_EQ(group->SetOG3DModeLayer(1), 1);
    EXPECT_EQ(tagOf(1), 11);  // mode layer 1 takes the first entry
    EXPECT_EQ(tagOf(0), 11);  // whatever the port's area
    group->SetOG3DModeLayer(0);

    area.width = 0;
    port->SetFobOrNobOutputPortArea(area);
    group->SetOGLayerInfoData(0, layerAt(0, 0, 4000, 4000));
    EXPECT_EQ(tagOf(1), 0);  // zero-size port area
    area.width = 100;
    port->SetFobOrNobOutputPortArea(area);
    EXPECT_EQ(tagOf(1), 11);

    // A window whose end is past the 32-bit range does not wrap around.
    group->SetOGLayerInfoData(0, layerAt(50, 0, 0xFFFFFFF0u, 4000));
    EXPECT_EQ(tagOf(1), 11);
}

}  // namespace

}  // namespace device_simulator_helper_test
