// Input video (0x32), scaler (0x1a), background (0x15), input merge (0x1c)
// and the batched layer push.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <spdlog/spdlog.h>

#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/PayloadBytes.h"
#include "frames/output/CompositeFrame.h"
#include "frames/output/OutputFrames.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputBoardSimulator.h"
#include "hardware/CInputPortSimulator.h"
#include "hardware/COutputGroup.h"
#include "hardware/CVideoSource.h"
#include "frames/fpga/ModelAccess.h"

namespace {
using fpgamodel::model;
using fpgamodel::helper;
using payloadbytes::putU16;
using payloadbytes::bit;
// Bits of the mask taken by sendScalerParamFramesOnceTime. kInputVideoGroup is a subset of this
// one, so a mask that asks for input video also opens the layer batch; bits 0 and 16 open the
// batch without input video. If a bit is added to kInputVideoGroup alone, that no longer holds.
constexpr uint64_t kLayerGroup = bit(0) | bit(16) | bit(17) | bit(27) | bit(44);
constexpr uint64_t kInputVideoGroup = bit(17) | bit(27) | bit(44);
constexpr uint64_t kInputPictureGroup = bit(51);
constexpr uint8_t kLayerFlagConfigured = 8;
// Covers the whole range of a uint8_t group number, so lastLayerValid can index by group without a
// range check.
constexpr size_t kMaxGroups = 256;
constexpr size_t kSlotsPerGroup = 4;
// Bounds of the board table in inputVideoCmds. kTablePorts also limits how many port bytes one
// input video command carries.
constexpr size_t kTableBoards = 6;
constexpr size_t kTablePorts = 6;

// Set when the last scaler command of (group, slot) said valid.
std::array<std::array<uint8_t, kSlotsPerGroup>, kMaxGroups> g_lastLayerValid{};

// Returns a reference so that scalerCmds can both test and update the record. The record is
// file-wide, hence shared by all CArmToFpgaFrame objects. For a slot of four or above it hands out
// a spare that is zeroed on each call, so such a slot always reads as "was not valid" and a value
// written to it is forgotten.
uint8_t& lastLayerValid(uint8_t group, size_t slot)
{
    static uint8_t spare = 0;  // slots past four have no entry
    if (slot >= kSlotsPerGroup) {
        spare = 0;
        return spare;
    }
    return g_lastLayerValid[group][slot];
}
} // namespace

// Picks the frame rate by the mode of the current sync source: 0 reads the signal on the selected
// input port, 1 the genlock rate, 2 the stored frameInterval, returned as it is. An unknown mode,
// a missing port or a port with no video source gives 0, so callers have to treat 0 as "no rate".
float CArmToFpgaFrame::calCurSyncFreq()
{
    const tagSVsyncInfo vsync = helper().getBasicData()->GetVsyncInfo();
    switch (vsync.curSource.mode) {
    case 0: {
        const uint16_t slot = vsync.curSource.slot;
        auto port = model()->getInputPortSimulator(slot, vsync.curSource.boardType, vsync.curSource.portIdx, 1);
        if (port == nullptr || port->getVideoSource() == nullptr) {
            return 0.0f;
        }
        return port->getVideoSource()->GetSignalInfo().frameRate;
    }
    case 1:
        return vsync.genlock.frameRate;
    case 2:
        return vsync.frameInterval;
    default:
        return 0.0f;
    }
}

