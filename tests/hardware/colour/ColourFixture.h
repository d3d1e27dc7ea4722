/*
 * Shared ground for the colour tests: a fixture that puts the simulated device into a known state,
 * plus helpers for running Python checks and comparing colour records. SetUp makes sure an output
 * group, an input board and its port exist, then resets the settings the tests change. The
 * simulator outlives each test, so whatever a test alters must either be reset there or be
 * restored by the test itself. A video source is reached through layer 0 of the group in use,
 * whose slot, board type and port index have to match the constants below.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "calc/ColorCoordinate.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/TestDevice.h"

namespace colour_test {

// Where layer 0's source sits in the hardware model.
constexpr uint16_t kSlot = 9;
constexpr uint8_t kBoardType = 0x21;
constexpr uint8_t kPortIdx = 2;

inline CDeviceBase* device()
{
    return testDevice();
}

// Runs a python3 program with arguments (neither may hold a single quote);
// its standard output, or "" when it fails.
inline std::string runPython(const std::string& program, const std::vector<std::string>& args)
{
    // Inside single quotes the shell passes line breaks, double quotes and dollar signs through
    // unchanged, so a program may span several lines.
    std::string command = "python3 -c '" + program + "'";
    for (const std::string& a : args) {
        command += " '" + a + "'";
    }
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "";
    }
    std::string out;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    // Reads to the end of the stream before closing, so the child can't block on a full pipe while
    // it is being waited for.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        out.append(buffer.data(), n);
    }
    // A non-zero exit status discards whatever was printed, so a program that crashes halfway
    // never passes for a result.
    return pclose(pipe) == 0 ? out : "";
}

// Bytewise equality of colour records.
template <typename Record>
bool sameRecord(const Record& a, const Record& b)
{
    // Stricter than comparing the floats: 0.0 and -0.0 differ, and any padding counts too. Records
    // that should match need to be filled in the same way.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}
inline bool sameTarget(const tagSSenderTargetCordinate& a, const tagSSenderTargetCordinate& b)
{
    return sameRecord(a, b);
}
inline bool sameScreen(const tagSSenderColorCordinate& a, const tagSSenderColorCordinate& b)
{
    return sameRecord(a, b);
}

inline std::string floatsArg(const float* v, int n)
{
    std::ostringstream s;
    // Nine significant digits are enough to restore any float exactly, so the Python side works
    // with the very values computed here.
    s.precision(9);
    for (int i = 0; i < n; ++i) {
        s << (i ? "," : "") << v[i];
    }
    return s.str();
}

// The output group in use with one layer fed by an input port whose source
// carries HDR information; the precise colour settings at their defaults.
struct ColourGroupFixture : ::testing::Test {
    std::shared_ptr<COutputGroup> group;
    // Not owned. The shared pointer to the port ends with SetUp, so this stays valid only as long
    // as the simulator keeps the port.
    CVideoSource* source = nullptr;
    LogCapture log;

    void SetUp() override
    {
        TestHome::path();
        CDeviceSimulator* model = CDeviceSimulator::getInstance();
        CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
        // Group and board survive from one test to the next, so they are created only when they
        // don't exist yet.
        if (helper.m_outputGroups.empty()) {
            helper.CreateOutputGroup();
        }
        helper.m_curOutputGroupIdx = 0;
        group = helper.m_outputGroups[0];
        auto board = std::dynamic_pointer_cast<CInputBoardSimulator>(model->getInputBoardSimulator(kSlot, kBoardType, 1));
        // The cast gives null both for a missing board and for a board of another kind.
        if (board == nullptr) {
            board = std::dynamic_pointer_cast<CInputBoardSimulator>(
                model->createSubBoardSimulator(kSlot, kBoardType, EBoardSet_VideoInputBoard, 1));
            ASSERT_NE(board, nullptr);
            board->CreateInputPortSimulator(0x11, kPortIdx, 0, 0);
        }
        std::shared_ptr<CInputPortSimulator> port = model->getInputPortSimulator(kSlot, kBoardType, kPortIdx, 1);
        ASSERT_NE(port, nullptr);
        source = port->getVideoSource();
        ASSERT_NE(source, nullptr);
        setHdrColorSpace(0);

        // The group is shared by all tests, so its colour settings, HDR mode, brightness and
        // layers are put back each time.
        group->SetOGPreciseColorManagement(tagSOGPreciseColorManagement{});
        group->SetOGHDRMode(0);
        group->SetOGBright(10000);
        group->ClearLayerInfoVector();
        setLayer0(kSlot, kBoardType, kPortIdx);

        helper.getBasicData()->setColorTemperatureSwitchSupportFlag(1);
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        helper.getBasicData()->SetConvertCoefficient(identity, sizeof(identity));
    }

    // Only writes the address into layer 0 and doesn't look it up, so tests can point it at a port
    // or board that doesn't exist.
    void setLayer0(uint16_t slot, uint8_t boardType, uint8_t portIdx)
    {
        tagSOGLayerInfoData layer;
        layer.video.slot = slot;
        layer.video.boardType = boardType;
        layer.video.videoIdx = portIdx;
        group->SetOGLayerInfoData(0, layer);
    }

    void setHdrColorSpace(uint8_t code)
    {
        tagSVibVideoHDRInfo hdr;
        hdr.hdrFlag = 1;
        hdr.colorSpace = code;
        source->SetHdrInfo(hdr);
    }

    // Returns a copy: a change takes effect only once it is handed back through setPcm.
    tagSOGPreciseColorManagement pcm() const { return group->GetOGpreciseColorManagement(); }
    void setPcm(const tagSOGPreciseColorManagement& p) { group->SetOGPreciseColorManagement(p); }
};

}  // namespace colour_test
