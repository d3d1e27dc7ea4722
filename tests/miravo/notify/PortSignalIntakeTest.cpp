// Output-port connection and input-signal intake sequences.
#include <gtest/gtest.h>

#include "miravo/miravoToHost.h"
#include "miravo/notify/IntakeFixture.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace port_signal_intake_test {

namespace {

// The last number of a mask is what the tests read back as global_port_index: 0, 1 and 2 for the
// ports, 10 for the fibre. The backups carry 40 and 11, so a record listed under the backup's own
// mask would fail those checks.
const SOutputMask kP1{2, 0x81, 0, 0};
const SOutputMask kP2{2, 0x81, 1, 1};
const SOutputMask kP3{2, 0x81, 2, 2};
const SOutputMask kP1Backup{3, 0x81, 0, 40};
const SOutputMask kF1{6, 0x87, 0, 10};
const SOutputMask kF1Backup{6, 0x87, 1, 11};

class PortIntakeTest : public IntakeTest {
protected:
    // Seeds three ports and one fibre. kP2 and the fibre start connected; kP1, kP3 and both
    // backups keep the default flag. The tests depend on this start: reporting kP1 as connected is
    // a change, and so is reporting kP2 as gone.
    void SetUp() override
    {
        IntakeTest::SetUp();
        std::vector<SOutputPort> ports(3);
        ports[0].mask = kP1;
        ports[0].bHasFixedBackup = true;
        ports[0].fixedBackup.mask = kP1Backup;
        ports[1].mask = kP2;
        ports[1].bConnected = true;
        ports[2].mask = kP3;
        device->SetOutputPortInfos(ports);
        SOutputFiber fiber;
        fiber.mask = kF1;
        fiber.bConnected = true;
        fiber.bHasFixedBackup = true;
        fiber.fixedBackup.mask = kF1Backup;
        device->SetFiberInfos({fiber});
        // Takes away whatever the seeding queued, so that the first report() returns its own
        // frames alone.
        pushed();
    }
    // Runs one complete connection report and returns the frames it caused. A port left out of the
    // report keeps its state: the first report in PortsComeAndGo names kP1 alone, and the
    // connected kP2 is not missed. Signals behave the other way, see Report below.
    std::vector<SPushToHostFrame> report(const std::vector<std::pair<SOutputMask, bool>>& ports,
                                         const std::vector<std::pair<SOutputMask, bool>>& fibers)
    {
        helper->SetPortConnectBegin();
        for (const auto& [m, on] : fibers) helper->SetFiberConnect(m, on);
        for (const auto& [m, on] : ports) helper->SetPortConnect(m, on);
        helper->SetPortConnectFinished();
        return pushed();
    }
};

// Checks the id and parses the payload. It uses EXPECT because gtest's fatal ASSERT needs a
// function returning void, so after a failure it still returns a message, perhaps an empty one.
// Callers therefore assert the entry count before they index into it.
ResponseFrame::COutputportAdd addOf(const SPushToHostFrame& f)
{
    ResponseFrame::COutputportAdd m;
    EXPECT_EQ(f.id, 0x010401u);
    EXPECT_TRUE(m.ParseFromArray(f.data.data(), static_cast<int>(f.data.size())));
    return m;
}
ResponseFrame::COutputportMiss missOf(const SPushToHostFrame& f)
{
    ResponseFrame::COutputportMiss m;
    EXPECT_EQ(f.id, 0x010402u);
    EXPECT_TRUE(m.ParseFromArray(f.data.data(), static_cast<int>(f.data.size())));
    return m;
}

}  // namespace

