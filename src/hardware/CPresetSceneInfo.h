#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hardware/CVideoSource.h"
#include "hardware/HardwareRecords.h"
#include "hardware/RcvCardRecords.h"

class COutputGroup;

#pragma pack(push, 1)
struct SPresetSceneName {
    uint8_t name[64] = {};
};

// Colour and brightness of one input port as a scene keeps it.
struct SInputBoardPortColorAndBrightData {
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t reserved = 0;
    uint8_t portType = 0;
    uint8_t portIdx = 0;
    tagSVibVideoBright bright;
    tagSVibVideoColorAdjust colorAdjust;
    tagSVibVideoColorTemp colorTemp;
};

// The group settings a scene keeps besides its layers.
struct tagSPresetSceneOGParam {
    uint16_t bright;
    uint16_t maxBright;
    tagSOGColorTemperature colorTemperature;
    tagSOGColorAdjust colorAdjust;
    tagSSplitLineInfo splitLine;
    tagSOGPreciseColorManagement preciseColorManagement;
};
#pragma pack(pop)
static_assert(sizeof(SPresetSceneName) == 64, "SPresetSceneName is 64 bytes");
static_assert(sizeof(SInputBoardPortColorAndBrightData) == 29, "SInputBoardPortColorAndBrightData is 29 bytes");
static_assert(offsetof(SInputBoardPortColorAndBrightData, colorTemp) == 20, "port colour temperature at 20");
static_assert(sizeof(tagSPresetSceneOGParam) == 327, "tagSPresetSceneOGParam is 327 bytes");

// All zero, except the precise colour management, which is enabled.
tagSPresetSceneOGParam emptyPresetSceneOGParam();

// The output-group part of a scene, as exchanged with callers.
struct tagSPresetSceneOGInfo {
    std::vector<tagSOGLayerInfoData> layers;
    tagSPresetSceneOGParam param = emptyPresetSceneOGParam();
};

using PresetSceneVibMap = std::map<tagSBoardKey, std::vector<SInputBoardPortColorAndBrightData>>;

// One saved state of an output group: its layers and split lines, its
// brightness and colour and the colour and brightness of every input port.
// The scene has no lock; its group calls it under the group's preset lock.
class CPresetSceneInfo {
public:
    CPresetSceneInfo();
    CPresetSceneInfo(const CPresetSceneInfo& other) = default;
    CPresetSceneInfo& operator=(const CPresetSceneInfo& other) = default;
    ~CPresetSceneInfo();

    // 1 when the flag changed.
    int SetPresetLoadColorAndBrightParam(uint8_t flag);
    void GetPresetLoadColorAndBrightParam(uint8_t& flag) const;
    // 0 when all 64 bytes equal the stored name; else stores the text up to its first zero byte, 1.
    int ModifyPresetSceneName(const SPresetSceneName& name);
    void GetPresetSceneName(SPresetSceneName& name) const;

    // Snapshot of the group and of every present input board's ports.
    void SavePresetScene(COutputGroup& group);
    // Layers and split lines back into the group; with the flag set also its
    // brightness and colour and the input ports' colour and brightness.
    void LoadPresetScene(COutputGroup& group) const;
    // 1 when the scene can still be shown after a hot plug, else 0; changes nothing.
    int ModifyPresetSceneHotplug(COutputGroup& group) const;

    // n zeroed layers unless the scene already holds n.
    void CreateLayerInPresetScene(uint8_t n);
    void ClearLayerInfoInPresetScene();
    // n zeroed records for the key unless it has an entry.
    void CreateInputBoardColorAndBrightMap(const tagSBoardKey& key, uint8_t n);
    void ClearInputBoardColorAndBrightMap();

    void SavePresetSceneOGInfo(const tagSPresetSceneOGInfo& info);
    void GetPresetSceneOGInfo(tagSPresetSceneOGInfo& info) const;
    void SavePresetSceneVibInfo(const PresetSceneVibMap& vib);
    // Appends the scene's records to the given map's lists.
    void GetPresetSceneVibInfo(PresetSceneVibMap& vib) const;

private:
    std::string nameText() const;

    uint8_t m_loadColorAndBright = 0;
    SPresetSceneName m_name;
    std::vector<tagSOGLayerInfoData> m_layers;
    tagSPresetSceneOGParam m_param;
    PresetSceneVibMap m_vib;
};
