#pragma once
// Input boards for the per-input builders, and the frames the builders queue.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frames/fpga/NetportBatchSupport.h"
#include "hardware/HardwareConversions.h"
#include "hardware/TestDevice.h"

// One port of a test board: its chip and type.
struct SPortSpec {
    uint16_t chipType = 0x10;
    uint8_t chipIdx = 0;
    uint8_t portType = 17;
};

// Ports 0-2 on chip 0, 3-5 on chip 1.
inline std::vector<SPortSpec> sixPortsOnTwoChips()
{
    return {{0x10, 0}, {0x10, 0}, {0x10, 0}, {0x10, 1}, {0x10, 1}, {0x10, 1}};
}

inline void removeInputBoards()
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (const auto& board : model->getInputBoardSimulators(0)) {
        model->DeleteSubBoardSimulator(static_cast<uint8_t>(board->GetSlot()),
                                       static_cast<uint8_t>(board->GetBoardType() + 1));
    }
}

inline std::shared_ptr<CInputBoardSimulator> makeInputBoard(uint8_t slot, uint8_t type,
                                                            const std::vector<SPortSpec>& ports)
{
    auto board = std::dynamic_pointer_cast<CInputBoardSimulator>(
        CDeviceSimulator::getInstance()->createSubBoardSimulator(slot, type, EBoardSet_VideoInputBoard, 1));
    for (size_t i = 0; i < ports.size(); ++i) {
        board->CreateInputPortSimulator(ports[i].portType, static_cast<uint8_t>(i), ports[i].chipType,
                                        ports[i].chipIdx);
    }
    return board;
}

// Standard output: what a python3 script prints for its arguments; the
// script is written below the test home.
inline std::string python3(const std::string& name, const std::string& script, const std::string& args)
{
    const std::string path = (TestHome::path() / name).string();
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    std::string out;
    if (FILE* p = ::popen(("python3 '" + path + "' " + args).c_str(), "r")) {
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), p)) > 0) {
            out.append(buffer, n);
        }
        EXPECT_EQ(::pclose(p), 0) << out;
    }
    return out;
}

// Two six-port input boards of type 0x21 in slots 0x30 and 0x31, every
// other input board removed; the output group 0 in use.
class InputPicture : public ::testing::Test {
public:
    static constexpr uint8_t kType = 0x21;
    static constexpr uint8_t kSlots[2] = {0x30, 0x31};

    static CDeviceSimulator* model() { return CDeviceSimulator::getInstance(); }
    static CDeviceSimulatorHelper& helper() { return CDeviceSimulator::m_helper; }
    static COutputGroup& group() { return *helper().m_outputGroups.at(0); }
    static CDeviceBase& device() { return *testDevice(); }
    static CVideoSource& source(uint8_t slot, uint8_t port)
    {
        return *model()->getInputPortSimulator(slot, kType, port, 1)->getVideoSource();
    }
    // The device model's key of a port of the test boards.
    static SSignalMask signalOf(uint8_t slot, uint8_t port)
    {
        SSignalMask mask;
        mask.slotNum = slot;
        mask.boardType = kType;
        mask.sourceIndex = port;
        mask.eSignalType = TransSignalType(17);
        return mask;
    }

    Wrappers sent() const { return m_route.wrappers(); }
    std::vector<Bytes> payloads() const
    {
        std::vector<Bytes> out;
        for (const auto& w : m_route.wrappers()) {
            out.push_back(payloadOf(w));
        }
        return out;
    }
    void clearSent() { m_route.clear(); }

protected:
    void SetUp() override
    {
        TestHome::path();
        testDevice();
        removeInputBoards();
        for (uint8_t slot : kSlots) {
            makeInputBoard(slot, kType, sixPortsOnTwoChips());
        }
        helper().m_curOutputGroupIdx = 0;
        group().SetOG0DelayStaute(0);
        helper().getBasicData()->SetOutputBitWidth(0);
        frameroute::install(&m_route);
    }
    void TearDown() override
    {
        frameroute::install(nullptr);
        for (const auto& w : m_route.wrappers()) {
            const Bytes p = payloadOf(w);
            EXPECT_EQ(u16At(p, 1), w->slot) << w->debug;
            EXPECT_EQ(p.at(6), w->boardType) << w->debug;
        }
        removeInputBoards();
    }

    CRecordRoute m_route;
};