TEST_F(PortIntakeTest, PortsComeAndGo)
{
    auto frames = report({{kP1, true}}, {});
    ASSERT_EQ(frames.size(), 1u);
    auto add = addOf(frames[0]);
    ASSERT_EQ(add.add_ports_size(), 1);
    EXPECT_TRUE(add.add_ports(0).is_connected());
    EXPECT_EQ(add.add_ports(0).global_port_index(), 0);
    EXPECT_TRUE(report({{kP1, true}}, {}).empty()) << "reported again: nothing";

    // kP2 was seeded as connected, so this is a real loss and not a repeat.
    frames = report({{kP2, false}}, {});
    ASSERT_EQ(frames.size(), 1u);
    auto miss = missOf(frames[0]);
    ASSERT_EQ(miss.miss_ports_size(), 1);
    EXPECT_EQ(miss.miss_ports(0).global_port_index(), 1);
    EXPECT_FALSE(device->IsPortConnected(kP2));

    // Two appear and one goes in one report: one add with both, then one miss.
    report({{kP1, false}, {kP2, false}, {kP3, false}}, {});
    // Sets kP1 connected in the model directly, without a report, so that the next report has a
    // connected port to lose while kP2 and kP3 come up.
    device->SetNetworkportConnected(kP1, true);
    frames = report({{kP1, false}, {kP2, true}, {kP3, true}}, {});
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(addOf(frames[0]).add_ports_size(), 2);
    EXPECT_EQ(missOf(frames[1]).miss_ports_size(), 1);

    EXPECT_TRUE(report({{kP2, true}, {kP3, true}}, {}).empty()) << "no changes send nothing";
}

TEST_F(PortIntakeTest, RepeatsBackupsAndUnknownMasks)
{
    // The same mask twice: the last value counts.
    helper->SetPortConnectBegin();
    // kP3 is already disconnected, so false alone would change nothing. The single add below can
    // come only from the later true.
    helper->SetPortConnect(kP3, false);
    helper->SetPortConnect(kP3, true);
    helper->SetPortConnectFinished();
    auto frames = pushed();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(addOf(frames[0]).add_ports_size(), 1);

    // A port and its fixed backup: listed once, as the primary's record.
    frames = report({{kP1, true}, {kP1Backup, true}}, {});
    ASSERT_EQ(frames.size(), 1u);
    auto add = addOf(frames[0]);
    ASSERT_EQ(add.add_ports_size(), 1);
    // Index 0 is kP1's; the backup's 40 would mean that the pair was listed under the wrong mask.
    EXPECT_EQ(add.add_ports(0).global_port_index(), 0);
    EXPECT_TRUE(add.add_ports(0).is_exist_fixed_backup());

    // A mask the model does not hold: an added entry of default values.
    frames = report({{SOutputMask{9, 9, 9, 99}, true}}, {});
    ASSERT_EQ(frames.size(), 1u);
    add = addOf(frames[0]);
    ASSERT_EQ(add.add_ports_size(), 1);
    // The unknown mask ends in 99, yet the entry shows -1: the record is not filled from the
    // reported mask.
    EXPECT_EQ(add.add_ports(0).global_port_index(), -1);
}

TEST_F(PortIntakeTest, Fibres)
{
    // The backup comes up while the main fibre is unchanged.
    auto frames = report({}, {{kF1, true}, {kF1Backup, true}});
    ASSERT_EQ(frames.size(), 1u);
    auto add = addOf(frames[0]);
    ASSERT_EQ(add.add_fibers_size(), 1);
    EXPECT_TRUE(add.add_fibers(0).fixed_backup_port().is_connected());
    EXPECT_TRUE(add.add_fibers(0).is_connected());

    // Main lost, backup back after a loss: miss of the main, add of the fibre.
    report({}, {{kF1Backup, false}});
    // The report before this one put the backup down, so here the main goes and the backup comes
    // in the same report. Both frames name fibre 10: the add carries the whole fibre for its
    // backup's sake, the miss tells the loss of the main.
    frames = report({}, {{kF1, false}, {kF1Backup, true}});
    ASSERT_EQ(frames.size(), 2u);
    add = addOf(frames[0]);
    ASSERT_EQ(add.add_fibers_size(), 1);
    EXPECT_EQ(add.add_fibers(0).global_port_index(), 10);
    auto miss = missOf(frames[1]);
    ASSERT_EQ(miss.miss_fibers_size(), 1);
    EXPECT_EQ(miss.miss_fibers(0).global_port_index(), 10);
    std::map<SOutputMask, SOutputFiber> fibers;
    // The two flags are checked in the model as well, because the main and its backup share one
    // record there and must change independently.
    device->GetAllFiberInfo(fibers);
    EXPECT_FALSE(fibers.at(kF1).bConnected);
    EXPECT_TRUE(fibers.at(kF1).fixedBackup.bConnected);
}

