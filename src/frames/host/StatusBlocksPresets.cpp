// Status blocks of the preset scenes.
#include <cstring>
#include <string>

#include "core/CharConvert.h"
#include "device/CDeviceBase.h"
#include "frames/host/StatusBlockModel.h"
#include "frames/host/htaframe0001.h"
#include "hardware/CDeviceSimulator.h"

namespace {
using statusblock::kGroupAt;
using statusblock::kHeader;

using statusblock::groupAt;

constexpr size_t kPresetIdAt = 0x13;
constexpr size_t kIdCountAt = 0x14;
constexpr size_t kIdsAt = 0x16;
constexpr uint32_t kLayerSize = 32;
constexpr uint32_t kNameRecordSize = 70;
constexpr size_t kSceneNameSize = sizeof(SPresetSceneName::name);
constexpr uint16_t kMaxSceneIds = 128;

// Only the first two output groups keep preset scenes for the host.
std::shared_ptr<COutputGroup> presetGroup(uint8_t index) { return index <= 1 ? groupAt(index) : nullptr; }

uint16_t requestedId(const SStatusBlockCall& call, size_t i) { return call.in16(kIdsAt + 2 * i); }

std::vector<tagSOGLayerInfoData> sceneLayers(const COutputGroup& group, uint16_t id)
{
    tagSPresetSceneOGInfo info;
    group.GetPresetSceneOGInfo(id, info);
    return info.layers;
}

// One 32-byte record per layer from `at`: group index, layer index, the layer record.
void putSceneLayers(SStatusBlockCall& call, size_t at, uint8_t group, const std::vector<tagSOGLayerInfoData>& layers)
{
    for (size_t i = 0; i < layers.size(); ++i) {
        const size_t record = at + kLayerSize * i;
        call.put8(record, group);
        call.put8(record + 1, static_cast<uint8_t>(i));
        statusblock::putLayer(call, record + 2, layers[i]);
    }
}

// The scene's name as the host reads it. The stored field need not end in a
// zero, so it is copied into one that does before conversion.
std::string sceneName(const COutputGroup& group, uint16_t id)
{
    SPresetSceneName stored;
    group.GetPresetSceneName(id, stored);
    char text[kSceneNameSize + 1] = {};
    std::memcpy(text, stored.name, kSceneNameSize);
    std::string name = CCharConvert::Utf8ToGbk(text);
    if (name.size() > kSceneNameSize) {
        name.resize(kSceneNameSize - 1);
    }
    return name;
}

}  // namespace

uint32_t CHostToArmFrame000100::detect47(SStatusBlockCall& call)
{
    const uint8_t index = call.in8(kGroupAt);
    const uint16_t ids = call.in16(kIdCountAt);
    const auto group = presetGroup(index);
    uint32_t at = kHeader;
    for (size_t i = 0; i < ids; ++i) {
        if (index > 1 || !call.fits(at + kNameRecordSize)) {
            break;
        }
        if (!group) {
            continue;
        }
        const uint16_t id = requestedId(call, i);
        uint8_t flag = 0;
        group->GetPresetLoadColorAndBrightParam(id, flag);
        const std::string name = sceneName(*group, id);
        call.put16(at, id);
        call.put8(at + 2, flag);
        call.putBytes(at + 6, name.data(), name.size());
        at += kNameRecordSize;
    }
    call.header(static_cast<uint16_t>(at), kNameRecordSize, 0);
    call.put8(12, index);
    call.put16(13, ids);
    return at;
}

uint32_t CHostToArmFrame000100::detect48(SStatusBlockCall& call)
{
    const uint8_t index = call.in8(kGroupAt);
    const uint16_t id = call.in16(kPresetIdAt);
    call.header(kHeader, kLayerSize, 0);
    call.put16(24, id);
    const auto group = presetGroup(index);
    if (!group) {
        return kHeader;
    }
    const std::vector<tagSOGLayerInfoData> layers = sceneLayers(*group, id);
    const uint32_t length = kHeader + kLayerSize * static_cast<uint32_t>(layers.size());
    if (!call.fits(length)) {
        return kHeader;
    }
    putSceneLayers(call, kHeader, index, layers);
    call.put8(26, static_cast<uint8_t>(layers.size()));
    call.put16(6, static_cast<uint16_t>(length));
    return length;
}

uint32_t CHostToArmFrame000100::detect4e(SStatusBlockCall& call)
{
    constexpr uint32_t kSceneSize = 8;
    const uint8_t index = call.in8(kGroupAt);
    const uint16_t ids = call.in16(kIdCountAt);
    if (index > 1 || ids > kMaxSceneIds) {
        return 0;
    }
    call.header(kHeader, kLayerSize, 0);
    call.put16(10, ids);
    const auto group = groupAt(index);
    CDeviceBase* device = statusblock::deviceModel();
    uint32_t at = kHeader;
    for (size_t i = 0; group && i < ids; ++i) {
        if (!call.fits(at + kSceneSize)) {
            break;
        }
        const uint16_t id = requestedId(call, i);
        const SPresetConfig config = device != nullptr ? device->GetPresetConfig(id) : SPresetConfig{};
        const uint8_t flags = static_cast<uint8_t>((config.bColorMask ? 1 : 0) | (config.bPositionMask ? 2 : 0) |
                                                   (config.bVideoMask ? 4 : 0) | (config.bDynamicColorMask ? 8 : 0));
        call.put16(at, id);
        call.put8(at + 3, flags);
        const size_t scene = at;
        at += kSceneSize;
        const std::vector<tagSOGLayerInfoData> layers = sceneLayers(*group, id);
        const uint32_t end = at + kLayerSize * static_cast<uint32_t>(layers.size());
        if (!call.fits(end)) {
            break;
        }
        call.put8(scene + 2, static_cast<uint8_t>(layers.size()));
        putSceneLayers(call, at, index, layers);
        at = end;
    }
    call.put16(6, static_cast<uint16_t>(at));
    return at;
}
