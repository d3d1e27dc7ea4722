#pragma once
// Two net-port output boards for the receiving-card colour builders, the
// device model they read, and what the builders queue.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "frames/fpga/NetportBatchSupport.h"
#include "frames/output/CompositeFrame.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputPortSimulator.h"
#include "hardware/TestDevice.h"

// Boards of type 131 in slots 7 and 8, each with one chip entry per chip
// and eight net ports (device-wide 0-7 and 8-15).
inline void buildColourChassis(uint8_t chipsPerBoard) { buildOutputBoards({{7, chipsPerBoard, 8, true}, {8, chipsPerBoard, 8, true}}); }

class RcvColourChassis : public ::testing::Test {
public:
    static CDeviceSimulator* model() { return CDeviceSimulator::getInstance(); }
    static CDeviceSimulatorHelper& helper() { return CDeviceSimulator::m_helper; }
    static COutputGroup& group() { return *helper().currentOutputGroup(); }
    static CRcvCardSimulator& cards() { return *helper().getRcvCardSimulator(); }
    static std::shared_ptr<COutputPortSimulator> port(uint8_t e) { return model()->getOutputPortSimulator(e, 1); }

    // Every wrapper queued: those sent alone, then the members of each batch.
    Wrappers queued() const
    {
        Wrappers all = m_route.wrappers();
        for (const auto& frame : m_route.frames()) {
            const Wrappers members = frame->getFrameWrappers();
            all.insert(all.end(), members.begin(), members.end());
        }
        return all;
    }
    // The payloads of the queued wrappers of that command code.
    std::vector<Bytes> payloadsOf(uint8_t code) const
    {
        std::vector<Bytes> out;
        for (const auto& w : queued()) {
            Bytes p = payloadOf(w);
            if (p.at(16) == code) {
                out.push_back(std::move(p));
            }
        }
        return out;
    }

protected:
    virtual uint8_t chipsPerBoard() const { return 1; }
    void SetUp() override
    {
        TestHome::path();
        m_device = testDevice();
        buildColourChassis(chipsPerBoard());
        model()->getMainBoardSimulator(0)->SetOutputType(0);
        helper().m_curOutputGroupIdx = 0;
        group().DeleteLayerInfoInLayerVector(0xFF);
        helper().getBasicData()->EnableLayout(0);
        cards().ClearRcvCardCoeffInfo();
        m_device->SetDynaOnOff(false);
        m_device->SetDynaColorTempAdjust(false);
        CArmToFpgaFrame::m_bOtherSoftWareConnect = false;
        frameroute::install(&m_route);
    }
    void TearDown() override
    {
        frameroute::install(nullptr);
        CArmToFpgaFrame::m_bOtherSoftWareConnect = false;
    }

    CDeviceBase* m_device = nullptr;
    CRecordRoute m_route;
};
