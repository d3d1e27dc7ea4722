// Status blocks read from the output groups.
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "frames/host/StatusBlockModel.h"
#include "frames/host/htaframe0001.h"
#include "hardware/CDeviceSimulator.h"

namespace statusblock {

std::shared_ptr<COutputGroup> groupAt(uint8_t index)
{
    CDeviceSimulator::getInstance();
    const auto& groups = CDeviceSimulator::m_helper.m_outputGroups;
    return index < groups.size() ? groups[index] : nullptr;
}

// The first 28 stored bytes with bytes 6 to 8 reordered and byte 9 left
// out.
void putLayer(SStatusBlockCall& call, size_t at, const tagSOGLayerInfoData& layer)
{
    uint8_t stored[sizeof(tagSOGLayerInfoData)];
    std::memcpy(stored, &layer, sizeof(stored));
    call.putBytes(at, stored, 6);
    call.put8(at + 6, stored[7]);
    call.put8(at + 7, stored[8]);
    call.put8(at + 8, stored[6]);
    call.putBytes(at + 9, stored + 10, 18);
}

}  // namespace statusblock

namespace {
using statusblock::kGroupAt;
using statusblock::kHeader;

using statusblock::groupAt;
using statusblock::putLayer;

constexpr size_t kFirstPortAt = 0x13;
constexpr size_t kPortCountAt = 0x14;
constexpr size_t kGroupListAt = 0x13;
// Group lists serve only the first two groups.
constexpr uint8_t kServedGroups = 2;

std::vector<uint8_t> listedGroups(const SStatusBlockCall& call)
{
    std::vector<uint8_t> groups;
    const uint8_t count = call.in8(kGroupAt);
    for (size_t i = 0; i < count; ++i) {
        groups.push_back(call.in8(kGroupListAt + i));
    }
    return groups;
}

enum class EMissing { Skip, EmptyBlock };
using GroupRecord = std::function<void(SStatusBlockCall&, size_t, uint8_t, const COutputGroup&)>;

// One fixed-size record per listed group 0 or 1; a group that does not
// exist is skipped or empties the whole block.
uint32_t groupListBlock(SStatusBlockCall& call, uint32_t itemSize, EMissing missing, const GroupRecord& record)
{
    uint32_t at = kHeader;
    uint8_t count = 0;
    for (uint8_t index : listedGroups(call)) {
        if (index >= kServedGroups) {
            continue;
        }
        if (!call.fits(at + itemSize)) {
            break;
        }
        const auto group = groupAt(index);
        if (!group) {
            if (missing == EMissing::EmptyBlock) {
                return 0;
            }
            continue;
        }
        call.put8(at, index);
        record(call, at, index, *group);
        at += itemSize;
        ++count;
    }
    return call.header(static_cast<uint16_t>(at), itemSize, count);
}

using PortRecord = std::function<void(SStatusBlockCall&, size_t, uint8_t, const COutputGroup&)>;

// Records of ports f to f + n - 1 of one group (at most 8 ports).
uint32_t portRangeBlock(SStatusBlockCall& call, uint32_t itemSize, const PortRecord& record)
{
    const uint8_t index = call.in8(kGroupAt);
    const int first = call.in8(kFirstPortAt);
    const int requested = call.in8(kPortCountAt);
    const int records = first + requested < COutputGroup::kReachablePorts ? requested
                                                                           : COutputGroup::kReachablePorts - first;
    const auto group = groupAt(index);
    if (records < 0 || !group || !call.fits(kHeader + itemSize * static_cast<uint32_t>(records))) {
        return 0;
    }
    uint32_t at = kHeader;
    for (int i = 0; i < records; ++i) {
        const auto port = static_cast<uint8_t>(first + i);
        call.put8(at, index);
        call.put8(at + 1, port);
        record(call, at, port, *group);
        at += itemSize;
    }
    return call.header(static_cast<uint16_t>(at), itemSize, static_cast<uint8_t>(records));
}

// The physical port behind a group's port, at record bytes 2 to 7.
void putPhysicalPort(SStatusBlockCall& call, size_t at, uint8_t port, const COutputGroup& group)
{
    tagSVideoPortIdx physical;
    if (group.GetOutputPortIdx(port, physical) != 0) {
        call.putRecord(at + 2, physical);
    }
}

}  // namespace

uint32_t CHostToArmFrame000100::detect30(SStatusBlockCall& call)
{
    return portRangeBlock(call, 68, [](SStatusBlockCall& c, size_t at, uint8_t port, const COutputGroup& group) {
        tagSOGOutputPortName name;
        if (group.GetOutputPortName(port, name) != 0) {
            c.putRecord(at + 2, name);
        }
    });
}

uint32_t CHostToArmFrame000100::detect31(SStatusBlockCall& call)
{
    return portRangeBlock(call, 24, [](SStatusBlockCall& c, size_t at, uint8_t port, const COutputGroup& group) {
        putPhysicalPort(c, at, port, group);
        tagSOGOutputPortPos pos;
        if (group.GetOGOutputPortPos(port, pos) != 0) {
            c.putRecord(at + 8, pos);
        }
    });
}

