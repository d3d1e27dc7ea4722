#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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
    // ---- Hot-plug check of one scene ----
    // The check of the scene with id; 0 when there is no such scene.
    int ModifyPresetSceneHotplug(uint16_t id);
    // ---- end of hot-plug check of one scene ----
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

    // ---- Colour: gains, picture adjustment, precise colour management ----
    uint16_t GetOGMaxBright() const;
    // Bit 0 of the flags takes bit 0 of the argument; 1 when the stored bit
    // differs from the whole argument (so 2 always counts as a change).
    int EnableOGColorTemperature(int enable);
    // The same for bit 1 of the flags.
    int SetOGBetterGray(uint8_t betterGray);
    int SetOGColorTemperature(uint16_t temperature);
    int SetOGR(uint16_t r);
    int SetOGG(uint16_t g);
    int SetOGB(uint16_t b);
    uint16_t GetOGBrightGain() const;
    int SetOGBrightGain(uint16_t gain);
    int SetOGHue(int16_t hue);
    int SetOGSaturation(uint16_t saturation);
    int SetOGBrightCompensation(int16_t compensation);
    int SetOGContrast(uint16_t contrast);
    int SetOGBlackLevel(uint16_t blackLevel);
    tagSOGPreciseColorManagement GetOGpreciseColorManagement() const;
    // Copies the whole record; no result.
    void SetOGPreciseColorManagement(const tagSOGPreciseColorManagement& precise);
    int EnableOGPreciseColorManagement(uint8_t enable);
    int SetOGOutputColorSpace(uint8_t colorSpace);
    int SetOGOutputColorSpaceRcvInfoFrame(uint8_t colorSpace);
    int SetOGCustomOutputColorSpace(const tagSOGCustomOutputColorSpace& colorSpace);
    int SetOGTargetColorSpace(uint8_t colorSpace);
    int SetOGCustomTargetColorSpace(const tagSOGCustomOutputColorSpace& colorSpace);
    int SetOGBeforeCaliScreenLxyMode(uint8_t mode);
    int SetOGBeforeCaliScreenCustomLxy(const tagSOGBeforeCaliScreenCustomLxy& lxy);
    int SetOGAfterCaliScreenLxyMode(uint8_t mode);
    int SetOGAfterCaliScreenColorSpace(uint8_t colorSpace);
    int SetOGAfterCaliScreenColorSpaceBright(uint16_t bright);
    int SetOGAfterCaliScreenCustomLxy(const tagSOGAfterCaliScreenCustomLxy& lxy);
    uint32_t GetOGDynamicColorTemperatureSwitch() const;
    int SetOGDynamicColorTemperatureSwitch(uint8_t on);
    // ---- end of colour ----

    // ---- Screen: test pattern, trimming, subtitle, logo, split lines, 0-delay ----
    uint8_t GetTestMode() const;
    int SetTestModeSpeed(uint8_t speed);
    int SetTestModeStretch(uint8_t stretch);
    int SetTestModeSpacing(uint16_t spacing);
    // The frame: enable, width, height, front and back colour.
    int EnableTrimming(const tagSTrimmingData& trimming);
    // The crosshair: valid flags, position, start and end.
    int SetTrimmingCrosshair(const tagSTrimmingData& trimming);
    // The switch and the parameters; the two bytes after the switch are not stored.
    int SetCameraCorrect(const tagSCameraCorrectData& correct);

    tagSOGSubtitleInfo GetOGSubtitleInfo() const;
    int SetOGSubtitle(const tagSOGSubtitleInfo& subtitle);
    int SetOGSubtitleParam(const tagSOGSubtitleData& param);
    int EnableOGSubtitle(int enable);
    int SetOGSubtitleValid(int valid);
    int SetOGSubtitlePictureSize(const tagSOGSubtitlePictureSize& size);
    int SetOGSubtitlePictureCorpArea(const tagSOGSubtitlePictureCorpArea& area);
    int SetOGSubtitleDisplayPos(const tagSOGSubtitleDisplayPos& pos);
    int SetOGSubtitleDisplaySize(const tagSOGSubtitleDisplaySize& size);
    int SetOGSubtitleDisplayAreaOffset(const tagSOGSubtitleDisplayAreaOffset& offset);
    // The flag and the alignment byte together.
    int SetOGSubtitleDisplayAreaCustomFlg(const tagSOGSubtitleDisplayAreaCustomFlg& flag);
    int SetOGSubtitleAlignment(uint8_t alignment);
    int SetOGSubtitleScroll(const tagSOGSubtitleScroll& scroll);

    tagSOGLogoInfo GetOGLogoInfo() const;
    int SetOGLogo(const tagSOGLogoInfo& logo);
    int EnableOGLogo(int enable);
    int SetOGLogoValid(int valid);
    // The logo index is not used.
    int SetOGLogoPos(uint8_t logo, const tagSPos& pos);
    int SetOGLogoDisplaySize(uint8_t logo, const tagSDisplaySize& size);
    int SetOGLogoMode(uint8_t logo, uint8_t mode);

    // Target 1 the subtitle, 0 the logo; any other target answers 0.
    int OGSubtileAndLogoSendToFpgaStatus(const tagSSendStatus& status);
    int OGSubtileAndLogoSendPercent(uint8_t unused, const tagSSendPercent& percent);
    int OGSubtileAndLogoDivisionNumber(uint8_t unused, const tagSDivisionNumber& number);

    // Canvas and output-port split lines. Positions: count of lines of split
    // type 0 or 1 and at most 64 bytes of positions (limit); a null pointer
    // or another type answers 0.
    int EnableSplitLine(int enable);
    int EnableOutputPortSplitLine(int enable);
    int SetSplitLinePos(uint8_t count, uint8_t splitType, const uint16_t* pos, uint8_t limit);
    int SetOutputPortSplitLinePos(uint8_t count, uint8_t splitType, const uint16_t* pos, uint8_t limit);
    // Copies the canvas record; no result.
    void SetSplitLineInfo(const tagSSplitLineInfo& info);
    tagSSplitLineInfo GetSplitLineInfo() const;
    tagSSplitLineInfo GetOutputPortSplitLineInfo() const;

    int SetOG0DelayStaute(uint8_t status);
    // Stores the Ethernet-port count per layer; no result.
    void SetOG0DelayEthCntEachLayer0Delay(uint8_t count);
    // Status in the low byte, count in the high byte.
    uint16_t GetOG0Delay() const;
    // ---- end of screen ----

    // ---- 3D: the request and the computed layout ----
    int Enable3D(uint8_t enable);
    int Set3DOutputOrder(const tagSOG3DOutputOrder& order);
    int SetDouble3DOutputOrder(const tagSOGDouble3DOutputOrder& order);
    // The mode list becomes exactly this entry.
    int Set3DMode(const tagSOG3DMode& mode);
    // An empty list is ignored (0); an equal list answers 0.
    int Set3DModeList(const tagSOG3DModeList& list);
    int Set3DRightEyeInput(const tagSOG3DRightEyeInput& rightEye);
    int SetDouble3DEyesInputInfo(const tagSOGDouble3DInputInfo& inputs);
    tagSOG3DInfo GetOG3DInfo() const;
    // Mode of layer i: entry i, or entry 0 when the list is shorter; zero when
    // i names no layer or the list is empty.
    tagSOG3DMode GetOG3DMode(uint8_t i) const;

    // Under the layer lock: 3D layers, mode layer, clips, background and
    // offsets. The layer lock is always taken before the record lock.
    void Clear3DInfoTemp();
    int SetOG3DLayerInfo(const std::vector<tagSOGLayerInfoData>& layers);
    std::vector<tagSOGLayerInfoData> GetOG3DLayersInfo() const;
    uint8_t Get3DLayerCnt() const;
    int GetOG3DLayerInfo(uint8_t i, tagSOGLayerInfoData& out) const;
    int SetOG3DModeLayer(uint8_t modeLayer);
    uint8_t GetOG3DModeLayer() const;
    int SetOG3DBackground(const tagSOG3DBackground& background);
    // Width in the low half, height in the high half.
    uint32_t GetOG3DBackground() const;
    int SetOG3DRightEyeOffset(const std::vector<tagSOG3DRightEyeOffset>& offsets);
    std::vector<tagSOG3DRightEyeOffset> GetOG3DRightEyeOffset() const;
    // Frees the clip records held so far and takes over the given ones; an
    // empty entry reads as no clip.
    int SetOG3DLayerVibVideoClip(std::vector<std::unique_ptr<tagSOG3DLayerVibVideoClip>> clips);
    int GetOG3DLayerVibVideoClipInfo(uint8_t i, tagSVibVideoMultiClip& out) const;
    // ---- end of 3D ----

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

template <typename Change>
int COutputGroup::changeInfo(Change change)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    return change(m_info);
}
