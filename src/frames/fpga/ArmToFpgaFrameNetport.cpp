// Output-port areas, frame-multiplication areas and the receiving-card
// layouts of the net ports.
#include <algorithm>
#include <cstring>

#include <spdlog/spdlog.h>

#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "frames/output/OutputFrames.h"
#include "hardware/CDeviceSimulator.h"
#include "frames/fpga/ModelAccess.h"

namespace {
using fpgamodel::model;
using fpgamodel::helper;

// Builds the board commands that place net ports and video outputs on the picture, shift them per
// multiplied frame or 3D eye, and hand the receiving-card layouts to the sending boards. The
// builders ending in Cmds read the shared helper and device model and return filled commands; the
// plain setters send these directly, while the _ex variants wrap them so that a caller can chain
// them. The virtual-pixel setting runs through both halves: one factor table scales port areas,
// frame positions and layout records, so a change there moves all three. setLayoutConnection ties
// the layout half together by queueing layout data ahead of the switch that enables it.
constexpr size_t kPayloadSize = sizeof(tagSA2FCmdDeal::payload);
// Lies outside the valid indices 0 to 79, so it can share the port parameter with real indices as
// the broadcast value.
constexpr uint16_t kAllPorts = 0xFFFF;
constexpr uint16_t kNetportCount = 80;
// Bounds the area payloads: 40 entries take 24 + 10 * 40 = 424 bytes in the output-port command
// and 31 + 4 * 40 = 191 in the frame-multiplication command.
constexpr uint32_t kMaxAreaEntries = 40;
constexpr uint32_t kMaxPortsPerBoard = 20;
constexpr size_t kLayoutRecords = 40;
constexpr size_t kLayoutRecordSize = 10;

// Keeps only the low 16 bits. A negative coordinate cast to uint32_t therefore goes out as its
// 16-bit two's complement, for example -1 as FF FF.
void le16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

uint16_t readBe16(const uint8_t* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }

// Used for the layout records, which are big-endian, while the command fields around them go
// through le16. Mixing up the two helpers swaps the bytes.
void be16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
    at[1] = static_cast<uint8_t>(value & 0xFF);
}

// The virtual-pixel setting as the builders read it.
struct SVirtualPixel {
    uint8_t mode = 0;
    uint8_t routing = 0;
    uint8_t rowOffset = 0;
    // The factors start at 2/1 because CalVirtualPixelParam leaves them alone for a mode and
    // routing it has no entry for.
    uint8_t columnOffset = 0;
    // Scale factors: horizontal hn/hd, vertical vn/vd.
    uint8_t hn = 2, hd = 1, vn = 2, vd = 1;
    uint32_t limit = 0;

    // Unpacks one word: bits 0-7 are the mode, bit 16 the routing, bit 20 the row offset and bit
    // 21 the column offset. For example 0x00210003 gives mode 3, routing 1, row offset 0 and
    // column offset 1. The limit is derived last, from the mode and routing just read.
    static SVirtualPixel read()
    {
        SVirtualPixel vp;
        const uint32_t word = helper().getBasicData()->getVirtualPixel();
        const uint8_t flags = static_cast<uint8_t>((word >> 16) & 0xFF);
        vp.mode = static_cast<uint8_t>(word & 0xFF);
        vp.routing = flags & 0x01;
        vp.rowOffset = (flags >> 4) & 0x01;
        vp.columnOffset = (flags >> 5) & 0x01;
        CArmToFpgaFrame::CalVirtualPixelParam(vp.mode, vp.routing, &vp.vn, &vp.vd, &vp.hn, &vp.hd);
        vp.limit = CArmToFpgaFrame::virtualPixelAreaLimit(vp.mode, vp.routing);
        return vp;
    }