// Works out two values for one layer: its index among the inputs in use on its board, and how many
// layers share that board. On a null pointer or a layer number past the end of the group it
// returns without writing the outputs, so the caller must initialise them; scalerCmds starts both
// at 0.
void CArmToFpgaFrame::GetTransceiveIndexAndLayerCnt(const tagSOGLayerVideo* video, uint8_t* transceiveIndex,
                                                    uint8_t* sameBoardCount, uint8_t group, uint8_t layer)
{
    if (video == nullptr || transceiveIndex == nullptr || sameBoardCount == nullptr) {
        return;
    }
    const std::vector<tagSOGLayerInfoData> layers = helper().GetLayerInfosToFpga(group);
    const size_t maxLayers = helper().getMaxLayerCnt();
    if (layers.size() <= layer) {
        return;
    }
    // Other board types need no renumbering: the video index is used directly and the count is
    // that of the whole group.
    if (video->boardType != kBoard3In1) {
        *transceiveIndex = video->videoIdx;
        *sameBoardCount = static_cast<uint8_t>(layers.size() & 0xFF);
        return;
    }
    // Starts at 1 for the layer itself, which the j != layer test below keeps from being counted
    // twice.
    uint8_t count = 1;
    std::vector<uint8_t> indices{video->videoIdx};
    for (size_t j = 0; j < std::min(maxLayers, layers.size()); ++j) {
        const tagSOGLayerVideo& other = layers[j].video;
        if (other.boardType != kBoard3In1 || other.boardIdx != video->boardIdx || other.slot != video->slot) {
            continue;
        }
        // A layer on the same board counts if both type and index differ (another input) or both
        // match (the same input shown again). One that matches in only one of the two is ignored.
        // Only the first kind adds an index to the list.
        if (other.videoType != video->videoType && other.videoIdx != video->videoIdx) {
            indices.push_back(other.videoIdx);
            ++count;
        } else if (other.videoType == video->videoType && other.videoIdx == video->videoIdx && j != layer) {
            ++count;
        }
    }
    uint8_t index = video->videoIdx;
    // With two inputs in use the index is the rank within the pair: input 2 beside input 0 gets 1,
    // while input 0 beside input 2 gets 0. Equal indices give 1.
    if (indices.size() == 2) {
        index = indices[0] >= indices[1] ? 1 : 0;
    } else if (indices.size() == 1) {
        // Alone on the board, inputs 0 and 1 map to 0, input 2 maps to 1, and higher ones keep
        // their number. With three or more entries in the list the video index set above stays.
        index = video->videoIdx <= 1 ? 0 : video->videoIdx == 2 ? 1 : video->videoIdx;
    }
    spdlog::info("GetTransceiveIndexAndLayerCnt videoIdx = {}, transceiveIndex = {}, sameBoardIVaildLayerCnt ={}",
                 video->videoIdx, index, count);
    *transceiveIndex = index;
    *sameBoardCount = count;
}

