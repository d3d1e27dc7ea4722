// Signal layers of the output group in use: each edit changes the group's
// layer list first and then pushes the mask its steps collected, once.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/MiravoTypes.h"
#include "miravo/TransParamPush.h"
#include "miravo/CMiravoTransShared.h"

namespace {
using transshared::groupInUse;

// The 64-bit literal is needed because masks here reach bit 55; shifting a plain int that far
// would be undefined.
constexpr uint64_t bit(int n) { return 1ULL << n; }
// Layers fed by this board type add bit 51 to the pushed mask.
constexpr int kBoard3In1 = 96;

// The input a layer shows, as the group's layer record names it.
tagSOGLayerVideo layerVideo(int slot, int boardType, int sourceIndex, int signalType)
{
    // The signal type is converted together with the board type, so the same signalType may give
    // different videoType codes on different boards.
    tagSOGLayerVideo video;
    video.slot = static_cast<uint16_t>(slot);
    video.boardType = static_cast<uint8_t>(boardType);
    video.videoType = CMiravoTransDataConverter().TransSignalType(video.boardType, signalType);
    video.videoIdx = static_cast<uint8_t>(sourceIndex);
    return video;
}

// Keeps the full int values, unlike layerVideo, because this mask is used to look up a signal on
// the device side and not to fill a group record.
SSignalMask signalMask(int slot, int boardType, int sourceIndex, int signalType)
{
    SSignalMask mask;
    mask.slotNum = slot;
    mask.boardType = boardType;
    mask.sameBoardIndex = 0;
    mask.sourceIndex = sourceIndex;
    mask.eSignalType = signalType;
    return mask;
}

// True when the group's reading is nonzero; the callers then add bit 12.
bool zeroDelay(const COutputGroup& group) { return group.GetOG0Delay() != 0; }

// Bit 27 while the group's 3D is on.
bool threeD(const COutputGroup& group, uint64_t& mask)
{
    if (group.GetOG3DInfo().enable == 0) {
        return false;
    }
    mask |= bit(27);
    return true;
}

// A zero mask means that no step changed anything, so no push is started.
void pushIfAny(uint64_t mask)
{
    if (mask != 0) {
        pushParamGroups(mask);
    }
}

}  // namespace

// HDR format 2 without the MaxCLL override and the auto-brighten: the cards'
// PQ gains are recomputed before the push (bit 8).
void CMiravoTrans::signalLayerHdrGain(uint64_t& mask)
{
    // Reads the device's HDR settings afresh and needs m_pDeviceBase to be set. The gains have to
    // be computed before the caller pushes, which is why this runs while the mask is still being
    // collected.
    const SGlobalHDRInfo hdr = m_pDeviceBase->GetGlobalHDRInfo();
    if (hdr.eHDRFormat == 2 && !hdr.bPQMaxCLLOverrideOnOff && !hdr.bPQAutoBrighten) {
        SetRcvsPQGain(0);
        mask |= bit(8);
    }
}

void CMiravoTrans::signalLayerDynamicGamut(uint64_t& mask)
{
    // Bits 25 and 55 go out together while the device's dynamic gamut switch is on.
    if (m_pDeviceBase->GetDynaOnOff()) {
        mask |= bit(25) | bit(55);
    }
}

bool CMiravoTrans::signalLayerClip(const SSignalMask& signal)
{
    // The layer id is left at its default, so the callers here select what to recalculate by
    // signal alone.
    SUUID none;
    return CalcInputClipAndLayerInfo(signal, none);
}

bool CMiravoTrans::AddNewSignalLayer(const std::string& layerId, int slot, int boardType, int, int sourceIndex,
                                     int signalType, int zOrder, int x, int y, int width, int height)
{
    (void)layerId;
    spdlog::info("slot_number: {}, board_type: {}, signal_index: {}, signal_type: {}, layer_z_order: {}, "
                 "layer_scaler_x: {}, layer_scaler_y: {}, layer_scaler_width: {}, layer_scaler_height: {}",
                 slot, boardType, sourceIndex, signalType, zOrder, x, y, width, height);
    const auto group = groupInUse();
    if (group == nullptr) {
        return false;
    }
    // Two independent steps feed this one mask: the layer's input and the clip calculation. Either
    // may change without the other, and one push at the end covers both. The position and size
    // arguments serve only the log line.
    uint64_t mask = 0;
    bool changed = false;
    if (group->SetOGLayerVideo(static_cast<uint8_t>(zOrder), layerVideo(slot, boardType, sourceIndex, signalType)) !=
        0) {
        mask |= bit(17);
        if (threeD(*group, mask)) {
            spdlog::info("AddNewSignalLayer: SetOGLayerVideo-CHANGE_OG_3D_INFO");
        }
        mask |= zeroDelay(*group) ? bit(12) : 0;
        // A three-in-one board gets bit 51, other boards get bit 5. A new layer from board type
        // 96, with 3D off, a delay reading of 0 and no clip change, thus pushes bits 17 and 51
        // only.
        mask |= boardType == kBoard3In1 ? bit(51) : bit(5);
        changed = true;
    }
    if (signalLayerClip(signalMask(slot, boardType, sourceIndex, signalType))) {
        mask |= bit(0) | bit(17);
        // The first step may have set bit 27 already; setting it again changes nothing, and this
        // test is needed when only the clip changed.
        if (threeD(*group, mask)) {
            spdlog::info("AddNewSignalLayer: CalcInputClipAndLayerInfo-CHANGE_OG_3D_INFO");
        }
        signalLayerHdrGain(mask);
        signalLayerDynamicGamut(mask);
        const SGlobalHDRInfo hdr = m_pDeviceBase->GetGlobalHDRInfo();
        // This condition is wider than the one in signalLayerHdrGain, as it leaves out
        // auto-brighten. With format 2, no override and auto-brighten on, the shutter sync is sent
        // although bit 8 stays clear.
        if (hdr.eHDRFormat == 2 && !hdr.bPQMaxCLLOverrideOnOff) {
            CArmToFpgaFrame::setShutterSync(1, {}, 1);
        }
        changed = true;
    }
    pushIfAny(mask);
    return changed;
}

