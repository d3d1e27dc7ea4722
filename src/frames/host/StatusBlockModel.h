#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "frames/host/StatusBlock.h"

class CBasicData;
class CDeviceBase;
class COutputGroup;
struct tagSOGLayerInfoData;

// Model look-ups shared by the status block writers.
namespace statusblock {

// The size of a block's header, where its records start.
inline constexpr uint32_t kHeader = SStatusBlockCall::kHeaderSize;
// Where a group block's call holds the group index.
inline constexpr size_t kGroupAt = 0x12;

// The output group at that position of the hardware model's list, or null.
std::shared_ptr<COutputGroup> groupAt(uint8_t index);

// The device model of the running application, or null.
CDeviceBase* deviceModel();

// The hardware model's device-wide data, the model made first.
CBasicData* basicData();

// The 27-byte layer record of the layer blocks.
void putLayer(SStatusBlockCall& call, size_t at, const tagSOGLayerInfoData& layer);

}  // namespace statusblock
