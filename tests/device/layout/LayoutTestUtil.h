/*
 * Builders for the layout tests: they fill ids, parameters, cabinets, receiver cards and gamuts
 * from a few small numbers, so that equal arguments give equal objects on both sides of a
 * comparison.
 */
#pragma once

#include <string>

#include "core/ValueTypes.h"
#include "device/CCabinetLayout.h"
#include "device/CCabinetLibraryData.h"

namespace layout_test {

// The kind keeps ids of different objects apart when their numbers coincide: cabinets get 3 below,
// while the tests pass 2 for groups and 1 for parameter packs.
inline SUUID Id(uint32_t n, uint16_t kind = 0)
{
    SUUID id;
    id.data1 = n;
    id.data2 = kind;
    return id;
}

inline SCabinetParam Param(uint32_t paramId, SUUID pack, int width = 128, int height = 128)
{
    SCabinetParam param;
    param.param_id = paramId;
    param.pack_id = pack;
    param.width = width;
    param.height = height;
    param.param_name = "P" + std::to_string(paramId) + "@" + pack.ToString();
    return param;
}

inline SCabinetInfo Cabinet(uint32_t n, int port, int stringIndex, uint32_t type, SUUID group = SUUID())
{
    SCabinetInfo c;
    c.id = Id(n, 3);
    c.iPortIndex = port;
    c.iStringIndex = stringIndex;
    c.uParamType = type;
    c.groupId = group;
    // Positions follow from n (cabinet 5000 sits at x = 50000), so cabinets with different numbers
    // do not share one.
    c.position = SPoint{static_cast<int32_t>(n) * 10, 0};
    return c;
}

inline SReceiverStatus Card(int port, int index, uint32_t product, int calib = 0)
{
    SReceiverStatus card;
    card.mask.slot_number = 1;
    card.mask.port_index = port;
    card.mask.global_port_index = port;
    card.rcv_index = index;
    // The product is matched with a cabinet's parameter id, 7 in the tests.
    card.quenda_tv_sid = static_cast<int32_t>(product);
    card.calibration_type = calib;
    card.serial_number = "SN" + std::to_string(port) + "-" + std::to_string(index);
    return card;
}

inline SDColorGamutInfo Shifted(float delta)
{
    SDColorGamutInfo g;
    for (float* v : {&g.rb, &g.rx, &g.ry, &g.gb, &g.gx, &g.gy, &g.bb, &g.bx, &g.by, &g.wb, &g.wx, &g.wy})
        *v += delta;
    return g;
}

}  // namespace layout_test