// Fills the source and destination rectangles of one layer. The source is the layer's clip,
// replaced by the full signal when it does not fit; the destination is the layer's own position
// and size. If no clip is found, scaler is left exactly as the caller passed it.
void CArmToFpgaFrame::GetInputAndOutputInfo(const tagSOGLayerInfoData* layer, tagSA2FSetScalerData* scaler,
                                            uint8_t group, uint8_t layerIdx)
{
    if (layer == nullptr || scaler == nullptr) {
        return;
    }
    tagSVibVideoMultiClip clip;
    if (helper().GetLayerVibVideoClipInfoToFpga(group, layerIdx, clip) == 0) {
        spdlog::debug("GetLayerVibVideoClipInfoToFpga fail groupIdx = {},layerIdx = {}\n", group, layerIdx);
        return;
    }
    uint16_t x = clip.x;
    uint16_t y = clip.y;
    uint16_t w = clip.width;
    uint16_t h = clip.height;
    auto port = model()->getInputPortSimulator(layer->video.slot, layer->video.boardType, layer->video.videoIdx, 1);
    if (port != nullptr && port->getVideoSource() != nullptr) {
        const tagSVibEachSignalInfo signal = port->getVideoSource()->GetSignalInfo();
        const bool connected = (signal.signal & 1) != 0;
        const uint16_t sw = signal.width;
        const uint16_t sh = signal.height;
        spdlog::info("GetInputAndOutputInfo bConnection = {},width ={},height = {}", connected, sw, sh);
        // The sums are done in 32 bits so that a large offset plus width cannot wrap at 65536 and
        // pass as fitting. Example: x = 1000 and w = 1000 on a 1920 wide signal gives 2000 > 1920,
        // so the window becomes 0,0 with the full signal size. Without a connected signal the clip
        // is kept, as there is nothing to check it against.
        if (connected && (static_cast<uint32_t>(x) + w > sw || static_cast<uint32_t>(y) + h > sh)) {
            x = 0;
            y = 0;
            w = sw;
            h = sh;
            spdlog::info("x = {},y ={},w = {},h = {}", x, y, w, h);
        }
    }
    const auto ox = static_cast<uint16_t>(layer->info.x & 0xFFFF);
    const auto oy = static_cast<uint16_t>(layer->info.y & 0xFFFF);
    const auto ow = static_cast<uint16_t>(layer->info.width & 0xFFFF);
    const auto oh = static_cast<uint16_t>(layer->info.height & 0xFFFF);
    spdlog::info("GetInputAndOutputInfo inputArea: inputArea.x = {}, inputArea.y ={},inputArea.width = "
                 "{},inputArea.height = {}",
                 x, y, w, h);
    spdlog::info("GetInputAndOutputInfo outputArea: x = {},y ={},w = {},h = {}", ox, oy, ow, oh);
    // Bit 0 tells that source and destination sizes differ, so scaling is needed; the other bits
    // are preserved. It must be computed after the clip correction above, since that can change w
    // and h.
    scaler->flag = static_cast<uint8_t>((scaler->flag & ~1u) | ((w != ow || h != oh) ? 1u : 0u));
    scaler->inX = x;
    scaler->inWidth = w;
    scaler->inY = y;
    scaler->inHeight = h;
    scaler->outX = ox;
    scaler->outWidth = ow;
    scaler->outY = oy;
    scaler->outHeight = oh;
}

// Works in two passes. The first walks the layers of all groups and marks, per board, which ports
// are shown; the second turns each marked board into commands, one per chip. A board used by
// several groups is thus described once, with the ports of all of them combined.
std::vector<tagSA2FCmdDeal> CArmToFpgaFrame::inputVideoCmds()
{
    struct SEntry {
        uint16_t slot = 0;
        uint8_t boardType = 0;
        uint8_t boardIdx = 0;
        uint8_t portCount = 0;
        uint8_t shown[kTablePorts] = {};
    };
    std::array<SEntry, kTableBoards> table{};
    size_t highest = 0;
    const size_t groups = helper().m_outputGroups.size();
    // The kMaxGroups limit keeps the cast of g to uint8_t lossless.
    for (size_t g = 0; g < groups && g < kMaxGroups; ++g) {
        for (const tagSOGLayerInfoData& layer : helper().GetLayerInfosToFpga(static_cast<uint8_t>(g))) {
            auto board = model()->getInputBoardSimulator(layer.video.slot, layer.video.boardType, 1);
            if (board == nullptr) {
                continue;
            }
            const uint8_t idx = board->getBoardSetIdx();
            // Both values index fixed arrays, so a layer outside them is logged and dropped before
            // the table is touched.
            if (idx >= kTableBoards || layer.video.videoIdx >= kTablePorts) {
                spdlog::warn("setInputVideo: board {} port {} outside the table", idx, layer.video.videoIdx);
                continue;
            }
            SEntry& entry = table[idx];
            entry.slot = layer.video.slot;
            entry.boardType = layer.video.boardType;
            entry.boardIdx = layer.video.boardIdx;
            // Doubles as the "entry in use" mark: the second pass skips entries where it is 0. The
            // cap keeps k within shown.
            entry.portCount = static_cast<uint8_t>(
                std::min<size_t>(board->getInputPortSimulators().size(), kTablePorts));
            entry.shown[layer.video.videoIdx] = 1;
            highest = std::max<size_t>(highest, idx);
        }
    }
    std::vector<tagSA2FCmdDeal> cmds;
    // The inclusive bound is fine even when no layer was recorded: highest is then 0 and entry 0
    // has a port count of 0, so the result is empty.
    for (size_t b = 0; b <= highest; ++b) {
        const SEntry& entry = table[b];
        if (entry.portCount == 0) {
            continue;
        }
        auto board = model()->getInputBoardSimulator(entry.slot, entry.boardType, 1);
        if (board == nullptr) {
            continue;
        }
        tagSA2FCmdDeal cmd = newCmd(board->GetSlotToFPGA(), entry.boardType, 0, A2FCmd_InputVideo, 46);
        // Counts the ports gathered since the last command, not the port number on the board.
        // Absent ports do not advance it, so the bytes sit close together.
        uint8_t n = 0;
        for (uint8_t k = 0; k < entry.portCount; ++k) {
            CInputPortSimulator* port = board->getInputPortSimulator(k);
            if (port == nullptr) {
                continue;
            }
            if (n < kTablePorts) {
                // One flag every four bytes: the first port of a chip goes to offset 22, the
                // second to 26, the sixth to 42.
                cmd.payload[22 + 4 * n] = entry.shown[k];
            }
            ++n;
            // A command is emitted only at the port where the board reports the chip complete. If
            // that happens after port 1, ports 0 and 1 go out with a count of 2, and port 2 starts
            // again at offset 22 for the next chip.
            if (board->isToSendOneChip(port->GetChipTypeToFpga(), port->GetChipIdxToFPGA(), port->GetPortIdx())) {
                cmd.payload[7] = static_cast<uint8_t>(port->GetChipTypeToFpga() & 0xFF);
                cmd.payload[8] = port->GetChipIdxToFPGA();
                cmd.payload[20] = n;
                cmds.push_back(cmd);
                n = 0;
            }
        }
    }
    return cmds;
}

