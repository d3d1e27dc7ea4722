#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "core/ReadWriteLock.h"
#include "hardware/CPresetSceneInfo.h"
#include "hardware/CVideoSource.h"
#include "hardware/HardwareRecords.h"

#pragma pack(push, 1)
// Clip of a 3D layer's video, with the source it is cut from.
struct tagSOG3DLayerVibVideoClip {
    tagSVideoPortIdx source;
    tagSVibVideoMultiClip clip;
};
#pragma pack(pop)
static_assert(sizeof(tagSOG3DLayerVibVideoClip) == 48, "tagSOG3DLayerVibVideoClip is 48 bytes");

// The 3D layout computed from a group's request, canvas and layers.
struct tagSOG3DInfoTemp {
    uint8_t modeLayer = 0;
    tagSOG3DBackground background;
    std::vector<tagSOG3DRightEyeOffset> rightEyeOffsets;
    std::vector<tagSOGLayerInfoData> layers;
    std::vector<std::unique_ptr<tagSOG3DLayerVibVideoClip>> clips;
};

// One output group: a canvas filled by at most four layers and cut into the
// areas its output ports send. Setters answer 1 when they stored a change and
// 0 when the value was equal or an index was out of range.
//
// The settings record, the port list and the cyclic-loading record are
// guarded by one reader/writer mutex; the layers and the computed 3D layers,
// mode layer and clips by the layer lock.
class COutputGroup {
public:
    static constexpr uint8_t kMaxLayers = 4;
    static constexpr uint8_t kAllLayers = 255;
    static constexpr uint8_t kReachablePorts = 8;

    explicit COutputGroup(uint8_t unused = 0);
    ~COutputGroup();
    COutputGroup(const COutputGroup&) = delete;
    // Copies the settings, cyclic loading, layers and ports (as new records);
    // not the computed 3D layout.
    COutputGroup& operator=(const COutputGroup& other);

    // Back to the factory defaults; the group index is not used.
    void outputGroupDataInit(const uint8_t& index);
    // Number of factory resets since construction.
    uint32_t initCount() const;

    // Name, canvas and output timing.
    int SetOGName(const tagSOGName& name);
    tagSOGName GetOGName() const;
    int SetOGCanvasSize(const tagSOGCanvasSize& size);
    int SetOGCanvasCalculationMethod(const tagUOGCanvasCalculation& calculation);
    int SetOGBoxDistribution(const tagSOGBoxDistribution& box);
    tagSOGCanvas GetOGCanvas() const;
    int SetOGEDID(const tagSOGEDID& edid);
    tagSOGEDID GetOGEDID() const;

    // Output ports; index i is valid when i < 8 and i < the number of records.
    int SetOGOutputPortJoint(const tagSOGOutputPortJoint& joint);
    uint32_t GetOGOutputPortJoint() const;
    uint8_t GetOutputPortCnt() const;
    int SetOGOutputPortName(uint8_t i, const tagSOGOutputPortName& name);
    int GetOutputPortName(uint8_t i, tagSOGOutputPortName& out) const;
    int SetOGOutputPortVideoIdx(uint8_t i, const tagSVideoPortIdx& port);
    int GetOutputPortIdx(uint8_t i, tagSVideoPortIdx& out) const;
    int SetOGOutputPortPos(uint8_t i, const tagSOGOutputPortPos& pos);
    int GetOGOutputPortPos(uint8_t i, tagSOGOutputPortPos& out) const;
    int SetOGOutputPortBackUp(uint8_t i, const tagSOGOutputPortBackUp& backup);
    int GetOGOutputPortBackUp(uint8_t i, tagSOGOutputPortBackUp& out) const;
    int CheckOutPortIdxValidity(uint8_t i) const;
    int createOutputPortInfoVector(uint8_t n);
    int ClearOutputPortInfoVector();
    // Rebuilds the port list from the first valid output board with ports.
    void OutputGroupOutputInfoInit();