namespace {

// The parameter order is not the member order: sameBoard comes last here so that it can default to
// 0, but it is the third member. mask(1, 17, 0, 1, 4) builds {1, 17, 4, 0, 1}.
SSignalMask mask(int slot, int type, int index, int signal, int sameBoard = 0)
{
    return SSignalMask{slot, type, sameBoard, index, signal};
}

class SignalIntakeTest : public IntakeTest {
protected:
    // Empties the signal list so that the stored counts in the tests start from zero, then drops
    // the frames this may have queued.
    void SetUp() override
    {
        IntakeTest::SetUp();
        std::vector<SInputSignal> none;
        device->SetInputSignalInfos(none);
        pushed();
    }
    void seed(std::vector<SInputSignal> signals) { device->SetInputSignalInfos(signals); }
    std::vector<SInputSignal> stored()
    {
        std::vector<SInputSignal> signals;
        device->GetInputSignalInfos(signals);
        return signals;
    }
    // One signal report. A stored signal on the disconnected list stays stored with its flag
    // cleared, while a connected one named on neither list is missed and removed. The two cases
    // "connected reported disconnected" and "connected named nowhere" show the difference.
    struct Report {
        std::vector<std::pair<SSignalMask, SCnntSignalStatus>> connected;
        std::vector<SSignalMask> disconnected;
    };
    std::vector<SPushToHostFrame> report(const Report& r)
    {
        helper->SetSignalUpdateBegin();
        for (const auto& [m, s] : r.connected) helper->AddCnntSignalStatus(m, s);
        for (const auto& m : r.disconnected) helper->AddDisCnntSignal(m);
        helper->SetSignalUpdateFinished();
        return pushed();
    }
};

// Leaves the status at its defaults. The cases that seed a connected signal, report 60.0 and
// expect no frame rely on the default frame rate being 60.
SInputSignal signalOf(const SSignalMask& m, bool connected)
{
    SInputSignal s;
    s.mask = m;
    s.bConnected = connected;
    s.colorAdjust.iContrast = 77;  // a setting that must survive
    return s;
}

SCnntSignalStatus statusWith(double rate, int interfaceType = 0)
{
    SCnntSignalStatus s;
    s.dFrameRate = rate;
    s.iInterfaceType = interfaceType;
    return s;
}

}  // namespace