// Builds two commands per layer slot: "all", addressed to every slot and board type, and "one",
// addressed to the board that carries the layer. They share the layer data but differ in byte 19:
// the group's layer count in "all", the count of layers on the same board in "one". With withLast
// set, slots that were and remain invalid are left out.
std::vector<tagSA2FCmdDeal> CArmToFpgaFrame::scalerCmds(uint8_t group, bool withLast)
{
    std::vector<tagSA2FCmdDeal> cmds;
    const uint8_t maxLayers = helper().getMaxLayerCnt();
    const std::vector<tagSOGLayerInfoData> layers = helper().GetLayerInfosToFpga(group);
    // Runs to the maximum layer count rather than the current one, so that slots whose layer has
    // been removed can still be reported as invalid.
    for (uint8_t i = 0; i < maxLayers; ++i) {
        tagSA2FCmdDeal all = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_ScalerParam, 90);
        all.payload[19] = static_cast<uint8_t>(layers.size() & 0xFF);
        putU16(&all.payload[20], i);
        all.payload[23] = 1;
        tagSA2FCmdDeal one = newCmd(0, 0, 0, A2FCmd_ScalerParam, 90);
        putU16(&one.payload[20], i);
        one.payload[23] = 1;
        uint8_t valid = 0;
        uint8_t sameBoard = 0;
        if (i < layers.size()) {
            const tagSOGLayerInfoData& layer = layers[i];
            auto board = model()->getInputBoardSimulator(layer.video.slot, layer.video.boardType, 1);
            if (board == nullptr) {
                spdlog::warn("not find InputBoard:slot {} type {}", uint16_t{layer.video.slot},
                             layer.video.boardType);
                // Leaving here, or at the two checks below, also skips the update of
                // lastLayerValid, so the slot keeps its previous record.
                continue;
            }
            CInputPortSimulator* port = board->getInputPortSimulator(layer.video.videoIdx);
            if (port == nullptr) {
                spdlog::warn("not find InputPort:slot {} type {} videoIdx {}", uint16_t{layer.video.slot},
                             layer.video.boardType, layer.video.videoIdx);
                continue;
            }
            if (port->getVideoSource() == nullptr) {
                continue;
            }
            tagSVibVideoMultiClip clip;
            // Valid needs both the configured flag and a clip that can be found. The clip itself
            // is not used here; GetInputAndOutputInfo fetches it again.
            valid = (layer.info.flag & kLayerFlagConfigured) != 0 &&
                            helper().GetLayerVibVideoClipInfoToFpga(group, i, clip) != 0
                        ? 1
                        : 0;
            // An invalid layer is sent once, on the change from valid. Example: valid values 1, 0,
            // 0 on successive calls produce commands for the first two calls and none for the
            // third. Slots past the fourth have no record, so their change to invalid is not sent
            // in this mode.
            if (withLast && valid == 0 && lastLayerValid(group, i) == 0) {
                continue;
            }
            uint8_t transceive = 0;
            GetTransceiveIndexAndLayerCnt(&layer.video, &transceive, &sameBoard, group, i);
            tagSA2FSetScalerData scaler;
            GetInputAndOutputInfo(&layer, &scaler, group, i);
            for (tagSA2FCmdDeal* cmd : {&all, &one}) {
                putU16(&cmd->payload[32], board->GetSlotToFPGA());
                cmd->payload[34] = layer.video.boardType;
                cmd->payload[36] = layer.video.videoType;
                cmd->payload[37] = transceive;
                // The struct is copied byte for byte, so the member order and packing of
                // tagSA2FSetScalerData are part of the command format.
                std::memcpy(&cmd->payload[40], &scaler, sizeof(scaler));
            }
            // The address is held twice, in the command's fields and in payload bytes 1, 2 and 6,
            // and the two have to agree.
            one.slot = board->GetSlotToFPGA();
            one.boardType = layer.video.boardType;
            putU16(&one.payload[1], one.slot);
            one.payload[6] = one.boardType;
            one.payload[7] = static_cast<uint8_t>(port->GetChipTypeToFpga() & 0xFF);
            one.payload[8] = port->GetChipIdxToFPGA();
        } else if (withLast && lastLayerValid(group, i) == 0) {
            continue;
        }
        // The batch path passes withLast as false and leaves the record alone, so it reflects only
        // what setScalerParam built.
        if (withLast) {
            lastLayerValid(group, i) = valid;
        }
        all.payload[22] = valid;
        one.payload[22] = valid;
        one.payload[19] = sameBoard;
        cmds.push_back(all);
        cmds.push_back(one);
    }
    return cmds;
}

