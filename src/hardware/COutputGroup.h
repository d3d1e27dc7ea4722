#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "core/ReadWriteLock.h"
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

    mutable CReadWriteLock m_layerLock;
    std::vector<tagSOGLayerInfoData> m_layers;
    tagSOG3DInfoTemp m_3DInfoTemp;
};
