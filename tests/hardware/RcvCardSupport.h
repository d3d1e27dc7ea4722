#pragma once
// A wall of receiving cards: net ports of one output board with their areas
// and card layouts in the hardware model, cabinets and receiver records in
// the device model.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "hardware/ChassisSupport.h"
#include "hardware/HardwareConversions.h"
#include "hardware/TestDevice.h"

namespace rcv_wall {

inline CDeviceBase* device()
{
    return testDevice();
}

inline std::shared_ptr<COutputPortSimulator> netport(uint8_t portIdx)
{
    return CDeviceSimulator::getInstance()->getOutputPortSimulator(portIdx, 1);
}

// Back board with output slots 7 and 8, and a net-port board in slot 7 with
// ports 0 to count - 1; every port without area, layout or cards, and the
// device model without cabinets or receivers.
inline void emptyWall(uint8_t count = 4)
{
    applyChassis();
    RecordBuilder record(100, 7, 131);
    record.u8(32, count);
    applyBoardRecord(record);
    for (uint8_t p = 0; p < count; ++p) {
        std::shared_ptr<COutputPortSimulator> port = netport(p);
        if (port == nullptr) {
            continue;
        }
        port->SetFobOrNobOutputPortArea({});
        std::vector<uint8_t> zero(kComplexLayoutBytes, 0);
        port->SetComplexLayout(0, zero.data(), kComplexLayoutBytes);
        port->SetAvailabRcvNum(0);
    }
    device()->DeleteAllCabinet(false);
    device()->ClearReceiverInfos();
}

inline void addCabinets(int count, int width, int height)
{
    for (int i = 0; i < count; ++i) {
        SCabinetInfo cabinet;
        cabinet.id.data1 = static_cast<uint32_t>(0x1000 + device()->GetCabinetCount());
        cabinet.size = {width, height};
        device()->AddNewCabinet(cabinet);
    }
}

inline tagSFobOrNobOutputPortArea area(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    tagSFobOrNobOutputPortArea a;
    a.x = x;
    a.y = y;
    a.width = width;
    a.height = height;
    return a;
}

// The port's area and its cards' start positions (layout entries, big-endian);
// the available count is the number of positions unless given.
inline void setPort(uint8_t portIdx, const tagSFobOrNobOutputPortArea& a,
                    const std::vector<std::pair<uint16_t, uint16_t>>& cards, int available = -1)
{
    std::shared_ptr<COutputPortSimulator> port = netport(portIdx);
    ASSERT_NE(port, nullptr);
    port->SetFobOrNobOutputPortArea(a);
    std::vector<uint8_t> layout(kComplexLayoutBytes, 0);
    for (size_t i = 0; i < cards.size() && i < kComplexLayoutCards; ++i) {
        layout[i * 10] = static_cast<uint8_t>(cards[i].first >> 8);
        layout[i * 10 + 1] = static_cast<uint8_t>(cards[i].first & 0xFF);
        layout[i * 10 + 2] = static_cast<uint8_t>(cards[i].second >> 8);
        layout[i * 10 + 3] = static_cast<uint8_t>(cards[i].second & 0xFF);
    }
    const auto cnt = static_cast<uint16_t>(std::min<size_t>(cards.size(), kComplexLayoutCards));
    port->SetComplexLayout(cnt, layout.data(), kComplexLayoutBytes);
    port->SetAvailabRcvNum(static_cast<uint16_t>(available < 0 ? cards.size() : static_cast<size_t>(available)));
}

// The device model's key of a device output port.
inline SOutputMask maskOf(uint8_t portIdx)
{
    SOutputMask mask;
    mask.slot_number = 7;
    mask.board_type = 131;
    mask.port_index = portIdx;
    mask.global_port_index = TransPortIdx(portIdx);
    return mask;
}

inline void addReading(uint8_t portIdx, int card, bool valid, double temperature)
{
    SReceiverStatus status;
    status.mask = maskOf(portIdx);
    status.rcv_index = card;
    status.temperature_valid = valid;
    status.temperature = temperature;
    device()->AddReceiverInfo(status.mask, status);
}

} // namespace rcv_wall