    // Mode 0 turns scaling off whatever the factors say. Otherwise a port whose unscaled area
    // reaches the limit keeps its real coordinates.
    bool scales(const tagSFobOrNobOutputPortArea& area) const
    {
        return mode != 0 && static_cast<uint32_t>(area.width * area.height) < limit;
    }
    // The cast to int32_t keeps a coordinate that wrapped below zero negative, and the 64-bit
    // product cannot overflow before the division. At 3/4, 100 becomes 75 and -2 becomes -6 / 4 =
    // -1, since integer division truncates toward zero.
    int32_t scaleX(uint32_t x) const { return static_cast<int32_t>(static_cast<int64_t>(static_cast<int32_t>(x)) * hn / hd); }
    int32_t scaleY(uint32_t y) const { return static_cast<int32_t>(static_cast<int64_t>(static_cast<int32_t>(y)) * vn / vd); }
    // Sizes stay unsigned, unlike the coordinates, and fractions are dropped: at 3/4 a width of 65
    // becomes 195 / 4 = 48.
    uint32_t scaleWidth(uint32_t w) const { return static_cast<uint32_t>(uint64_t{w} * hn / hd); }
    uint32_t scaleHeight(uint32_t h) const { return static_cast<uint32_t>(uint64_t{h} * vn / vd); }
};

// The net ports of the area commands: device-wide index e of each present
// output board b taken from k * b to k * (b + 1) - 1, present ports only.
template <typename Visit>
void forEachAreaNetport(Visit visit)
{
    const std::array<uint32_t, 8> counts = helper().getOutputPortCntInfo();
    const uint32_t k = std::min(counts[6], kMaxPortsPerBoard);
    const size_t boards = model()->getOutputBoardSimulators(1).size();
    for (size_t b = 0; b < boards; ++b) {
        for (uint32_t e = k * static_cast<uint32_t>(b); e < k * static_cast<uint32_t>(b + 1); ++e) {
            // Port lookup takes a uint8_t, so an index of 256 would wrap to 0 and visit the first
            // port again.
            if (e > 0xFF) {
                return;
            }
            std::shared_ptr<COutputPortSimulator> port = model()->getOutputPortSimulator(static_cast<uint8_t>(e), 1);
            if (port != nullptr) {
                visit(e, *port);
            }
        }
    }
}

// Number of entries in an area command, not of ports found. Visitors must compare their index with
// it before writing, because the port walk can go past 40.
uint32_t areaEntryCount() { return std::min(helper().getOutputPortCntInfo()[7], kMaxAreaEntries); }

// One of the three eye-offset pairs of a port: first right eye, second left eye, second right eye.
struct SEyeOffset {
    uint16_t x = 0;
    uint16_t y = 0;
};
// Reads little-endian x then y from four bytes per pair, so pair 2 starts at byte 8. The pair must
// be 0, 1 or 2.
SEyeOffset eyePair(const tagSOG3DRightEyeOffset& offsets, int pair)
{
    const uint8_t* at = offsets.bytes + 4 * pair;
    return {static_cast<uint16_t>(at[0] | (at[1] << 8)), static_cast<uint16_t>(at[2] | (at[3] << 8))};
}

}  // namespace

// ---- Output-port and frame-multiplication areas ----

bool CArmToFpgaFrame::CalVirtualPixelParam(uint8_t mode, uint8_t routing, uint8_t* vn, uint8_t* vd, uint8_t* hn,
                                           uint8_t* hd)
{
    if (vn == nullptr || vd == nullptr || hn == nullptr || hd == nullptr) {
        return false;
    }
    struct SFactors {
        uint8_t mode, routing, hn, hd, vn, vd;
    };
    static constexpr SFactors kFactors[] = {
        {3, 0, 3, 4, 1, 1},
        {3, 1, 1, 1, 3, 4},
        {2, 0, 3, 2, 2, 1},
        {2, 1, 2, 1, 3, 2},
    };
    // Without a matching row the outputs keep what the caller put in, and the result is still
    // true. Callers must therefore preset the factors, as those here do with 2/1; the return value
    // only reports null pointers.
    for (const SFactors& f : kFactors) {
        if (f.mode == mode && f.routing == routing) {
            *hn = f.hn;
            *hd = f.hd;
            *vn = f.vn;
            *vd = f.vd;
        }
    }
    return true;
}