// Sends the canvas size of the group, or the 3D background size when 3D frame remapping is enabled
// globally and 3D is enabled for the group. An unknown or null group gives no command.
std::vector<tagSA2FCmdDeal> CArmToFpgaFrame::backgroundCmds(uint8_t group)
{
    if (group >= helper().m_outputGroups.size() || helper().m_outputGroups[group] == nullptr) {
        return {};
    }
    const COutputGroup& og = *helper().m_outputGroups[group];
    const tagSOGCanvas canvas = og.GetOGCanvas();
    uint16_t width = static_cast<uint16_t>(canvas.size.canvasWidth & 0xFFFF);
    uint16_t height = static_cast<uint16_t>(canvas.size.canvasHeight & 0xFFFF);
    if (helper().getBasicData()->GetFreqMultInfo().frameRemapping3DEnable != 0 && og.GetOG3DInfo().enable != 0) {
        // Width is in the low half and height in the high half: 0x04380780 gives 1920 by 1080.
        const uint32_t background = og.GetOG3DBackground();
        width = static_cast<uint16_t>(background & 0xFFFF);
        height = static_cast<uint16_t>(background >> 16);
    }
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_Background, 32);
    putU16(&cmd.payload[24], width);
    putU16(&cmd.payload[26], height);
    return {cmd};
}