TEST_F(SignalIntakeTest, Sequences)
{
    const SSignalMask a = mask(1, 17, 0, 1);
    const SSignalMask b = mask(1, 17, 1, 1);
    struct Case {
        const char* name;
        std::vector<SInputSignal> seeded;
        Report report;
        std::vector<uint32_t> ids;
        size_t storedCount;
    };
    // The ids are compared in order: adds, then misses, then changes. Signals get one frame
    // apiece, so the empty report over two connected signals gives 0x010302 twice, where ports
    // would share one frame. The frame rate tolerance lies between 1e-7 and 1e-5. A reported
    // same-board index of 3 still finds the signal stored with 0, so that member takes no part in
    // the match. On the ST 2110 board a signal of another type is dropped from the report and also
    // leaves the store.
    const Case cases[] = {
        {"disconnected signal reported connected", {signalOf(a, false)}, {{{a, statusWith(50.0)}}, {}}, {0x010301}, 1},
        {"only the interface type differs", {signalOf(a, true)}, {{{a, statusWith(60.0, 3)}}, {}}, {}, 1},
        {"frame rate 1e-7 off", {signalOf(a, true)}, {{{a, statusWith(60.0 + 1e-7)}}, {}}, {}, 1},
        {"frame rate 1e-5 off", {signalOf(a, true)}, {{{a, statusWith(60.0 + 1e-5)}}, {}}, {0x010303}, 1},
        {"connected reported disconnected", {signalOf(a, true)}, {{}, {mask(1, 17, 0, 1, 4)}}, {0x010302}, 1},
        {"connected named nowhere", {signalOf(a, true), signalOf(b, false)}, {{{b, statusWith(60.0)}}, {}},
         {0x010301, 0x010302}, 1},
        {"unknown mask reported connected", {}, {{{a, statusWith(60.0)}}, {}}, {0x010301}, 1},
        {"same-board index differs", {signalOf(a, false)}, {{{mask(1, 17, 0, 1, 3), statusWith(60.0)}}, {}},
         {0x010301}, 1},
        {"empty report", {signalOf(a, true), signalOf(b, true)}, {}, {0x010302, 0x010302}, 0},
        {"add, miss, change in order", {signalOf(a, true), signalOf(b, false), signalOf(mask(2, 17, 0, 1), true)},
         {{{b, statusWith(60.0)}, {mask(2, 17, 0, 1), statusWith(30.0)}}, {}}, {0x010301, 0x010302, 0x010303}, 2},
        {"ST 2110 board drops other signal types", {}, {{{mask(5, 45, 0, 1), statusWith(60.0)},
                                                         {mask(5, 45, 1, 3), statusWith(60.0)}}, {}}, {0x010301}, 1},
        {"ST 2110 board, stored HDMI signal", {signalOf(mask(5, 45, 0, 1), false)},
         {{{mask(5, 45, 0, 1), statusWith(60.0)}}, {}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the store, seeds it and discards the frames, so no case sees what the one before
        // it left behind.
        std::vector<SInputSignal> none;
        device->SetInputSignalInfos(none);
        seed(c.seeded);
        pushed();
        EXPECT_EQ(ids(report(c.report)), c.ids);
        EXPECT_EQ(stored().size(), c.storedCount);
    }
}

TEST_F(SignalIntakeTest, MergedRecordsAndNotificationBytes)
{
    const SSignalMask a = mask(1, 17, 0, 1);
    seed({signalOf(a, false)});
    SCnntSignalStatus now = statusWith(59.94);
    now.iWidth = 3840;
    auto frames = report({{{a, now}}, {}});
    ASSERT_EQ(frames.size(), 1u);
    auto kept = stored();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].bConnected);
    EXPECT_EQ(kept[0].status.iWidth, 3840);
    EXPECT_EQ(kept[0].colorAdjust.iContrast, 77) << "settings survive the intake";
    // The frame is compared with bytes built from the stored record, which ties the notification
    // to the merged signal, contrast 77 included, and not just to the reported status.
    EXPECT_EQ(frames[0].data, miravoToHost::getInputSourceAdd(kept[0]).data);

    // Reported disconnected: missed with the stored mask, kept with its status.
    frames = report({{}, {mask(1, 17, 0, 1, 6)}});
    ASSERT_EQ(frames.size(), 1u);
    // The report named same-board index 6, but the bytes are built from a, whose index is 0: the
    // miss must carry the mask the model holds.
    EXPECT_EQ(frames[0].data, miravoToHost::getInputSourceMiss(a).data);
    kept = stored();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(kept[0].bConnected);
    EXPECT_EQ(kept[0].status.iWidth, 3840);

    // The same mask twice: the second status wins.
    helper->SetSignalUpdateBegin();
    helper->AddCnntSignalStatus(a, statusWith(24.0));
    helper->AddCnntSignalStatus(a, statusWith(25.0));
    helper->SetSignalUpdateFinished();
    // Had the first status won, 24.0 would be stored.
    EXPECT_DOUBLE_EQ(stored()[0].status.dFrameRate, 25.0);
}

}  // namespace port_signal_intake_test