    // ---- Preset scenes ----
    // Lock order: the preset lock first, then the layer lock, then the record
    // lock; none of them is taken again while it is held.
    //
    // Id list (ids 0 to 127, in the order shown to users; see also the
    // accessors of the id list below).
    void SetPresetSceneCnt(const tagSPresetSceneCnt& cnt);
    void DeleteAllPresetSceneCnt();
    uint16_t GetLastPresetSceneID() const;
    // 1 and the flag of the first entry with id; 0 when it is not listed.
    int GetPresetSceneValidFlag(uint16_t id, uint16_t& flag) const;
    // Sorted insert of (id, valid); a listed id stays as it is. Always 1.
    int InsertPresetScene(uint16_t id);
    // Moves id before beforeId, or to the end when beforeId is not listed; 0 when id is not listed.
    int InsertPresetScene(uint16_t id, uint16_t beforeId);
    // A free id, stored as the last id; kNoPresetSceneId when all 128 are listed and valid.
    uint16_t AddLastPresetSceneID();
    static constexpr uint16_t kNoPresetSceneId = 0xFFFF;

    // Cyclic-loading record; only stored here.
    int SwitchPresetSceneMode(uint8_t mode);
    int EnableLoadPresetSceneCyclically(uint8_t enable);
    int SetLoadPresetSceneCyclicallyInterval(uint32_t interval);
    // 0 for more than 128 ids or no ids; copies min(byteLimit, 256) bytes of ids.
    int SelectCyclicallyLoadPresetScene(uint16_t count, const uint16_t* ids, uint16_t byteLimit);
    int SetCyclicallyLoadPresetSceneCurrentIdx(uint16_t idx);

    // Scene map (id ascending), under the preset lock.
    // A copy of the scene; with create set an absent id gets an empty scene stored.
    CPresetSceneInfo getPresetSceneInfo(uint16_t id, int create);
    CPresetSceneInfo getPresetSceneInfoByPresetIdx(uint16_t id) const;
    // Id of the n-th scene; 0xFFFF for n 0xFFFF, 0 past the end.
    uint16_t getPresetSceneIdByPresetIdx(uint16_t n) const;
    // 0xFFFF empties the map.
    void deletePresetSceneInfo(uint16_t id);
    void ClearPresetSceneInfo();
    // The operations on one scene answer 0 when there is no scene with id.
    int SavePresetScene(const uint16_t& id);
    int LoadPresetScene(const uint16_t& id);
    int SetPresetLoadColorAndBrightParam(const uint16_t& id, const uint8_t& flag);
    void GetPresetLoadColorAndBrightParam(const uint16_t& id, uint8_t& flag) const;
    int ModifyPresetSceneName(const uint16_t& id, const SPresetSceneName& name);
    int GetPresetSceneName(const uint16_t& id, SPresetSceneName& name) const;
    int SavePresetSceneOGInfo(const uint16_t& id, const tagSPresetSceneOGInfo& info);
    int SavePresetSceneVibInfo(const uint16_t& id, const PresetSceneVibMap& vib);
    int GetPresetSceneOGInfo(const uint16_t& id, tagSPresetSceneOGInfo& info) const;
    int GetPresetSceneVibInfo(const uint16_t& id, PresetSceneVibMap& vib) const;
    // 1 when scenes are stored and every one passes its own check, else 0.
    int ModifyPresetSceneHotplug();
    // ---- End of preset scenes ----

    // Layers (at most four; 255 names all when deleting).
    int createNewLayerInfoToLayerVector(uint8_t i);
    int createNewLayerInfoToLayerVector(const tagSOGLayerInfoData& layer, const int& i);
    int SetOGLayerVideo(uint8_t i, const tagSOGLayerVideo& video);
    int SetOGLayerInfo(uint8_t i, const tagSOGLayerInfo& info);
    int SetOGLayerInfoReStore(uint8_t i, const tagSOGLayerInfoRestore& restore);
    void SetOGLayerInfoData(uint8_t i, const tagSOGLayerInfoData& layer);
    int GetOGLayerInfo(uint8_t i, tagSOGLayerInfoData& out) const;
    std::vector<tagSOGLayerInfoData> GetOGLayersInfo() const;
    int CheckLayerIdxValidity(uint8_t i) const;
    int DeleteLayerInfoInLayerVector(uint8_t i);
    int DeleteOGLayer(uint8_t i);
    int DeleteAllLayer();
    int ClearLayerInfoVector();
    // Directions 1 to 4; any other answers 0 and changes nothing.
    int MoveOGLayer(uint8_t i, uint8_t op);
    int FindLayer(tagSOGLayerVideo video) const;
    // One layer showing the first port of the first valid input board with ports.
    void OutputGroupLayerInfoInit();
    // Removes the layers whose input board is no longer present.
    void ModifyOutputGroupLayerInfoHotplug();
    // 0 when every layer's board is present, else 50.
    uint16_t JudgeOutputGroupLayerInfoValidity() const;