// Covers only layers on 3-in-1 boards that have a video source. Each yields two commands, one to
// its own board and a copy addressed to all boards.
std::vector<tagSA2FCmdDeal> CArmToFpgaFrame::inputMergeCmds(uint8_t group)
{
    std::vector<tagSA2FCmdDeal> cmds;
    const std::vector<tagSOGLayerInfoData> layers = helper().GetLayerInfosToFpga(group);
    for (size_t i = 0; i < layers.size(); ++i) {
        const tagSOGLayerVideo& video = layers[i].video;
        auto board = model()->getInputBoardSimulator(video.slot, video.boardType, 1);
        if (board == nullptr) {
            spdlog::warn("Not find InputBoard:slot {} type {}", uint16_t{video.slot}, video.boardType);
            continue;
        }
        CInputPortSimulator* port = board->getInputPortSimulator(video.videoIdx);
        if (port == nullptr) {
            spdlog::warn("Not find InputPort:slot {} type {} videoIdx {}", uint16_t{video.slot},
                         video.boardType, video.videoIdx);
            continue;
        }
        if (port->getVideoSource() == nullptr || video.boardType != kBoard3In1) {
            continue;
        }
        tagSVibVideoMultiClip clip;
        // Fetched whether or not the layer is configured, because the window is sent even when
        // valid is 0.
        const bool clipFound = helper().GetLayerVibVideoClipInfoToFpga(group, static_cast<uint8_t>(i), clip) != 0;
        const uint8_t valid = (layers[i].info.flag & kLayerFlagConfigured) != 0 && clipFound ? 1 : 0;
        uint8_t merge = 0;
        // Only earlier layers are searched, so the first layer on a board gets 0 and a later one
        // that repeats its input, or uses another input of another type, gets 1. The result
        // therefore depends on layer order.
        for (size_t j = 0; j < i; ++j) {
            const tagSOGLayerVideo& other = layers[j].video;
            if (other.boardType != kBoard3In1 || other.boardIdx != video.boardIdx || other.slot != video.slot) {
                continue;
            }
            const bool another = other.videoType != video.videoType && other.videoIdx != video.videoIdx;
            const bool same = other.videoType == video.videoType && other.videoIdx == video.videoIdx;
            if (another || same) {
                merge = 1;
                break;
            }
        }
        tagSA2FCmdDeal cmd = inputPortCmd(*board, *port, A2FCmd_InputMerge, 164);
        cmd.boardType = kBoard3In1;
        cmd.payload[27] = merge;
        cmd.payload[28] = 1;
        cmd.payload[29] = valid;
        cmd.payload[37] = video.videoIdx;
        if (clipFound) {
            putU16(&cmd.payload[38], clip.x);
            putU16(&cmd.payload[40], clip.y);
            putU16(&cmd.payload[42], clip.width);
            putU16(&cmd.payload[44], clip.height);
        }
        cmds.push_back(cmd);
        // The first command is already stored as a copy, so cmd can be readdressed for the
        // broadcast. Both the fields and the payload address bytes have to change; the merge,
        // valid and clip bytes stay the same.
        cmd.slot = kAllSlot;
        cmd.boardType = kAllBoardType;
        putU16(&cmd.payload[1], kAllSlot);
        cmd.payload[6] = kAllBoardType;
        cmd.payload[8] = 0;
        cmds.push_back(cmd);
    }
    return cmds;
}

// Each setter comes in two forms over the same builder: the plain one passes the commands to
// sendAll, while the _ex one returns wrapped frames that the caller puts into a larger sequence.
void CArmToFpgaFrame::setInputVideo() { sendAll(inputVideoCmds(), "setInputVideo"); }
CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setInputVideo_ex() { return wrapAll(inputVideoCmds(), "setInputVideo_ex"); }
void CArmToFpgaFrame::setScalerParam(uint8_t group) { sendAll(scalerCmds(group, true), "setScalerParam"); }
// Asks for the full set of slots, including those that stay invalid, unlike setScalerParam.
CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setScalerParam_ex(uint8_t group)
{
    return wrapAll(scalerCmds(group, false), "setScalerParam_ex");
}
void CArmToFpgaFrame::setBackground(uint8_t group) { sendAll(backgroundCmds(group), "setBackground"); }
CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setBackground_ex(uint8_t group)
{
    return wrapAll(backgroundCmds(group), "setBackground_ex");
}
void CArmToFpgaFrame::setInputMerge(uint8_t group) { sendAll(inputMergeCmds(group), "setInputMerge"); }
CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setInputMerge_ex(uint8_t group)
{
    return wrapAll(inputMergeCmds(group), "setInputMerge_ex");
}