// Divides 33554432 by the growth in area, so that a port below the limit stays below about that
// many pixels once scaled. Mode 2 with routing 0 grows by 3/2 * 2 = 3 and gives 11184811.
uint32_t CArmToFpgaFrame::virtualPixelAreaLimit(uint8_t mode, uint8_t routing)
{
    uint8_t hn = 2, hd = 1, vn = 2, vd = 1;
    CalVirtualPixelParam(mode, routing, &vn, &vd, &hn, &hd);
    // In single precision, as the boards' firmware expects the limit.
    const float ratio = static_cast<float>(vn * hn) / static_cast<float>(hd * vd);
    // Double precision would change the result: mode 3 has ratio 0.75, and the quotient rounds to
    // 44739244 as a float, whereas a double would truncate to 44739242.
    return static_cast<uint32_t>(33554432.0f / ratio);
}

// Returns one broadcast command with an entry for each output, or an empty list when there is no
// current group. Video outputs and net ports use the same entry format but index it differently.
std::vector<tagSA2FCmdDeal> CArmToFpgaFrame::outputPortAreaCmds()
{
    std::shared_ptr<COutputGroup> group = helper().currentOutputGroup();
    if (group == nullptr) {
        return {};
    }
    // Each entry is ten bytes, with fields in the order x, width, y, height from offset 2. Layout
    // records use x, y, width, height instead, so the two must not share code unchanged.
    const auto entryAt = [](tagSA2FCmdDeal& cmd, uint32_t i) { return &cmd.payload[24 + 10 * i]; };
    if (helper().GetOutputType() != 0) {
        // Video outputs: four ports per output board, placed by board position.
        const uint32_t n = 4U * helper().getBoardCntAndSlot().outputBoardCnt;
        // The board count is not capped like the net-port entry count, so the size has to be
        // checked before entries are written.
        if (24 + 10 * n > kPayloadSize) {
            return {};
        }
        tagSA2FCmdDeal cmd =
            newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_OutputPortArea, static_cast<uint16_t>(24 + 10 * n));
        le16(&cmd.payload[17], n);
        // Positions come from group 0 here; the current group only has to exist.
        std::shared_ptr<COutputGroup> first = helper().m_outputGroups.empty() ? nullptr : helper().m_outputGroups[0];
        const uint8_t ports = first != nullptr ? first->GetOutputPortCnt() : 0;
        for (uint8_t j = 0; j < ports; ++j) {
            tagSVideoPortIdx idx;
            tagSOGOutputPortPos pos;
            // A port without an index or a position is skipped, which leaves its entry as newCmd
            // made it without moving the others.
            if (first->GetOutputPortIdx(j, idx) == 0 || first->GetOGOutputPortPos(j, pos) == 0) {
                continue;
            }
            std::shared_ptr<COutputBoardSimulator> board = model()->getOutputBoardSimulator(idx.slot, idx.boardType, 1);
            if (board == nullptr) {
                continue;
            }
            // The entry follows the board's place in the set, not the loop counter: board 2 with
            // video index 1 fills entry 9.
            const uint32_t entry = 4U * board->getBoardSetIdx() + idx.videoIdx;
            if (entry >= n) {
                continue;
            }
            uint8_t* at = entryAt(cmd, entry);
            le16(at + 2, pos.x);
            le16(at + 4, pos.width);
            le16(at + 6, pos.y);
            le16(at + 8, pos.height);
        }
        return {cmd};
    }

    const uint32_t n = areaEntryCount();
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_OutputPortArea, static_cast<uint16_t>(24 + 10 * n));
    le16(&cmd.payload[17], n);
    const SVirtualPixel vp = SVirtualPixel::read();
    // Two values share this word: the low byte is the status and the high byte the ports per
    // layer. 0x0401 means on with four ports per layer, so port 9 belongs to layer 9 / 4 = 2.
    const uint16_t zeroDelay = group->GetOG0Delay();
    const uint8_t zeroDelayStatus = static_cast<uint8_t>(zeroDelay & 0xFF);
    const uint8_t portsPerLayer = static_cast<uint8_t>(zeroDelay >> 8);
    const uint8_t groupIdx = helper().m_curOutputGroupIdx;
    forEachAreaNetport([&](uint32_t e, const COutputPortSimulator& port) {
        if (e >= n) {
            return;
        }
        uint8_t* at = entryAt(cmd, e);
        const tagSFobOrNobOutputPortArea area = port.GetFobOrNobOutputPortArea();
        // The check on portsPerLayer also guards the division below. This branch ends the visit,
        // so 0-delay positions are never scaled for virtual pixels; if the layer lookup fails, the
        // entry is left unfilled.
        if (zeroDelayStatus == 1 && portsPerLayer >= 1) {
            // 0-delay: relative to the window of the port's layer.
            tagSOGLayerInfoData layer;
            if (helper().GetLayerInfoToFpga(groupIdx, static_cast<uint8_t>(e / portsPerLayer), layer)) {
                le16(at + 2, area.x - layer.info.x);
                le16(at + 4, area.width);
                le16(at + 6, area.y - layer.info.y);
                le16(at + 8, area.height);
            }
            return;
        }
        int32_t x = static_cast<int32_t>(area.x);
        int32_t y = static_cast<int32_t>(area.y);
        uint32_t width = area.width;
        uint32_t height = area.height;
        if (vp.scales(area)) {
            x = vp.scaleX(area.x);
            y = vp.scaleY(area.y);
            width = vp.scaleWidth(area.width);
            height = vp.scaleHeight(area.height);
            // One pixel of seam between neighbouring ports.
            if (vp.columnOffset == 0 && x != 0) {
                x -= 1;
                width += 1;
            } else if (vp.columnOffset != 0) {
                width += 1;
            }
            if (vp.rowOffset == 0 && y != 0) {
                y -= 1;
                height += 1;
            } else if (vp.rowOffset != 0) {
                height += 1;
            }
        }
        le16(at + 2, static_cast<uint32_t>(x));
        le16(at + 4, width);
        le16(at + 6, static_cast<uint32_t>(y));
        le16(at + 8, height);
    });
    return {cmd};
}