uint32_t CHostToArmFrame000100::detect32(SStatusBlockCall& call)
{
    return portRangeBlock(call, 12, [](SStatusBlockCall& c, size_t at, uint8_t port, const COutputGroup& group) {
        putPhysicalPort(c, at, port, group);
        tagSOGOutputPortBackUp backup;
        if (group.GetOGOutputPortBackUp(port, backup) != 0) {
            c.putRecord(at + 8, backup);
        }
    });
}

uint32_t CHostToArmFrame000100::detect37(SStatusBlockCall& call)
{
    return groupListBlock(call, 32, EMissing::Skip, [](SStatusBlockCall& c, size_t at, uint8_t, const COutputGroup& group) {
        const tagSOGCanvas canvas = group.GetOGCanvas();
        const uint32_t joint = group.GetOGOutputPortJoint();
        c.put32(at + 1, canvas.size.canvasWidth);
        c.put32(at + 5, canvas.size.canvasHeight);
        c.put8(at + 9, static_cast<uint8_t>(joint));
        c.put8(at + 10, static_cast<uint8_t>(((joint >> 8) & 1) | ((canvas.calculation.value & 1) << 1)));
        c.put8(at + 11, static_cast<uint8_t>(joint >> 16));
        c.put8(at + 12, static_cast<uint8_t>(joint >> 24));
        c.putRecord(at + 20, canvas.box);
    });
}

uint32_t CHostToArmFrame000100::detect38(SStatusBlockCall& call)
{
    return groupListBlock(call, 68, EMissing::Skip, [](SStatusBlockCall& c, size_t at, uint8_t, const COutputGroup& group) {
        c.putRecord(at + 1, group.GetOGName());
    });
}

uint32_t CHostToArmFrame000100::detect39(SStatusBlockCall& call)
{
    return groupListBlock(call, 269, EMissing::Skip, [](SStatusBlockCall& c, size_t at, uint8_t, const COutputGroup& group) {
        c.putRecord(at + 3, group.GetOGEDID());
    });
}

uint32_t CHostToArmFrame000100::detect3d(SStatusBlockCall& call)
{
    return groupListBlock(call, 29, EMissing::Skip, [](SStatusBlockCall& c, size_t at, uint8_t, const COutputGroup& group) {
        const tagSOGColorTemperature temperature = group.GetOGColorTemperature();
        const tagSOGColorAdjust adjust = group.GetOGColorAdjust();
        c.put16(at + 1, static_cast<uint16_t>(group.GetOGBright()));
        c.put8(at + 3, temperature.flags);
        c.put16(at + 4, temperature.temperature);
        c.put16(at + 6, temperature.r);
        c.put16(at + 8, temperature.g);
        c.put16(at + 10, temperature.b);
        c.put16(at + 12, group.GetOGBrightNits());
        c.put16(at + 16, static_cast<uint16_t>(adjust.hue));
        c.put16(at + 18, adjust.saturation);
        c.put16(at + 20, static_cast<uint16_t>(adjust.brightCompensation));
        c.put16(at + 22, adjust.contrast);
        c.put16(at + 24, adjust.blackLevel);
    });
}

uint32_t CHostToArmFrame000100::detect3e(SStatusBlockCall& call)
{
    return groupListBlock(call, 144, EMissing::Skip, [](SStatusBlockCall& c, size_t at, uint8_t, const COutputGroup& group) {
        const tagSOGPreciseColorManagement record = group.GetOGInfo().preciseColorManagement;
        uint8_t stored[sizeof(record)];
        std::memcpy(stored, &record, sizeof(stored));
        c.put8(at + 1, stored[0]);
        c.putBytes(at + 4, stored + 1, 32);
        c.put8(at + 36, stored[33]);
        c.putBytes(at + 40, stored + 35, 48);
        c.put8(at + 88, stored[83]);
        c.putBytes(at + 92, stored + 84, 48);
        c.putBytes(at + 140, stored + 132, 4);
    });
}

uint32_t CHostToArmFrame000100::detect3f(SStatusBlockCall& call)
{
    return groupListBlock(call, 3, EMissing::Skip, [](SStatusBlockCall& c, size_t at, uint8_t, const COutputGroup& group) {
        const uint16_t hdr = group.GetOGHdr();
        c.put8(at + 1, static_cast<uint8_t>(hdr));
        c.put8(at + 2, static_cast<uint8_t>(hdr >> 8));
    });
}

uint32_t CHostToArmFrame000100::detect49(SStatusBlockCall& call)
{
    return groupListBlock(call, 136, EMissing::Skip, [](SStatusBlockCall& c, size_t at, uint8_t, const COutputGroup& group) {
        c.putRecord(at + 1, group.GetOGInfo().canvasSplitLine);
    });
}

uint32_t CHostToArmFrame000100::detect4d(SStatusBlockCall& call)
{
    return groupListBlock(call, 136, EMissing::EmptyBlock,
                          [](SStatusBlockCall& c, size_t at, uint8_t, const COutputGroup& group) {
                              c.putRecord(at + 1, group.GetOGInfo().outputPortSplitLine);
                          });
}