// Collects the frames chosen by mask into one serial sequence: batch start, layer frames in
// parallel, picture frames in parallel, batch end. Returns null when mask selects nothing or when
// sending fails, otherwise the frame that was sent.
std::shared_ptr<COutputSerialFrame> CArmToFpgaFrame::sendScalerParamFramesOnceTime(uint64_t mask)
{
    const auto groups = static_cast<uint8_t>(helper().m_outputGroups.size() & 0xFF);
    const bool layerGroup = (mask & kLayerGroup) != 0;
    std::shared_ptr<COutputBaseFrame> start;
    std::shared_ptr<COutputBaseFrame> end;
    Wrappers layerList;
    Wrappers inputList;
    auto append = [](Wrappers& to, const Wrappers& from) { to.insert(to.end(), from.begin(), from.end()); };
    if (layerGroup) {
        start = std::make_shared<COutputRawFrame>(setBatchStart_ex(BatchParamType_LayerScale));
        for (uint8_t g = 0; g < groups; ++g) {
            append(layerList, setScalerParam_ex(g));
            append(layerList, setInputMerge_ex(g));
            append(layerList, setBackground_ex(g));
        }
    }
    // Its bits are all in kLayerGroup, so these frames always fall between batch start and end.
    if ((mask & kInputVideoGroup) != 0) {
        append(layerList, setInputVideo_ex());
    }
    // With only this group selected the frames go out without batch start and end; combined with a
    // layer bit they sit inside the batch, after the layer frames.
    if ((mask & kInputPictureGroup) != 0) {
        append(inputList, setBalance_ex(0xFFFF, 0, 0));
        append(inputList, setBalckLevelShadowHighlightAdjustOp_ex(0xFFFF, 0, 0));
        append(inputList, setVideoPictureAdjust_ex(0xFFFF, 0, 0, 0));
        append(inputList, setGrayRangeExtend_ex(0xFFFF, 0, 0));
        append(inputList, setColorFormat_ex(0xFFFF, 0));
        append(inputList, setLowDelay_ex());
        append(inputList, setVsync_ex());
        append(inputList, setColorSpaceConversionCoefficient_ex(0xFFFF, 0, 0));
    }
    if (layerGroup) {
        end = std::make_shared<COutputRawFrame>(setBatchEnd_ex(BatchParamType_LayerScale));
    }
    if (!layerGroup && (mask & kInputPictureGroup) == 0) {
        return nullptr;
    }
    // Order matters here, as the members run one after another: the end frame must follow both
    // parallel blocks. Empty lists are left out rather than wrapped as empty parallel frames.
    std::vector<std::shared_ptr<COutputBaseFrame>> serial;
    if (start) {
        serial.push_back(start);
    }
    if (!layerList.empty()) {
        serial.push_back(std::make_shared<COutputParallelFrame>(layerList));
    }
    if (!inputList.empty()) {
        serial.push_back(std::make_shared<COutputParallelFrame>(inputList));
    }
    if (end) {
        serial.push_back(end);
    }
    std::shared_ptr<COutputSerialFrame> out;
    if (!serial.empty()) {
        out = std::make_shared<COutputSerialFrame>(serial);
        // Attached before sending, so that the completion frame is in place when the sequence is
        // handed over.
        out->setCpFrame(std::make_shared<CLayerScaleCPFrame>());
        if (!sendOutputFrame(out)) {
            out.reset();
        }
    }
    spdlog::info("sendScalerParamFramesOnceTime end");
    return out;
}