// Accepts frames 0 to 9, or 0xFF for all ten, and returns nothing for other values. In 3D mode the
// frame number is only validated: the commands for all eye frames are returned whichever frame was
// asked for.
std::vector<tagSA2FCmdDeal> CArmToFpgaFrame::freqMultAreaCmds(uint8_t frame, bool logOffsets)
{
    std::shared_ptr<COutputGroup> group = helper().currentOutputGroup();
    if (group == nullptr || (frame > 9 && frame != 0xFF)) {
        return {};
    }
    const uint32_t n = areaEntryCount();
    const tagSFreqMultInfo fm = helper().getBasicData()->GetFreqMultInfo();
    const tagSOG3DInfo info3D = group->GetOG3DInfo();
    const auto frameCmd = [&](uint8_t f) {
        tagSA2FCmdDeal cmd =
            newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_FreqMultArea, static_cast<uint16_t>(31 + 4 * n));
        cmd.payload[20] = f;
        // Content and colour values are filled in only while remapping is enabled; the frame
        // number above is written regardless.
        if (fm.frameRemappingEnable != 0 && f < 10) {
            cmd.payload[21] = fm.content[f];
            le16(&cmd.payload[22], fm.rgb[f].r);
            le16(&cmd.payload[24], fm.rgb[f].g);
            le16(&cmd.payload[26], fm.rgb[f].b);
        }
        return cmd;
    };
    const auto entryAt = [](tagSA2FCmdDeal& cmd, uint32_t e) { return &cmd.payload[31 + 4 * e]; };
    std::vector<tagSA2FCmdDeal> cmds;

    if (fm.frameRemapping3DEnable != 0 && info3D.enable != 0) {
        // 3D: one command per eye frame, each net port moved by its eye offset.
        struct SPortEye {
            uint32_t e;
            tagSFobOrNobOutputPortArea area;
            tagSOG3DRightEyeOffset offsets;
        };
        // Ports are gathered once before the eye loop, so offsets are looked up and logged once
        // per port rather than once per eye frame.
        std::vector<SPortEye> ports;
        const uint8_t groupIdx = helper().m_curOutputGroupIdx;
        forEachAreaNetport([&](uint32_t e, const COutputPortSimulator& port) {
            SPortEye entry{e, port.GetFobOrNobOutputPortArea(),
                           helper().Get3DRightEyeOffsetByPort(groupIdx, static_cast<uint8_t>(e))};
            if (logOffsets) {
                const SEyeOffset right = eyePair(entry.offsets, 0);
                spdlog::info("portIdx {}, xr {}, yr {}", e, right.x, right.y);
            }
            ports.push_back(entry);
        });
        // An enable value of 1 means one eye pair, hence two frames; other nonzero values give
        // four.
        const uint8_t eyes = info3D.enable == 1 ? 2 : 4;
        for (uint8_t f = 0; f < eyes; ++f) {
            tagSA2FCmdDeal cmd = frameCmd(f);
            for (const SPortEye& port : ports) {
                if (port.e >= n) {
                    continue;
                }
                SEyeOffset offset;
                // With one pair, frame 0 stays in place and frame 1 moves by the first offset.
                // With two pairs the configured order chooses: selectors 1 to 3 take offset pairs
                // 0 to 2, and another value means no shift. A selector of 2 in order[0] thus gives
                // the first frame the second left-eye offset.
                if (info3D.enable == 1) {
                    offset = f == 0 ? SEyeOffset{} : eyePair(port.offsets, 0);
                } else {
                    const uint8_t selector = info3D.doubleOrder.order[f];
                    offset = selector >= 1 && selector <= 3 ? eyePair(port.offsets, selector - 1) : SEyeOffset{};
                }
                le16(entryAt(cmd, port.e), port.area.x + offset.x);
                le16(entryAt(cmd, port.e) + 2, port.area.y + offset.y);
            }
            cmds.push_back(cmd);
        }
        return cmds;
    }

    const SVirtualPixel vp = SVirtualPixel::read();
    const uint8_t firstFrame = frame == 0xFF ? 0 : frame;
    const uint8_t lastFrame = frame == 0xFF ? 9 : frame;
    for (uint8_t f = firstFrame; f <= lastFrame; ++f) {
        tagSA2FCmdDeal cmd = frameCmd(f);
        forEachAreaNetport([&](uint32_t e, const COutputPortSimulator& port) {
            if (e >= n) {
                return;
            }
            const tagSFobOrNobOutputPortArea area = port.GetFobOrNobOutputPortArea();
            uint32_t x = area.x;
            uint32_t y = area.y;
            // The frame's shift is added before scaling, so it is expressed in real pixels like
            // the port area. At 3/2, x = 100 with a shift of 10 becomes 165, then 164 after the
            // seam step.
            if (fm.frameRemappingEnable != 0) {
                x += fm.coordinate[f].x;
                y += fm.coordinate[f].y;
            }
            int32_t sx = static_cast<int32_t>(x);
            int32_t sy = static_cast<int32_t>(y);
            // Tests the port's own size, so the frame shift cannot change whether it scales. Only
            // the position is sent here, and the seam step has to match the one in
            // outputPortAreaCmds, or the port would sit one pixel off its area.
            if (vp.scales(area)) {
                sx = vp.scaleX(x);
                sy = vp.scaleY(y);
                if (vp.columnOffset == 0 && sx != 0) {
                    sx -= 1;
                }
                if (vp.rowOffset == 0 && sy != 0) {
                    sy -= 1;
                }
            }
            le16(entryAt(cmd, e), static_cast<uint32_t>(sx));
            le16(entryAt(cmd, e) + 2, static_cast<uint32_t>(sy));
        });
        cmds.push_back(cmd);
    }
    return cmds;
}

