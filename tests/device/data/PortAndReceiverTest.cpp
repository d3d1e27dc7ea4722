#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "device/COutputPort.h"
#include "device/CRcvStatusData.h"

namespace {

SOutputPort Port(int slot, int index, int global)
{
    SOutputPort p;
    p.mask = SOutputMask{slot, 1, index, global};
    return p;
}

TEST(OutputPortTest, ReplacingThePortSet)
{
    COutputPort ports;
    std::vector<SOutputPort> none;
    EXPECT_FALSE(ports.SetOutputPortInfos(none));
    SOutputPort a = Port(1, 0, 0), dup = Port(1, 0, 0);
    dup.ePortType = 9;
    std::vector<SOutputPort> list{a, dup, Port(1, 1, 5)};
    EXPECT_TRUE(ports.SetOutputPortInfos(list));
    EXPECT_EQ(ports.GetOutputPortType(a.mask), 0);  // the first of two with one mask is kept
    EXPECT_FALSE(ports.SetOutputPortInfos(list));
    list[0].dSpeed = 1e-7;  // within the tolerance of the record comparison
    EXPECT_FALSE(ports.SetOutputPortInfos(list));
    EXPECT_TRUE(ports.SetNetworkPortSpeed(a.mask, 1e-7));  // but the speed setter is exact
    EXPECT_FALSE(ports.SetNetworkPortSpeed(a.mask, 1e-7));
    EXPECT_TRUE(ports.SetNetworkPortSpeed(a.mask, std::nan("")));
    EXPECT_TRUE(ports.SetNetworkPortSpeed(a.mask, std::nan("")));
    EXPECT_EQ(ports.GetMaxPortCount(), 6);
    EXPECT_EQ(ports.GetAccessPortCount(), 2);
    EXPECT_TRUE(ports.SetOutputPortInfos(none));
    EXPECT_EQ(ports.GetAccessPortCount(), 0);
    EXPECT_EQ(ports.GetMaxPortCount(), 0);
}

TEST(OutputPortTest, MaskLookups)
{
    COutputPort ports;
    SOutputPort a = Port(1, 0, 0), b = Port(1, 1, 0);
    b.bHasFixedBackup = true;
    b.fixedBackup.mask = SOutputMask{2, 1, 0, 7};
    b.fixedBackup.bConnected = true;
    b.ePortType = 3;
    std::vector<SOutputPort> list{a, b};
    ports.SetOutputPortInfos(list);
    EXPECT_EQ(ports.GetMaxPortCount(), 2);
    for (int n : {-1, 2})
        EXPECT_EQ(ports.GetAccessPortMask(n), SOutputMask()) << n;
    EXPECT_EQ(ports.GetAccessPortMask(1), b.mask);
    const SOutputMask backup = ports.GetOutputPortMask(7);
    EXPECT_EQ(backup, b.fixedBackup.mask);
    EXPECT_EQ(ports.GetOutputPortType(backup), 0);
    EXPECT_TRUE(ports.IsPortConnected(backup));
    SOutputPort out;
    ASSERT_TRUE(ports.GetOutputPortInfo(backup, out));
    EXPECT_EQ(out.mask, b.mask);
    EXPECT_EQ(out.ePortType, 3);
    EXPECT_TRUE(ports.SetNetworkportConnected(backup, true));  // fixed backup: always true
    EXPECT_FALSE(ports.SetNetworkportConnected(SOutputMask{9, 9, 9, 9}, true));
    EXPECT_EQ(ports.GetNetworkPortColor(SOutputMask{9, 9, 9, 9}), (SColor{0, 0, 0, 255}));
    EXPECT_EQ(ports.GetNetworkPortSpeed(SOutputMask{9, 9, 9, 9}), 1.0);
    EXPECT_EQ(ports.GetOutputPortMask(8), SOutputMask());
}

TEST(OutputPortTest, FibreBackupPropagatesToPorts)
{
    COutputPort ports;
    std::vector<SOutputPort> list;
    for (int i = 0; i < 5; ++i)
        list.push_back(Port(1, i, i));
    ports.SetOutputPortInfos(list);
    SOutputFiber primary, backupFibre;
    primary.mask = SOutputMask{5, 2, 0, 0};
    primary.vecNetPorts = {list[0].mask, list[1].mask};
    backupFibre.mask = SOutputMask{5, 2, 1, 1};
    backupFibre.vecNetPorts = {list[2].mask, list[3].mask, list[4].mask};
    std::vector<SOutputFiber> fibres{primary, backupFibre};
    EXPECT_TRUE(ports.SetFiberInfos(fibres));
    EXPECT_FALSE(ports.SetFiberInfos(fibres));
    EXPECT_TRUE(ports.SetFiberBackup(backupFibre.mask, true, primary.mask, true));
    EXPECT_TRUE(ports.GetNetworkPortBackup(list[2].mask));
    EXPECT_EQ(ports.GetPortBackupPrimaryMask(list[2].mask), list[0].mask);
    EXPECT_EQ(ports.GetPortBackupPrimaryMask(list[3].mask), list[1].mask);
    EXPECT_TRUE(ports.GetNetworkPortBackup(list[4].mask));
    EXPECT_EQ(ports.GetPortBackupPrimaryMask(list[4].mask), SOutputMask());  // primary has only two
    // Unchanged flag and primary: false, even though the ports disagree.
    ports.SetNetworkPortBackup(list[2].mask, false, SOutputMask());
    EXPECT_FALSE(ports.SetFiberBackup(backupFibre.mask, true, primary.mask, true));
    EXPECT_FALSE(ports.GetNetworkPortBackup(list[2].mask));
    // Clearing keeps the ports' primary masks.
    EXPECT_TRUE(ports.SetFiberBackup(backupFibre.mask, false, SOutputMask(), true));
    EXPECT_FALSE(ports.GetNetworkPortBackup(list[3].mask));
    EXPECT_EQ(ports.GetPortBackupPrimaryMask(list[3].mask), list[1].mask);
    EXPECT_EQ(ports.GetOutputFiberMask(1), backupFibre.mask);
    EXPECT_EQ(ports.GetFiberInfo(SOutputMask{9, 9, 9, 9}).mask, SOutputMask());
    EXPECT_FALSE(ports.SetFiberBackup(SOutputMask{9, 9, 9, 9}, true, primary.mask, true));
}

SOutputMask PortMask(int global) { return SOutputMask{1, 1, global, global}; }

SReceiverStatus Card(int global, int index)
{
    SReceiverStatus r;
    r.mask = PortMask(global);
    r.rcv_index = index;
    r.temperature = 30.0;
    return r;
}

TEST(RcvStatusDataTest, EmptyStore)
{
    CRcvStatusData s;
    EXPECT_FALSE(s.GetSeamEnable());
    std::vector<SReceiverStatus> v;
    s.GetAllReceiversInfo(v);
    EXPECT_TRUE(v.empty());
    CRcvStatusData::PortRcvMap m;
    s.GetAllReceiversInfo(m);
    EXPECT_TRUE(m.empty());
    EXPECT_TRUE(s.SetAllReceiverCalibType(1));
    EXPECT_TRUE(s.SetSeamEnable(true));
    EXPECT_TRUE(s.ClearAllReceiverUpgradeStatus());
    EXPECT_TRUE(s.ClearCableError(SOutputMask()));
    std::vector<SReceiverStatus> none;
    EXPECT_FALSE(s.SetReceiverInfos(none));
}

TEST(RcvStatusDataTest, WhatCountsAsAChange)
{
    struct Case {
        const char* what;
        void (*change)(SReceiverStatus&);
        bool changed;
    };
    const Case cases[] = {
        {"temperature 5e-7", [](SReceiverStatus& r) { r.temperature += 0.0000005; }, false},
        {"temperature 0.01", [](SReceiverStatus& r) { r.temperature += 0.01; }, true},
        {"humidity 0.01", [](SReceiverStatus& r) { r.humidity += 0.01; }, true},
        {"work time", [](SReceiverStatus& r) { r.work_time += 1; }, true},
        {"frame sum", [](SReceiverStatus& r) { r.frame_sum += 5; }, false},
        {"error frames", [](SReceiverStatus& r) { r.error_frame_count += 5; }, false},
        {"brightness", [](SReceiverStatus& r) { r.brightness = 0.5f; }, false},
        {"serial", [](SReceiverStatus& r) { r.serial_number = "x"; }, true},
        {"gamut 1e-5", [](SReceiverStatus& r) { r.after_gamut.rx += 1e-5f; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SReceiverStatus changed = Card(0, 0);
        c.change(changed);
        {
            CRcvStatusData s;
            ASSERT_TRUE(s.AddReceiverInfo(PortMask(0), Card(0, 0)));
            // The change count moves with a change only: readers that saw it keep their copy.
            const uint64_t count = s.ChangeCount();
            EXPECT_EQ(s.AddReceiverInfo(PortMask(0), changed), c.changed);
            EXPECT_EQ(s.ChangeCount() != count, c.changed);
            SReceiverStatus out;
            ASSERT_TRUE(s.GetReceiverInfo(PortMask(0), 0, out));
            EXPECT_EQ(out.frame_sum, c.changed ? changed.frame_sum : 0);
        }
        {
            CRcvStatusData s;
            std::vector<SReceiverStatus> list{Card(0, 0)};
            ASSERT_TRUE(s.SetReceiverInfos(list));
            list[0] = changed;
            uint64_t count = s.ChangeCount();
            EXPECT_EQ(s.SetReceiverInfos(list), c.changed);
            EXPECT_EQ(s.ChangeCount() != count, c.changed);
            CRcvStatusData::RcvMap port{{0, changed}};
            count = s.ChangeCount();
            EXPECT_FALSE(s.SetPortReceiversInfo(PortMask(0), port));  // now stored or equal
            std::vector<SReceiverStatus> same{changed};
            EXPECT_FALSE(s.AddReceiverInfos(same));
            EXPECT_EQ(s.ChangeCount(), count);
            port[0] = Card(0, 1);
            EXPECT_TRUE(s.SetPortReceiversInfo(PortMask(0), port));
            EXPECT_NE(s.ChangeCount(), count);
        }
    }
}

TEST(RcvStatusDataTest, RemovingCardsAndPorts)
{
    CRcvStatusData s;
    s.AddReceiverInfo(PortMask(0), Card(0, 0));
    EXPECT_TRUE(s.RemoveReceiverInfo(PortMask(0), 0));
    const uint64_t count = s.ChangeCount();
    EXPECT_FALSE(s.RemoveReceiverInfo(PortMask(0), 0));
    EXPECT_EQ(s.ChangeCount(), count);
    CRcvStatusData::PortRcvMap m;
    s.GetAllReceiversInfo(m);
    EXPECT_EQ(m.size(), 1u);  // the port stays without cards
    s.AddReceiverInfo(PortMask(0), Card(0, 0));
    std::vector<SReceiverMask> masks{SReceiverMask{PortMask(0), 0}};
    EXPECT_TRUE(s.RemoveReceiverInfos(masks));
    s.GetAllReceiversInfo(m);
    EXPECT_TRUE(m.empty());
    EXPECT_FALSE(s.RemoveReceiverInfos(masks));
    CRcvStatusData::RcvMap empty;
    EXPECT_FALSE(s.SetPortReceiversInfo(PortMask(3), empty));
    s.GetAllReceiversInfo(m);
    EXPECT_EQ(m.count(PortMask(3)), 1u);
}

TEST(RcvStatusDataTest, ReceiverSettersAndLookups)
{
    CRcvStatusData s;
    const SOutputMask a{1, 1, 0, 4}, b{2, 1, 0, 4};  // two ports with one global index
    s.AddReceiverInfo(a, Card(4, 0));
    SReceiverStatus cb = Card(4, 1);
    cb.mask = b;
    s.AddReceiverInfo(b, cb);
    SReceiverStatus out;
    for (auto [port, card] : {std::pair{-1, 0}, std::pair{4, -1}, std::pair{4, 1}})
        EXPECT_FALSE(s.GetReceiverInfo(port, card, out)) << port << "," << card;
    EXPECT_TRUE(s.GetReceiverInfo(4, 0, out));

    EXPECT_FALSE(s.SetReceiverTestPattern(a, 0, 0, 0.000009f));
    EXPECT_TRUE(s.SetReceiverTestPattern(a, 0, 0, 0.00002f));
    EXPECT_TRUE(s.SetReceiverBeacon(a, 0, true));
    EXPECT_FALSE(s.SetReceiverBeacon(a, 0, true));
    EXPECT_FALSE(s.SetReceiverBeacon(a, 7, true));
    EXPECT_TRUE(s.SetReceiverBrightness(a, 0, std::nanf("")));
    EXPECT_TRUE(s.SetReceiverBrightness(a, 0, std::nanf("")));

    SDColorGamutInfo before, after;
    EXPECT_FALSE(s.SetReceiverCalibData(a, 0, before, after));
    SReceiverStatus nanCard = Card(4, 2);
    nanCard.mask = a;
    nanCard.origin_gamut.rx = std::nanf("");
    s.AddReceiverInfo(a, nanCard);
    EXPECT_TRUE(s.SetReceiverCalibData(a, 2, before, after));
    ASSERT_TRUE(s.GetReceiverInfo(a, 2, out));
    EXPECT_FALSE(std::isnan(out.origin_gamut.rx));

    SDModuleInfo module;
    module.jx_index = 3;
    module.in_index = 1;
    EXPECT_TRUE(s.SetReceiverModuleInfo(a, 0, 0, module));
    EXPECT_FALSE(s.SetReceiverModuleInfo(a, 0, 0, module));
    SDColorGamutInfo g;
    g.wx = 0.3f;
    EXPECT_TRUE(s.SetReceiverModuleColorGamut(true, a, 0, 3, 1, g));
    EXPECT_TRUE(s.SetReceiverModuleColorGamut(true, a, 0, 3, 1, g));
    EXPECT_FALSE(s.SetReceiverModuleColorGamut(true, a, 0, 3, 2, g));
    SDModuleInfo m;
    ASSERT_TRUE(s.GetReceiverModuleInfo(a, 0, 0, m));
    EXPECT_FLOAT_EQ(m.after_gamut.wx, 0.3f);
}

TEST(RcvStatusDataTest, ParameterIdOfACard)
{
    struct Case {
        int16_t moduleSid;
        bool moduleValid;
        uint32_t id;
    };
    for (const Case& c : {Case{0, true, 0x10207}, Case{9, true, 0x10209}, Case{9, false, 0x10207}}) {
        CRcvStatusData s;
        SReceiverStatus r = Card(0, 0);
        r.manufacture_id = 1;
        r.product_family = 2;
        r.quenda_tv_sid = 7;
        SDModuleInfo module;
        module.valid = c.moduleValid;
        module.quendaTVSID = c.moduleSid;
        r.module_infos[0] = module;
        s.AddReceiverInfo(r.mask, r);
        EXPECT_TRUE(s.IsParamIDExist(c.id)) << std::hex << c.id;
        EXPECT_FALSE(s.IsParamIDExist(c.id + 1));
    }
}

TEST(RcvStatusDataTest, AdjustAndClear)
{
    CRcvStatusData s;
    s.AddReceiverInfo(PortMask(0), Card(0, 0));
    s.AddReceiverInfo(PortMask(1), Card(1, 0));
    std::vector<SOutputPort> ports(2);
    ports[0].mask = PortMask(0);
    ports[1].mask = PortMask(2);
    s.AdjustRcvStore(ports);
    CRcvStatusData::PortRcvMap m;
    s.GetAllReceiversInfo(m);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[PortMask(0)].size(), 1u);
    EXPECT_TRUE(m[PortMask(2)].empty());
    SReceiverStatus r = Card(0, 1);
    r.frame_sum = 10;
    r.error_frame_count = 3;
    s.AddReceiverInfo(PortMask(0), r);
    EXPECT_FALSE(s.ClearCableError(PortMask(5)));
    EXPECT_TRUE(s.ClearCableError(PortMask(0)));
    SReceiverStatus out;
    s.GetReceiverInfo(PortMask(0), 1, out);
    EXPECT_EQ(out.frame_sum, 0);
    EXPECT_EQ(out.error_frame_count, 0);
    s.ClearReceiverInfos(0);
    s.GetAllReceiversInfo(m);
    EXPECT_TRUE(m[PortMask(0)].empty());
    s.ClearReceiverInfos();
    s.GetAllReceiversInfo(m);
    EXPECT_TRUE(m.empty());
}

TEST(RcvStatusDataTest, SimulatedCards)
{
    CRcvStatusData s;
    const SOutputMask port = PortMask(2);
    SReceiverStatus extra = Card(2, 9);
    s.AddReceiverInfo(port, extra);
    s.CreateSimulateData(port);
    CRcvStatusData::RcvMap cards;
    s.GetPortReceiversInfo(port, cards);
    ASSERT_EQ(cards.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        const SReceiverStatus& c = cards.at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(c.rcv_index, i);
        EXPECT_EQ(c.mask, port);
        EXPECT_EQ(c.rcv_type, 53);
        EXPECT_EQ(c.serial_number, "1.0");
        EXPECT_EQ(c.voltage_infos.size(), 4u);
        EXPECT_EQ(c.power_infos.size(), 4u);
        EXPECT_EQ(c.fan_infos.size(), 2u);
        ASSERT_EQ(c.module_infos.size(), 4u);
        EXPECT_GE(c.temperature, 20.0);
        EXPECT_LE(c.temperature, 89.9 + 1e-9);
        EXPECT_GE(c.humidity, 0.0);
        EXPECT_LE(c.humidity, 99.9 + 1e-9);
        EXPECT_LE(c.error_frame_count, 4);
        if (i < 3) {
            EXPECT_EQ(c.error_frame_count, 0);
        }
        EXPECT_EQ(c.frame_sum, 8900000);
        EXPECT_EQ(c.work_time, 4334);
        const SDModuleInfo& m3 = c.module_infos.at(3);
        EXPECT_EQ(m3.offset_x, 128);
        EXPECT_EQ(m3.offset_y, 128);
        EXPECT_EQ(m3.width, 128);
        EXPECT_EQ(m3.height, 128);
        EXPECT_EQ(c.module_infos.at(1).offset_x, 128);
        EXPECT_EQ(c.module_infos.at(1).offset_y, 0);
    }
}

}  // namespace