bool CMiravoTrans::DeleteSignalLayer(const std::string& layerId, bool deleteAll)
{
    if (deleteAll) {
        const auto group = groupInUse();
        if (group == nullptr) {
            return false;
        }
        // The mask is built after the removal, so the delay and 3D readings describe the group
        // without its layers.
        group->DeleteAllLayer();
        uint64_t mask = bit(17) | (zeroDelay(*group) ? bit(12) : 0);
        threeD(*group, mask);
        signalLayerHdrGain(mask);
        signalLayerDynamicGamut(mask);
        pushIfAny(mask);
        return true;
    }
    spdlog::info("layer_id: {}", layerId);
    const auto group = groupInUse();
    if (group == nullptr) {
        return false;
    }
    // The device's z value serves as the index in the group's layer list, so the layer must still
    // be known to the device when this runs.
    const auto index = static_cast<uint8_t>(m_pDeviceBase->GetSignalLayerZValue(SUUID(layerId)));
    tagSOGLayerInfoData deleted;
    // The record is copied before the deletion because its board type is needed afterwards to
    // decide on bit 51.
    group->GetOGLayerInfo(index, deleted);
    if (group->DeleteOGLayer(index) == 0) {
        return false;
    }
    uint64_t mask = bit(17) | (zeroDelay(*group) ? bit(12) : 0);
    if (threeD(*group, mask)) {
        spdlog::info("DeleteSignalLayer: bDeteAll={}-CHANGE_OG_3D_INFO", deleteAll);
    }
    signalLayerHdrGain(mask);
    // For a single deletion the dynamic gamut bits depend on the bottom layer: removing index 0
    // adds them, removing a higher layer does not.
    if (index == 0) {
        signalLayerDynamicGamut(mask);
    }
    mask |= deleted.video.boardType == kBoard3In1 ? bit(51) : 0;
    pushIfAny(mask);
    return true;
}

bool CMiravoTrans::LockSignalLayer(const std::string&, bool) { return true; }

bool CMiravoTrans::SetSignalLayerScaler(const std::string& layerId, int x, int y, int width, int height)
{
    spdlog::info("layer_id: {}, layer_scaler_x: {}, layer_scaler_y: {}, layer_scaler_width: {}, "
                 "layer_scaler_height: {}",
                 layerId, x, y, width, height);
    const auto group = groupInUse();
    if (group == nullptr) {
        return false;
    }
    // The signal to recalculate is the one the device holds for this layer id. The rectangle
    // passed in is only logged.
    const bool changed = signalLayerClip(m_pDeviceBase->GetLayerMaskByID(SUUID(layerId)));
    uint64_t mask = 0;
    if (changed) {
        mask |= bit(0) | bit(17);
        threeD(*group, mask);
    }
    pushIfAny(mask);
    return changed;
}