// Yields one wrapper per command in the same order; an empty input gives an empty list.
std::vector<std::shared_ptr<_stFrameWrapper>> CArmToFpgaFrame::wrapAll(const std::vector<tagSA2FCmdDeal>& cmds,
                                                                      const std::string& debug)
{
    std::vector<std::shared_ptr<_stFrameWrapper>> wrappers;
    wrappers.reserve(cmds.size());
    for (const tagSA2FCmdDeal& cmd : cmds) {
        wrappers.push_back(sendSFrameWrapper_ex(cmd, debug));
    }
    return wrappers;
}

void CArmToFpgaFrame::setOutputPortArea()
{
    for (const tagSA2FCmdDeal& cmd : outputPortAreaCmds()) {
        sendSFrameWrapper(cmd, "setOutputPortArea");
    }
}

std::vector<std::shared_ptr<_stFrameWrapper>> CArmToFpgaFrame::setOutputPortArea_ex()
{
    return wrapAll(outputPortAreaCmds(), "setOutputPortArea_ex");
}

void CArmToFpgaFrame::setFreqMultArea(uint8_t frame)
{
    for (const tagSA2FCmdDeal& cmd : freqMultAreaCmds(frame, false)) {
        sendSFrameWrapper(cmd, "setFreqMultArea");
    }
}