    // Brightness in the low half, maximum brightness in the high half.
    uint32_t GetOGBright() const;
    int SetOGBright(uint16_t bright);
    int SetOGMaxBright(uint16_t bright);
    uint16_t GetOGBrightNits() const;
    int SetOGBrightNits(uint16_t nits);
    tagSOGColorTemperature GetOGColorTemperature() const;
    void SetOGColorTemperatureInfo(const tagSOGColorTemperature& info);
    tagSOGColorAdjust GetOGColorAdjust() const;
    void SetOGColorAdjustInfo(const tagSOGColorAdjust& info);
    // HDR mode in the low byte, dynamic calibration in the high byte.
    uint16_t GetOGHdr() const;
    int SetOGHDRMode(uint8_t mode);
    int SetOGHDRDynamicCali(uint8_t cali);

    tagSOGRealTimeParam GetOGRealTimeParam() const;
    int EnableScreen(uint8_t enable);
    int FreezeScreen(uint8_t freeze);
    int SetTestMode(uint8_t mode, uint8_t measuringColorSpace);
    int SetTestModeRGB(uint16_t r, uint16_t g, uint16_t b);

    tagSPresetSceneCnt GetPresetSceneCnt() const;
    // op 0 list/validate, 1 remove (0xFFFF empties), 2 mark valid, other mark invalid.
    void SetPresetSceneCnt(uint16_t id, uint8_t op);

    // Copies of the whole settings record and of the cyclic-loading record.
    tagSOGInfo GetOGInfo() const;
    tagSOGLoadPresetSceneCyclically GetLoadPresetSceneCyclically() const;

private:
    // Runs the change on a copy of the record; stores it and answers 1 when it differs.
    template <typename Change>
    int changeInfo(Change change);
    // Runs the change on a copy of port record i; 0 for an invalid index.
    template <typename Change>
    int changePort(uint8_t i, Change change);
    template <typename Read>
    int readPort(uint8_t i, Read read) const;
    bool portIndexValid(uint8_t i) const;
    // Appends a layer at index i when i is the count; true when layer i exists then.
    bool createLayerLocked(uint8_t i, const tagSOGLayerInfoData& layer);
    template <typename Part>
    int setLayerPart(uint8_t i, Part tagSOGLayerInfoData::*part, const Part& value);
    void clear3DInfoTempLocked();

    mutable std::shared_mutex m_lock;
    tagSOGInfo m_info;
    std::vector<std::unique_ptr<tagSOGOutputPortInfo>> m_outputPorts;
    tagSOGLoadPresetSceneCyclically m_cyclic;
    uint32_t m_initCount = 0;

    // ---- Preset scenes ----
    friend class CPresetSceneInfo;
    // The settings a scene keeps, read under the record lock in one go.
    tagSPresetSceneOGParam presetSceneParam() const;
    // Split lines always; brightness (not its maximum) and colour when colour is set.
    void restorePresetSceneParam(const tagSPresetSceneOGParam& param, bool colour);
    // Replaces the layers under the layer lock in one go.
    void restorePresetSceneLayers(const std::vector<tagSOGLayerInfoData>& layers);
    // Runs on the scene with id under the preset lock; 0 when there is none.
    template <typename Use>
    int withPresetScene(uint16_t id, Use use);
    template <typename Use>
    int withPresetScene(uint16_t id, Use use) const;
    template <typename Change>
    int changeCyclic(Change change);

    mutable CReadWriteLock m_presetLock;
    std::map<uint16_t, CPresetSceneInfo> m_presetScenes;
    // ---- End of preset scenes ----

    mutable CReadWriteLock m_layerLock;
    std::vector<tagSOGLayerInfoData> m_layers;
    tagSOG3DInfoTemp m_3DInfoTemp;
};
