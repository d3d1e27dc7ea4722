// Preset translations: scene names, the id list and its scenes, and the
// preset load's push.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/Packed.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "device/SignalLayer.h"
#include "frames/fpga/FrameRecorder.h"
#include "miravo/TransWall.h"
#include "miravo/hardware/FpgaCalls.h"

namespace {

using namespace transwall;

// Checks that preset operations keep two stores of the output group in step: the list of preset
// ids and the scenes saved under those ids. ids() reads the first store and scenes() probes the
// second, so a test can compare both after an edit. Naming or configuring a preset creates its
// entry and its scene, and cancelling removes them. The last test follows a load instead, from the
// stored preset through the pushed mask to the frames sent and the project's modified flag.
class PresetTranslations : public TransWall {
protected:
    std::vector<uint16_t> ids() const
    {
        std::vector<uint16_t> out;
        for (const auto& entry : m_group->GetPresetSceneCnt().list) {
            // push_back binds a reference, which a packed field may not allow for lack of
            // alignment, so a plain copy is passed.
            out.push_back(copyOf(entry.id));
        }
        return out;
    }
    // The ids that have a scene, ascending.
    std::vector<uint16_t> scenes() const
    {
        std::vector<uint16_t> out;
        // Probes ids 0 to 127; a scene under a larger id would not show up here.
        for (uint16_t id = 0; id < 128; ++id) {
            SPresetSceneName name;
            if (m_group->GetPresetSceneName(id, name) != 0) {
                out.push_back(id);
            }
        }
        return out;
    }
};

TEST_F(PresetTranslations, NamesAreCutToTheField)
{
    const struct {
        size_t length;
        size_t kept;
        // A name of exactly 64 characters fills the field and leaves no terminating zero, so
        // readers must stop at 64. The name of 70 is cut to 63 plus a zero.
        bool terminated;
    } cases[] = {{70, 63, true}, {64, 64, false}, {5, 5, true}};
    for (const auto& c : cases) {
        const std::string name(c.length, 'n');
        ASSERT_TRUE(trans()->SetPresetName(3, name)) << c.length;
        SPresetSceneName stored;
        ASSERT_EQ(m_group->GetPresetSceneName(3, stored), 1);
        // The search is bounded by the field, and a result equal to its end means no zero was
        // found.
        const auto* end = std::find(stored.name, stored.name + 64, 0);
        EXPECT_EQ(static_cast<size_t>(end - stored.name), c.kept) << c.length;
        EXPECT_EQ(end != stored.name + 64, c.terminated) << c.length;
    }
    // The configured name is cut the same way.
    ASSERT_TRUE(trans()->SetPresetConfig(4, std::string(70, 'c'), true, true, true, true));
    SPresetSceneName stored;
    ASSERT_EQ(m_group->GetPresetSceneName(4, stored), 1);
    EXPECT_EQ(stored.name[62], 'c');
    EXPECT_EQ(stored.name[63], 0);
}

TEST_F(PresetTranslations, OnlyGroupsZeroAndOneKeepPresets)
{
    // Index 2 is a real group, so the refusals below come from its position and not from a missing
    // group.
    CDeviceSimulator::m_helper.m_outputGroups = {m_group, std::make_shared<COutputGroup>(),
                                                 std::make_shared<COutputGroup>()};
    auto& third = *CDeviceSimulator::m_helper.m_outputGroups[2];
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 2;
    EXPECT_FALSE(trans()->SetPresetName(1, "a"));
    EXPECT_FALSE(trans()->SetPresetConfig(1, "a", false, false, false, false));
    // The refused calls must leave neither a list entry nor a scene behind.
    EXPECT_TRUE(third.GetPresetSceneCnt().list.empty());
    SPresetSceneName name;
    EXPECT_EQ(third.GetPresetSceneName(1, name), 0);

    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 1;
    EXPECT_TRUE(trans()->SetPresetName(1, "a"));
    EXPECT_EQ(CDeviceSimulator::m_helper.m_outputGroups[1]->GetPresetSceneCnt().list.size(), 1u);

    // Beyond the three groups: the calls answer false.
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 7;
    EXPECT_FALSE(trans()->SetPresetName(1, "a"));
    EXPECT_FALSE(trans()->CancelPreset(1));
}

TEST_F(PresetTranslations, IdListAndScenes)
{
    // A named preset joins the list at its end, a configured one before the first larger id.
    for (int id : {0, 5}) {
        ASSERT_TRUE(trans()->SetPresetName(id, "p"));
    }
    ASSERT_TRUE(trans()->SetPresetConfig(2, "p", false, false, false, false));
    EXPECT_EQ(ids(), (std::vector<uint16_t>{0, 2, 5}));
    EXPECT_EQ(scenes(), (std::vector<uint16_t>{0, 2, 5}));

    // Cancelling 2 removes id 2 and its own scene.
    ASSERT_TRUE(trans()->CancelPreset(2));
    EXPECT_EQ(ids(), (std::vector<uint16_t>{0, 5}));
    EXPECT_EQ(scenes(), (std::vector<uint16_t>{0, 5}));
    // Cancelling an id that is not listed still answers true and changes nothing.
    ASSERT_TRUE(trans()->CancelPreset(9));
    EXPECT_EQ(scenes(), (std::vector<uint16_t>{0, 5}));
    // 0xFFFF cancels the whole list along with its scenes.
    ASSERT_TRUE(trans()->CancelPreset(0xFFFF));
    EXPECT_TRUE(ids().empty());
    EXPECT_TRUE(scenes().empty());
}

TEST_F(PresetTranslations, NamingSnapshotsOnlyThatScene)
{
    ASSERT_TRUE(trans()->SetPresetName(1, "one"));
    ASSERT_TRUE(trans()->SetPresetName(2, "two"));
    tagSPresetSceneOGInfo before;
    ASSERT_EQ(m_group->GetPresetSceneOGInfo(1, before), 1);
    // Picks a value that differs from the current one, 20 if it is 10 and otherwise 10, so the old
    // and new snapshots cannot match by chance.
    m_group->SetOGBright(m_group->GetOGBright() == 10 ? 20 : 10);
    // Naming an existing preset again takes a new snapshot for it.
    ASSERT_TRUE(trans()->SetPresetName(2, "two again"));
    tagSPresetSceneOGInfo one;
    tagSPresetSceneOGInfo two;
    ASSERT_EQ(m_group->GetPresetSceneOGInfo(1, one), 1);
    ASSERT_EQ(m_group->GetPresetSceneOGInfo(2, two), 1);
    // Copied into locals because the check macros bind references, which packed fields may not
    // allow.
    const uint16_t kept = one.param.bright;
    const uint16_t was = before.param.bright;
    const uint16_t taken = two.param.bright;
    EXPECT_EQ(kept, was) << "preset 1 keeps its snapshot";
    EXPECT_EQ(taken, m_group->GetOGBright());
}

TEST_F(PresetTranslations, LoadPushesTheSwitchedFamilies)
{
    // Just the valid flag and two colour switches are set, so the load is expected to resend
    // colour data and no areas.
    SPresetConfig preset;
    preset.bValid = true;
    preset.bColorMask = true;
    preset.bDynamicColorMask = true;
    ASSERT_TRUE(device()->SetPresetConfig(6, preset));
    auto* input = dynamic_cast<CInputBoardSimulator*>(
        model()->createSubBoardSimulator(3, 0x11, EBoardSet_VideoInputBoard, 1).get());
    ASSERT_NE(input, nullptr);
    input->CreateInputPortSimulator(0x11, 0, 0, 0);
    // A device-model layer on it, which the load writes into the group as layer 0.
    SInputSignal signal;
    signal.mask.slotNum = 3;
    signal.mask.boardType = 0x11;
    signal.mask.eSignalType = 1;
    device()->AddInputSignalInfo(signal);
    SSignalLayer layer;
    layer.id = SUUID("0123ABCD-0000-1111-2222333344440000");
    // The layer carries the signal's own mask, which is how the load finds the input port behind
    // it.
    layer.mask = signal.mask;
    ASSERT_TRUE(device()->AddSignalLayer(layer.id, layer));
    installHardwareHooksRecordingPushes();
    clearPushedMasks();
    // Pins the mask calculation apart from the load: bits 9 to 11, 20, 25, 36, 52, 53 and 55. The
    // load below must push this same value, once.
    EXPECT_EQ(CArmToFpgaFrame::getParamFlagToFpgaWhenLoadPresetScene(1, 0, 0, 1), 0x00B0001002100E00ULL);

    device()->SetCurrentProjectID(GetNULL_UUID());
    // With true the call also resets the flag; the checks after each load pass false, which just
    // reads it.
    device()->IsProjectModify(true);
    FrameRecorder recorder;
    EXPECT_TRUE(trans()->LoadPreset(6));
    EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{0x00B0001002100E00ULL});
    const auto sent = recorder.codes();
    for (uint8_t code : {0x90, 0x91, 0x96, 0x39, 0x5C}) {
        EXPECT_NE(std::find(sent.begin(), sent.end(), code), sent.end()) << int(code);
    }
    EXPECT_EQ(std::find(sent.begin(), sent.end(), 0x21), sent.end()) << "no area frame";
    EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_NetportAreaAndLayout), 0u);
    EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_RcvCardRealTimeColorSpace), 1u);
    EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_RcvCardRealTimeColor), 1u);
    EXPECT_FALSE(device()->IsProjectModify(false)) << "no project: nothing marked";

    const SUUID project("01234567-89AB-CDEF-0123456789ABCD51");
    std::map<SUUID, SProjectBasicInfo> infos;
    device()->GetProjectBasicInfos(infos);
    // Kept so that the project list can be put back at the end.
    const auto before = infos;
    // The project is entered in the list before it is made current.
    infos[project] = SProjectBasicInfo{};
    device()->SetProjectBasicInfos(infos);
    ASSERT_TRUE(device()->SetCurrentProjectID(project));
    device()->IsProjectModify(true);
    EXPECT_TRUE(trans()->LoadPreset(6));
    EXPECT_TRUE(device()->IsProjectModify(false));
    // The fixture has no TearDown of its own, so the test undoes its changes here: project, hooks,
    // layer, signal and input board.
    device()->SetCurrentProjectID(GetNULL_UUID());
    device()->SetProjectBasicInfos(before);
    installHardwareHooks();
    device()->ClearAllSignalLayer();
    device()->RemoveInputSignalInfo(signal.mask);
    while (model()->DeleteSubBoardSimulator(3, 0xFE) != 0) {
    }
}

}  // namespace