std::vector<std::shared_ptr<_stFrameWrapper>> CArmToFpgaFrame::setFreqMultArea_ex(uint8_t frame)
{
    return wrapAll(freqMultAreaCmds(frame, true), "setFreqMultArea_ex");
}

// ---- Layout and layout connections ----

std::vector<tagSA2FCmdDeal> CArmToFpgaFrame::layoutSwitchCmds(uint8_t enable)
{
    std::vector<tagSA2FCmdDeal> cmds;
    for (const auto& board : helper().getOutputBoardTypesSimulators()) {
        for (const tagSBoardAndSlotChip& chip : board->getChips()) {
            tagSA2FCmdDeal cmd = newCmd(0xFFFF, board->GetBoardType(), chip.chipIdx, A2FCmd_Layout, 25);
            le16(&cmd.payload[17], kAllPorts);
            // Counts the bytes from payload[24] on, here just the enable flag. layoutCmds follows
            // the same rule with its data length plus 4. Byte 23 tells the two uses of
            // A2FCmd_Layout apart: 1 for the switch, 2 for layout data.
            le16(&cmd.payload[21], 1);
            cmd.payload[23] = 1;
            cmd.payload[24] = enable;
            cmds.push_back(cmd);
        }
    }
    return cmds;
}

// Ignores its argument and works out the state from the settings: a nonzero virtual-pixel mode
// forces the layout on, otherwise bit 0 of the miscellaneous word decides. Use enableLayout_ex to
// choose the state explicitly.
void CArmToFpgaFrame::enableLayout(uint8_t /*unused*/)
{
    const uint8_t mode = static_cast<uint8_t>(helper().getBasicData()->getVirtualPixel() & 0xFF);
    const uint8_t enable = mode != 0 ? 1 : static_cast<uint8_t>(helper().getBasicData()->GetVpMiscellaneous() & 0x01);
    for (const tagSA2FCmdDeal& cmd : layoutSwitchCmds(enable)) {
        sendSFrameWrapper(cmd, "enableLayout");
    }
}

std::vector<std::shared_ptr<_stFrameWrapper>> CArmToFpgaFrame::enableLayout_ex(uint8_t enable)
{
    return wrapAll(layoutSwitchCmds(enable), "enableLayout_ex");
}

// Rewrites 40 big-endian records in place, so data must hold 400 writable bytes. Bytes 8 and 9 of
// each record are left alone. In mode 0 it returns false and changes nothing.
bool CArmToFpgaFrame::RealToVirtualConnect(uint8_t mode, uint8_t routing, uint8_t columnOffset, uint8_t rowOffset,
                                           uint16_t areaX, uint16_t areaY, uint8_t* data)
{
    if (mode == 0 || data == nullptr) {
        return false;
    }
    uint8_t hn = 2, hd = 1, vn = 2, vd = 1;
    CalVirtualPixelParam(mode, routing, &vn, &vd, &hn, &hd);
    for (size_t r = 0; r < kLayoutRecords; ++r) {
        uint8_t* at = data + kLayoutRecordSize * r;
        uint32_t x = uint32_t{readBe16(at)} * hn / hd;
        uint32_t y = uint32_t{readBe16(at + 2)} * vn / vd;
        uint32_t width = uint32_t{readBe16(at + 4)} * hn / hd;
        uint32_t height = uint32_t{readBe16(at + 6)} * vn / vd;
        // Depends on the port's origin as well as the offset. In mode 2 with routing 0, a record
        // at x = 64 with width 32 scales to 96 and 48. It becomes 96 and 49 if the column offset
        // or areaX is set, otherwise 95 and 48. A record at x = 0 is not moved, which avoids
        // unsigned wrap.
        if (columnOffset != 0 || areaX != 0) {
            width += 1;
        } else if (x > 0) {
            x -= 1;
        }
        if (rowOffset != 0 || areaY != 0) {
            height += 1;
        } else if (y > 0) {
            y -= 1;
        }
        be16(at, x);
        be16(at + 2, y);
        be16(at + 4, width);
        be16(at + 6, height);
    }
    return true;
}

