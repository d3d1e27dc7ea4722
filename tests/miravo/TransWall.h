#pragma once
// A chassis for the translator's receiving-card calculations, built for each
// test: a type-135 board in slot 5 (device ports 0..3, fixed backups
// 40..43, flat 0..3) and a net-port board in slot 6 (device ports 4..11,
// flat 4..11, flat 5 recorded as the backup of flat 4); a fresh output group
// in use; cabinets, groups, receivers and cabinet parameters in the device
// model.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/SimulatorModel.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "device/CProcessorKind.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/ChassisSupport.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"

namespace transwall {

using testmodel::model;

// A device model whose cabinet parameters take the custom gamut only when
// flagged so (the service's own model answers yes for every parameter).
class CFlaggedGamutDevice : public CProcessorKind<PROCESSOR::ProcType_Kestin> {
public:
    CFlaggedGamutDevice() : CProcessorKind(SUUID(), true) {}
    bool IsUseCustomColorGamut(unsigned int id) override { return m_custom.count(id) > 0; }
    std::set<unsigned int> m_custom;
};

// The device model and translator the helpers use: the service's, or a
// test's own while it is set.
inline CDeviceBase*& deviceInUse()
{
    static CDeviceBase* d = nullptr;
    return d;
}
inline CMiravoTrans*& transInUse()
{
    static CMiravoTrans* t = nullptr;
    return t;
}
inline CDeviceBase* device()
{
    return deviceInUse() != nullptr ? deviceInUse() : CMiravoBase::getInstance()->getHelper()->getDeviceBase();
}
inline CMiravoTrans* trans()
{
    return transInUse() != nullptr ? transInUse() : CMiravoBase::getInstance()->getHelper()->GetMiravoTrans();
}
inline std::shared_ptr<COutputPortSimulator> port(uint8_t d) { return model()->getOutputPortSimulator(d, 1); }
inline CRcvCardSimulator* cards() { return CDeviceSimulator::m_helper.getRcvCardSimulator(); }

constexpr uint8_t kBackSlot = 241;
constexpr uint8_t kFibreSlot = 5;
constexpr uint8_t kNetSlot = 6;

inline SOutputMask mask(int slot, int type, int onBoard, int global)
{
    SOutputMask m;
    m.slot_number = slot;
    m.board_type = type;
    m.port_index = onBoard;
    m.global_port_index = global;
    return m;
}

class TransWall : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        ASSERT_NE(trans(), nullptr);
        m_groups = CDeviceSimulator::m_helper.m_outputGroups;
        m_groupIdx = CDeviceSimulator::m_helper.m_curOutputGroupIdx;
        m_group = std::make_shared<COutputGroup>();
        CDeviceSimulator::m_helper.m_outputGroups = {m_group};
        CDeviceSimulator::m_helper.m_curOutputGroupIdx = 0;