// Reorders by moving whole records: the old z value finds a layer's record, the new one files it.
// With A at 0 and B at 1, a request for A at 1 and B at 0 maps A to records[0] and B to
// records[1], then writes B first and A second. The device must still hold the old z values when
// this is called, since they index the group's current list.
bool CMiravoTrans::SetSignalLayerZOrder(const std::vector<SRkSignalLayerZOrder>& zOrders,
                                        const std::vector<SSignalLayer>&)
{
    spdlog::info("zorders.size:{}", zOrders.size());
    const auto group = groupInUse();
    if (group == nullptr) {
        return false;
    }
    // This local copy is what lets the records outlive ClearLayerInfoVector below.
    const std::vector<tagSOGLayerInfoData> records = group->GetOGLayersInfo();
    if (records.size() != zOrders.size()) {
        spdlog::info("vector.size != zorders.size,vector.size:{},zorders.size:{}", records.size(), zOrders.size());
        return false;
    }
    std::vector<SSignalLayer> layers;
    m_pDeviceBase->GetAllSignalLayerInfos(layers);
    std::map<std::string, tagSOGLayerInfoData> byId;
    for (const SSignalLayer& layer : layers) {
        // A z value outside the list means that device and group disagree. Like the other checks,
        // this one returns before the group has been touched.
        if (layer.zValue < 0 || static_cast<size_t>(layer.zValue) >= records.size()) {
            spdlog::error("oldLayerInfovectors error");
            return false;
        }
        byId[layer.id.ToString()] = records[static_cast<size_t>(layer.zValue)];
    }
    std::map<int32_t, tagSOGLayerInfoData> filed;
    bool board3In1 = false;
    for (const SRkSignalLayerZOrder& entry : zOrders) {
        board3In1 = m_pDeviceBase->GetLayerMaskByID(SUUID(entry.layerId)).boardType == kBoard3In1 || board3In1;
        const auto found = byId.find(entry.layerId);
        if (found == byId.end()) {
            spdlog::error("oldeZorderMap.find == oldeZorderMap.end(),vector.size:{},zorders.size:{}", records.size(),
                          zOrders.size());
            return false;
        }
        filed[entry.zOrder] = found->second;
    }
    // The group appends layers only at its end: anything but the values
    // 0 to n - 1, each once, would drop layers.
    std::set<int32_t> values;
    for (const SRkSignalLayerZOrder& entry : zOrders) {
        values.insert(entry.zOrder);
    }
    // The set is sorted and drops duplicates, so its size, first and last value settle the
    // question. For three layers, 0, 1, 1 fails on the size (2 against 3), and 0, 1, 3 fails on
    // the last value (3 against 2).
    if (values.size() != zOrders.size() || (!values.empty() && (*values.begin() != 0 ||
                                                               *values.rbegin() != static_cast<int32_t>(values.size()) - 1))) {
        spdlog::warn("SetSignalLayerZOrder: the new z values are not 0 to {} each once", zOrders.size() - 1);
        return false;
    }
    group->ClearLayerInfoVector();
    // The sizes matched, so this is reached only when both lists were empty; nothing is pushed.
    if (filed.empty()) {
        return false;
    }
    // The map iterates in ascending z, which gives the group its layers in the order it can append
    // them: 0 first, then 1 and so on.
    for (const auto& [z, record] : filed) {
        group->SetOGLayerInfoData(static_cast<uint8_t>(z), record);
    }
    uint64_t mask = bit(17) | (zeroDelay(*group) ? bit(12) : 0);
    threeD(*group, mask);
    signalLayerHdrGain(mask);
    signalLayerDynamicGamut(mask);
    mask |= board3In1 ? bit(51) : 0;
    pushIfAny(mask);
    return true;
}

bool CMiravoTrans::SetSignalCutInfo(int slot, int boardType, int, int sourceIndex, int signalType, int x, int y,
                                    int width, int height)
{
    spdlog::info("slotNum: {},boardType: {},sourceIndex: {},eSignalType: {},cut_area_x: {},cut_area_y:{}, "
                 "cut_area_width :{}, cut_area_height :{}",
                 slot, boardType, sourceIndex, signalType, x, y, width, height);
    return signalCut(slot, boardType, sourceIndex, signalType);
}

bool CMiravoTrans::signalCut(int slot, int boardType, int sourceIndex, int signalType)
{
    const bool changed = signalLayerClip(signalMask(slot, boardType, sourceIndex, signalType));
    // The conditional binds more loosely than |, so a change pushes both bits and no change pushes
    // nothing.
    pushIfAny(changed ? bit(0) | bit(17) : 0);
    return changed;
}

bool CMiravoTrans::SetViewportCropEnable(int slot, int boardType, int, int sourceIndex, int signalType, bool enable)
{
    spdlog::info("{}: slotNum: {},boardType: {},sourceIndex: {},eSignalType: {},bEnable: {}", "SetViewportCropEnable",
                 slot, boardType, sourceIndex, signalType, enable);
    // Takes the same recalculation path as a cut; the enable flag itself goes only to the log.
    signalCut(slot, boardType, sourceIndex, signalType);
    return false;
}

bool CMiravoTrans::SetLayerInputSource(const SUUID& layerId, const SSignalMask& source)
{
    spdlog::info("layer_id: {}, source_index: {}", layerId.ToString(), source.sourceIndex);
    const auto group = groupInUse();
    if (group == nullptr) {
        return false;
    }
    // The layer keeps its place: only the video input of the record at its z value is replaced.
    // The push depends on a reported change, while the result is true whenever a group is in use.
    const auto index = static_cast<uint8_t>(m_pDeviceBase->GetSignalLayer(layerId).zValue);
    if (group->SetOGLayerVideo(index, layerVideo(source.slotNum, source.boardType, source.sourceIndex,
                                                 source.eSignalType)) != 0) {
        uint64_t mask = bit(17) | (zeroDelay(*group) ? bit(12) : 0);
        threeD(*group, mask);
        signalLayerHdrGain(mask);
        signalLayerDynamicGamut(mask);
        mask |= source.boardType == kBoard3In1 ? bit(51) : 0;
        pushIfAny(mask);
    }
    return true;
}