// Builds one command per addressed net port. With useStored set, each port's own saved layout is
// sent and data and length are ignored; otherwise all addressed ports get the same caller bytes.
// An invalid index or an absent port gives an empty list.
std::vector<tagSA2FCmdDeal> CArmToFpgaFrame::layoutCmds(uint16_t port, uint8_t value, const uint8_t* data,
                                                        uint16_t length, int useStored, bool toVirtual)
{
    if (port >= kNetportCount && port != kAllPorts) {
        return {};
    }
    const uint16_t dataLength = useStored != 0 ? kComplexLayoutBytes : length;
    // Adding in size_t keeps a large length from wrapping past the check. A null pointer is
    // accepted only when there is nothing to copy, in which case the command carries just its
    // header.
    if (28 + size_t{dataLength} > kPayloadSize || (useStored == 0 && dataLength > 0 && data == nullptr)) {
        spdlog::error("CArmToFpgaFrame/setLayout: {} layout bytes do not fit one frame, dropped", dataLength);
        return {};
    }
    const SVirtualPixel vp = toVirtual ? SVirtualPixel::read() : SVirtualPixel{};
    const auto layoutCmd = [&](const COutputBoardSimulator& board, uint8_t chip, const COutputPortSimulator& netport) {
        tagSA2FCmdDeal cmd = newCmd(board.GetSlotToFPGA(), board.GetBoardType(), chip, A2FCmd_Layout,
                                    static_cast<uint16_t>(28 + dataLength));
        cmd.payload[17] = netport.GetPortIdxToFPGA();
        le16(&cmd.payload[21], dataLength + 4U);
        cmd.payload[23] = 2;
        cmd.payload[24] = 2;
        cmd.payload[27] = value;
        if (useStored != 0) {
            const tagSComplexLayout layout = netport.getComplexLayout();
            std::memcpy(&cmd.payload[28], layout.data, kComplexLayoutBytes);
        } else if (dataLength > 0) {
            std::memcpy(&cmd.payload[28], data, dataLength);
        }
        if (toVirtual) {
            // Converted inside the payload, which always holds the 40 records.
            const tagSFobOrNobOutputPortArea area = netport.GetFobOrNobOutputPortArea();
            RealToVirtualConnect(vp.mode, vp.routing, vp.columnOffset, vp.rowOffset,
                                 static_cast<uint16_t>(area.x & 0xFFFF), static_cast<uint16_t>(area.y & 0xFFFF),
                                 &cmd.payload[28]);
        }
        return cmd;
    };

    std::vector<tagSA2FCmdDeal> cmds;
    // The narrowing casts lose nothing, because the range check has already limited a single port
    // to 0 to 79.
    if (port != kAllPorts) {
        std::shared_ptr<COutputBoardSimulator> board = model()->getOutputBoardSimulator(static_cast<uint8_t>(port), 1);
        std::shared_ptr<COutputPortSimulator> netport = model()->getOutputPortSimulator(static_cast<uint8_t>(port), 1);
        if (board != nullptr && netport != nullptr) {
            cmds.push_back(layoutCmd(*board, netport->GetChipIdx(), *netport));
        }
        return cmds;
    }
    for (const auto& board : model()->getOutputBoardSimulators(1)) {
        for (tagSBoardAndSlotChip chip : board->getChips()) {
            for (const COutputPortSimulator* netport : board->getNetportSimulators(chip.chipIdx)) {
                cmds.push_back(layoutCmd(*board, chip.chipIdx, *netport));
            }
        }
    }
    return cmds;
}