        auto* back = dynamic_cast<CBackBoardSimulator*>(
            model()->createSubBoardSimulator(kBackSlot, 241, EBoardSet_BackBoard, 1).get());
        ASSERT_NE(back, nullptr);
        tagSBoardCntAndSlot ranges;
        ranges.outputBoardCnt = 2;
        ranges.outputSlotStart = kFibreSlot;
        ranges.outputSlotEnd = kNetSlot + 1;
        back->SetBoardCntAndSlot(ranges);
        auto* fibre = dynamic_cast<COutputBoardSimulator*>(
            model()->createSubBoardSimulator(kFibreSlot, 135, EBoardSet_VideoOutputBoard, 1).get());
        for (uint8_t i = 0; i < 4; ++i) {
            fibre->createOutputPortSimulator(129, i, 0xFF, 0);
        }
        for (uint8_t i = 0; i < 4; ++i) {
            fibre->createOutputPortSimulator(129, static_cast<uint8_t>(40 + i), 0xFF, 0);
        }
        auto* net = dynamic_cast<COutputBoardSimulator*>(
            model()->createSubBoardSimulator(kNetSlot, 131, EBoardSet_VideoOutputBoard, 1).get());
        for (uint8_t i = 0; i < 8; ++i) {
            net->createOutputPortSimulator(129, static_cast<uint8_t>(4 + i), 0xFF, 0);
        }
        // A record that ends after the chip index adds chip 0 and leaves the ports.
        for (auto [slot, type] : {std::pair<uint8_t, uint8_t>{kFibreSlot, 135}, {kNetSlot, 131}}) {
            RecordBuilder chip(kBoardInfoChipEnd, slot, type);
            applyBoardRecord(chip);
        }
        for (uint8_t d : allPorts()) {
            tagSSFobOrNobOutputPortBackup b;
            b.backup = (d >= 40 || d == 5) ? 1 : 0;
            port(d)->SetOutputPortBackup(b);
            port(d)->SetAvailabRcvNum(0);
            for (uint16_t c = 0; c < 128; ++c) {
                port(d)->SetRcvCardColor(c, tagSRcvCardRGB{});
            }
        }
        std::vector<SOutputPort> ports;
        for (int i = 0; i < 4; ++i) {
            SOutputPort p;
            p.mask = mask(kFibreSlot, 135, i, i);
            ports.push_back(p);
        }
        for (int i = 0; i < 8; ++i) {
            SOutputPort p;
            p.mask = mask(kNetSlot, 131, i, 4 + i);
            if (i == 1) {
                p.bBackup = true;
                p.primaryMask = mask(kNetSlot, 131, 0, 4);
            }
            ports.push_back(p);
        }
        device()->SetOutputPortInfos(ports);
        clearProject();
        cards()->ClearRcvCardSimulator();
    }
    void TearDown() override
    {
        dropFlaggedDevice();
        for (uint8_t slot : {kBackSlot, kFibreSlot, kNetSlot}) {
            while (model()->DeleteSubBoardSimulator(slot, 0xFE) != 0) {
            }
        }
        clearProject();
        device()->SetOutputPortInfos({});
        cards()->ClearRcvCardSimulator();
        CDeviceSimulator::m_helper.m_outputGroups = m_groups;
        CDeviceSimulator::m_helper.m_curOutputGroupIdx = m_groupIdx;
    }
    static void clearProject()
    {
        device()->DeleteAllCabinet(false);
        device()->DeleteAllGroup();
        device()->ClearReceiverInfos();
        device()->DeleteAllCabinetLibPack();
        device()->SetFailOverRole(0);
        device()->SetBrightnessAdjustType({0, 100});
        device()->ClearUseCustomColorGamut();
    }
    static std::vector<uint8_t> allPorts() { return {0, 1, 2, 3, 40, 41, 42, 43, 4, 5, 6, 7, 8, 9, 10, 11}; }

    // A cabinet parameter in the library.
    static SCabinetParam param(uint32_t id, int maxLuminance)
    {
        SCabinetParam p;
        p.param_id = id;
        p.max_luminance = maxLuminance;
        EXPECT_TRUE(device()->AddCabinetParam(p));
        return p;
    }
    // A cabinet on the flat port at that place of its chain; its id.
    static SUUID cabinet(int flat, int layoutIndex, uint32_t paramType = 0, SUUID group = GetNULL_UUID())
    {
        SCabinetInfo c;
        c.id.data1 = static_cast<uint32_t>(0x7000 + device()->GetCabinetCount());
        c.iPortIndex = flat;
        c.iStringIndex = layoutIndex;
        c.uParamType = paramType;
        c.groupId = group;
        c.position = {layoutIndex * 128, flat * 128};
        EXPECT_TRUE(device()->AddNewCabinet(c));
        return c.id;
    }
    static SUUID group(uint32_t n)
    {
        SGroupInfo g;
        g.id.data1 = 0x9000 + n;
        EXPECT_TRUE(device()->AddNewGroup(g));
        return g.id;
    }

    // From here on the helpers work on the flagged device and its translator.
    void useFlaggedDevice()
    {
        m_flagged = std::make_unique<CFlaggedGamutDevice>();
        m_flaggedTrans = std::make_unique<CMiravoTrans>(m_flagged.get());
        deviceInUse() = m_flagged.get();
        transInUse() = m_flaggedTrans.get();
    }
    void dropFlaggedDevice()
    {
        deviceInUse() = nullptr;
        transInUse() = nullptr;
        m_flaggedTrans.reset();
        m_flagged.reset();
    }

    std::unique_ptr<CFlaggedGamutDevice> m_flagged;
    std::unique_ptr<CMiravoTrans> m_flaggedTrans;
    std::shared_ptr<COutputGroup> m_group;
    std::vector<std::shared_ptr<COutputGroup>> m_groups;
    uint8_t m_groupIdx = 0;
};

}  // namespace transwall