uint32_t CHostToArmFrame000100::detect57(SStatusBlockCall& call)
{
    return groupListBlock(call, 64, EMissing::EmptyBlock,
                          [](SStatusBlockCall& c, size_t at, uint8_t, const COutputGroup& group) {
                              c.put8(at + 58, static_cast<uint8_t>(group.GetOGInfo().dynamicColorTemperatureSwitch));
                          });
}

uint32_t CHostToArmFrame000100::detect46(SStatusBlockCall& call)
{
    uint32_t at = kHeader;
    uint8_t count = 0;
    for (uint8_t index : listedGroups(call)) {
        const auto group = index < kServedGroups ? groupAt(index) : nullptr;
        if (!group) {
            continue;
        }
        const tagSPresetSceneCnt scenes = group->GetPresetSceneCnt();
        if (!call.fits(at + 3 + 2 * scenes.list.size())) {
            break;
        }
        call.put8(at, index);
        uint16_t valid = 0;
        for (const auto& scene : scenes.list) {
            if (scene.valid == 1) {
                call.put16(at + 3 + 2 * valid, scene.id);
                ++valid;
            }
        }
        call.put16(at + 1, valid);
        at += 3 + 2 * valid;
        ++count;
    }
    return call.header(static_cast<uint16_t>(at), 0, count);
}

uint32_t CHostToArmFrame000100::detect3a(SStatusBlockCall& call)
{
    constexpr uint32_t kItemSize = 52;
    uint32_t at = kHeader;
    uint16_t count = 0;
    for (uint8_t index : listedGroups(call)) {
        const auto group = index < kServedGroups ? groupAt(index) : nullptr;
        if (!group) {
            continue;
        }
        // One copy taken under the group's layer lock.
        const std::vector<tagSOGLayerInfoData> layers = group->GetOGLayersInfo();
        if (!call.fits(at + kItemSize * layers.size())) {
            break;
        }
        for (size_t i = 0; i < layers.size(); ++i) {
            call.put8(at, index);
            call.put8(at + 1, static_cast<uint8_t>(i));
            putLayer(call, at + 2, layers[i]);
            call.putRecord(at + 33, layers[i].restore);
            at += kItemSize;
            ++count;
        }
    }
    return call.header(static_cast<uint16_t>(at), kItemSize, count);
}

uint32_t CHostToArmFrame000100::detect4c(SStatusBlockCall& call)
{
    constexpr uint32_t kItemSize = 272;
    const auto group = groupAt(0);
    if (!group) {
        return 0;
    }
    uint32_t at = kHeader;
    uint16_t count = 0;
    for (uint8_t index : listedGroups(call)) {
        if (index != 0 || !call.fits(at + kItemSize)) {
            break;
        }
        const tagSOGLoadPresetSceneCyclically cyclic = group->GetLoadPresetSceneCyclically();
        call.put8(at + 1, cyclic.mode);
        call.put8(at + 2, cyclic.enable);
        call.put32(at + 3, cyclic.interval);
        call.put16(at + 7, cyclic.currentIdx);
        call.put16(at + 14, cyclic.cnt);
        // By address: the packed record's id list may sit on an odd offset.
        call.putBytes(at + 16, static_cast<const void*>(&cyclic.ids), sizeof(cyclic.ids));
        at += kItemSize;
        ++count;
    }
    return call.header(static_cast<uint16_t>(at), kItemSize, count);
}

uint32_t CHostToArmFrame000100::detect53(SStatusBlockCall& call)
{
    constexpr uint32_t kRecordSize = 17;
    constexpr uint32_t kRightEyeSize = sizeof(tagSOG3DEachRightEyeInput);
    const uint8_t remapping = CDeviceSimulator::m_helper.getBasicData()->GetFreqMultInfo().frameRemapping3DEnable;
    uint32_t at = kHeader;
    uint16_t count = 0;
    for (uint8_t index : listedGroups(call)) {
        if (index >= kServedGroups) {
            continue;
        }
        const auto group = groupAt(index);
        if (!group) {
            return 0;
        }
        if (!call.fits(at + kRecordSize)) {
            break;
        }
        const tagSOG3DInfo info = group->GetOGInfo().info3D;
        const auto& rightEyes = info.single.rightEyeInputs;
        call.put8(at, index);
        call.put8(at + 1, info.enable == 1 && remapping != 0 ? 1 : 0);
        call.putRecord(at + 2, info.single.order);
        if (!info.single.modes.empty()) {
            call.putRecord(at + 7, info.single.modes.front());
        }
        const auto m = static_cast<uint8_t>(rightEyes.size());
        call.put8(at + 16, m);
        at += kRecordSize;
        if (!call.fits(at + kRightEyeSize * m)) {
            break;
        }
        for (size_t i = 0; i < m; ++i) {
            call.putRecord(at, rightEyes[i]);
            at += kRightEyeSize;
        }
        ++count;
    }
    return call.header(static_cast<uint16_t>(at), 0, count);
}
