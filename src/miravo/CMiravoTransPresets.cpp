// Presets of the output group in use: create, rename and remove its preset
// scenes, and push a loaded preset's parameter families to the FPGA.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/TransParamPush.h"
#include "miravo/CMiravoTransShared.h"

namespace {
using transshared::groupInUse;

// Preset scenes are kept for the first two output groups only.
constexpr uint8_t kPresetGroups = 2;

// The group in use when it is one of the groups that keep preset scenes.
std::shared_ptr<COutputGroup> presetGroup()
{
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.m_curOutputGroupIdx < kPresetGroups ? groupInUse() : nullptr;
}

// Longer than 64 bytes: the first 63 and a zero; 64 bytes fill the field unterminated.
SPresetSceneName sceneName(const std::string& text)
{
    SPresetSceneName name;
    std::string cut = text;
    if (cut.size() > sizeof(name.name)) {
        cut.resize(sizeof(name.name) - 1);
    }
    std::memcpy(name.name, cut.data(), std::min(cut.size(), sizeof(name.name)));
    return name;
}

}  // namespace

bool CMiravoTrans::CancelPreset(int index)
{
    const auto group = groupInUse();
    if (group == nullptr) {
        return false;
    }
    const auto id = static_cast<uint16_t>(index);
    group->SetPresetSceneCnt(id, 1);
    // The scene of the id that leaves the list (0xFFFF: all of them).
    group->deletePresetSceneInfo(id);
    return true;
}

bool CMiravoTrans::SetPresetName(int index, const std::string& name)
{
    spdlog::info("index{},name{},", index, name);
    CDeviceSimulator::getInstance();
    spdlog::info("groupIdx{}", CDeviceSimulator::m_helper.m_curOutputGroupIdx);
    const auto group = presetGroup();
    if (group == nullptr) {
        return false;
    }
    const auto id = static_cast<uint16_t>(index);
    group->SetPresetSceneCnt(id, 0);
    const SPresetSceneName stored = sceneName(name);
    group->getPresetSceneInfo(id, 1);
    group->ModifyPresetSceneName(id, stored);
    // Only the named scene takes a snapshot; the others keep theirs.
    group->SavePresetScene(id);
    return true;
}

bool CMiravoTrans::SetPresetConfig(int index, const std::string& text, bool, bool, bool, bool)
{
    spdlog::info("index{},strText{},", index, text);
    CDeviceSimulator::getInstance();
    spdlog::info(" groupIdx{}", CDeviceSimulator::m_helper.m_curOutputGroupIdx);
    const auto group = presetGroup();
    if (group == nullptr) {
        return false;
    }
    const auto id = static_cast<uint16_t>(index);
    group->InsertPresetScene(id);
    group->getPresetSceneInfo(id, 1);
    group->ModifyPresetSceneName(id, sceneName(text));
    return true;
}

bool CMiravoTrans::LoadPreset(int index)
{
    SetParamInfoToProcessor();
    const SPresetConfig preset = m_pDeviceBase->GetPresetConfig(index);
    spdlog::info("LoadPreset index={}, bolor={}, pos={}, video={}, dynamic={}", index, preset.bColorMask,
                 preset.bPositionMask, preset.bVideoMask, preset.bDynamicColorMask);
    const uint64_t mask = CArmToFpgaFrame::getParamFlagToFpgaWhenLoadPresetScene(
        preset.bColorMask ? 1 : 0, preset.bPositionMask ? 1 : 0, preset.bVideoMask ? 1 : 0,
        preset.bDynamicColorMask ? 1 : 0);
    pushParamGroups(mask);
    if (!(m_pDeviceBase->GetCurrentProjectID() == GetNULL_UUID())) {
        m_pDeviceBase->SetProjectModify(true);
    }
    return true;
}