// Sends the records unconverted, whereas setLayout_ex applies the virtual-pixel conversion. The
// two are not interchangeable while a virtual-pixel mode is active.
void CArmToFpgaFrame::setLayout(uint16_t port, uint8_t value, const uint8_t* data, uint16_t length, int useStored)
{
    for (const tagSA2FCmdDeal& cmd : layoutCmds(port, value, data, length, useStored, false)) {
        sendSFrameWrapper(cmd, "setLayout");
    }
}

std::vector<std::shared_ptr<_stFrameWrapper>> CArmToFpgaFrame::setLayout_ex(uint16_t port, uint8_t value,
                                                                           const uint8_t* data, uint16_t length,
                                                                           int useStored)
{
    return wrapAll(layoutCmds(port, value, data, length, useStored, true), "setLayout_ex");
}

// Returns the chain for the caller to send, or null when there is nothing to chain. The ports list
// is used only if port is not kAllPorts; port itself is then not addressed.
std::shared_ptr<COutputSerialFrame> CArmToFpgaFrame::setLayoutConnection(uint16_t port,
                                                                         const std::vector<uint16_t>& ports,
                                                                         uint8_t value, const uint8_t* data,
                                                                         uint16_t length, int useStored)
{
    CBasicData* basic = helper().getBasicData();
    // Same condition under which enableLayout computes 0, so the call below does switch the layout
    // off.
    if ((basic->GetVpMiscellaneous() & 0x01) == 0 && (basic->getVirtualPixel() & 0xFF) == 0) {
        // Layout not in use: switch it off at once and let the cards reload their own.
        enableLayout(0);
        CArmToRcvCardFrame::loadRcvCardParam();
        return nullptr;
    }
    const std::vector<std::shared_ptr<_stFrameWrapper>> switches = enableLayout_ex(1);
    std::vector<std::shared_ptr<_stFrameWrapper>> layouts;
    if (port == kAllPorts) {
        layouts = setLayout_ex(kAllPorts, value, data, length, useStored);
    } else {
        for (uint16_t p : ports) {
            auto part = setLayout_ex(p, value, data, length, useStored);
            layouts.insert(layouts.end(), part.begin(), part.end());
        }
    }
    // The switches were built first but are queued last, so that the layout data precedes the
    // command that enables it. Empty groups are left out.
    std::vector<OutputFramePtr> serial;
    if (!layouts.empty()) {
        serial.push_back(std::make_shared<COutputParallelFrame>(layouts));
    }
    if (!switches.empty()) {
        serial.push_back(std::make_shared<COutputParallelFrame>(switches));
    }
    if (serial.empty()) {
        return nullptr;
    }
    return std::make_shared<COutputSerialFrame>(std::move(serial));
}

// ---- Net-port area and layout batch ----

void CArmToFpgaFrame::setDetectRcvInterrupt()
{
    for (const auto& board : helper().getOutputBoardTypesSimulators()) {
        for (const tagSBoardAndSlotChip& chip : board->getChips()) {
            tagSA2FCmdDeal cmd = newCmd(0xFFFF, board->GetBoardType(), chip.chipIdx, A2FCmd_DetectRcvInterrupt, 27);
            // The interval, priority and control type are set per command, overriding what newCmd
            // filled in.
            cmd.interval = 50;
            cmd.priority = 4;
            cmd.controlType = FrameControlType_INTERRUPT_RCV;
            sendSFrameWrapper(cmd, "setDetectRcvInterrupt");
        }
    }
}

std::shared_ptr<_stFrameWrapper> CArmToFpgaFrame::setNetPortAreaAndLayputEnd_ex()
{
    // Shared by all calls and atomic, so concurrent callers draw separate values. It wraps from
    // 255 to 0.
    static std::atomic<uint8_t> counter{0};
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_NetPortAreaAndLayoutEnd, 69);
    cmd.payload[17] = 1;
    cmd.payload[22] = counter.fetch_add(1);
    // Derived from the sync frequency at the time of the call, so the wait follows a changed frame
    // rate only when the command is built anew.
    cmd.interval = framePeriodsMs(3.0f, calCurSyncFreq());
    spdlog::info("setNetPortAreaAndLayputEnd_ex cmdBuf.frameInterval = {}", cmd.interval);
    return sendSFrameWrapper_ex(cmd, "setNetPortAreaAndLayputEnd_ex");
}
