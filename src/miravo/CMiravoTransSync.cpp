// Shutter sync, genlock frame multiple, low latency, virtual pixels and
// stereoscopic 3D of the current project into the hardware model and the FPGAs.
#include <cstdint>
#include <memory>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/CMiravoTransShared.h"

using namespace transshared;

namespace {
using transshared::basicData;

// The three-in-one input board.
constexpr int kThreeInOneBoard = 96;

// Builds a change mask from bit numbers in 64 bits, so that numbers such as 51 and 57 are valid:
// bits({24, 26}) gives 0x5000000. An empty list gives 0 and a repeated number has no further
// effect.
uint64_t bits(std::initializer_list<int> list)
{
    uint64_t mask = 0;
    for (int bit : list) {
        mask |= uint64_t{1} << bit;
    }
    return mask;
}

}  // namespace

bool CMiravoTrans::SetShuttersync()
{
    // The device's settings are read only for the log line; the frame is sent with or without a
    // device.
    if (m_pDeviceBase != nullptr) {
        const SShuttersync s = m_pDeviceBase->GetShuttersync();
        spdlog::info("SetShuttersync eMode = {},bCameraFrameRateMatchGenlock = {},bPrioritiseRefreshRate = {},"
                     "dCameraFrameRateCustom = {},dShutterAngle = {},dShutterSpeed = {},sSensorInfo type = {},"
                     "readoutTime = {}",
                     s.eMode, s.bCameraFrameRateMatchGenlock, s.bPrioritiseRefreshRate, s.dCameraFrameRateCustom,
                     s.dShutterAngle, s.dShutterSpeed, s.SensorType, s.ReadoutTime);
    }
    CArmToFpgaFrame::setShutterSync(1, {}, 1);
    return true;
}

bool CMiravoTrans::SetGenLockFrameMulti()
{
    CBasicData* basic = basicData();
    if (m_pDeviceBase == nullptr || basic == nullptr) {
        return false;
    }
    const auto multiple = static_cast<uint8_t>(m_pDeviceBase->GetGenLockFrameMulti());
    spdlog::info("SetGenLockFrameMuti param:{}", multiple);
    // The FPGA counts from 0: a multiple of 0 becomes 255.
    const bool changed = basic->setGenLockFrameMulti(static_cast<uint8_t>(multiple - 1));
    if (changed) {
        CArmToFpgaFrame::setGenLockFrameMulti();
    }
    return changed;
}

int CMiravoTrans::SetLowLatency(int value)
{
    bool changed = false;
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        for (CInputPortSimulator* port : board->getInputPortSimulators()) {
            if (port != nullptr && port->getVideoSource() != nullptr) {
                // The setter stands before || so that every port with a video source receives the
                // value, even after an earlier one reported a change.
                changed = port->getVideoSource()->setVideoLowDelay(static_cast<uint8_t>(value)) != 0 || changed;
            }
        }
    }
    // The frames name no port, so one pair after the loop serves all changed ports; without a
    // change none is sent and the result is 0.
    if (!changed) {
        return 0;
    }
    CArmToFpgaFrame::setLowDelay();
    CArmToFpgaFrame::setVsync();
    return 1;
}

bool CMiravoTrans::SetSignalLowLatency(const SSignalMask& input, const int& value)
{
    const std::shared_ptr<CInputPortSimulator> port = CDeviceSimulator::getInstance()->getInputPortSimulator(
        static_cast<uint16_t>(input.slotNum), static_cast<uint8_t>(input.boardType),
        static_cast<uint8_t>(input.sourceIndex), 1);
    // The per-port counterpart of SetLowLatency, with the same two frames in the same order. The
    // result is true even when the port is absent or already held the value.
    if (port != nullptr && port->getVideoSource() != nullptr &&
        port->getVideoSource()->setVideoLowDelay(static_cast<uint8_t>(value)) != 0) {
        CArmToFpgaFrame::setLowDelay();
        CArmToFpgaFrame::setVsync();
    }
    return true;
}

bool CMiravoTrans::SetVirtualPixels(int mode, int routing, int rowOffset, int columnOffset)
{
    if (CBasicData* basic = basicData()) {
        const CMiravoTransDataConverter convert;
        basic->SetVirtualPixelStatusAndMode(static_cast<uint8_t>(convert.tanslateVirtualMode(mode)),
                                            static_cast<uint8_t>(convert.tanslateVirtualRouting(routing)));
        // The column offset is passed first here, the reverse of this method's own parameter
        // order.
        basic->SetVirtualPixelOffset(static_cast<uint8_t>(columnOffset), static_cast<uint8_t>(rowOffset));
    }
    CArmToFpgaFrame::setVirtualPixel();
    // Sent on each call without a test for change, and also when there is no basic data to update.
    CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(bits({57}), kAllPorts, {}, 0xFF);
    return true;
}

// Hands the group the 3D type, the single-3D order and inputs, and the double-3D order and inputs
// in turn. Each setter that reports a change adds its bits to one mask, which is sent once at the
// end, so the FPGAs get a single update after the group holds everything.
bool CMiravoTrans::Set3DInfo(int type, const SSigle3D& single, SDouble3D twin)
{
    COutputGroup* group = outputGroupInUse();
    if (group == nullptr) {
        return false;
    }
    const CMiravoTransDataConverter convert;
    uint64_t mask = 0;
    if (group->Enable3D(static_cast<uint8_t>(convert.Trans3DType(type))) != 0) {
        // Bit 44 is added only here, when the 3D type itself changes. Bits 24 and 29, the shared
        // area and layout bits, accompany every change in this method.
        mask |= bits({24, 26, 27, 29, 44});
    }
    spdlog::info("Set3DInfo: Enable3D type={}", type);

    if (group->Set3DOutputOrder(singleOrderOf(single)) != 0) {
        mask |= bits({24, 26, 29});
    }

    // The two lists run in parallel: entry n of both describes single.Inputs[n], so they have to
    // be filled in the same pass.
    tagSOG3DModeList modes;
    tagSOG3DRightEyeInput rightEyes;
    bool threeInOne = false;
    uint8_t i = 0;
    for (const S3DInput& input : single.Inputs) {
        modes.modes.push_back(modeOf(input.eSourceFormat));
        spdlog::info("Set3DInfo: _3DMode idx={}, mode={}", i, modes.modes.back().mode);
        rightEyes.input.push_back(videoKey(input.signal));
        spdlog::info("Set3DInfo: rightEyeInput idx={}, slot={}, signalIndex={}", i, input.signal.slotNum,
                     input.signal.sourceIndex);
        threeInOne = threeInOne || input.signal.boardType == kThreeInOneBoard;
        ++i;
    }
    // Both results are taken before the test; joining the calls with || would leave the right-eye
    // inputs unset whenever the mode list had changed.
    const bool modesChanged = group->Set3DModeList(modes) != 0;
    const bool eyesChanged = group->Set3DRightEyeInput(rightEyes) != 0;
    if (modesChanged || eyesChanged) {
        mask |= bits({24, 27, 29});
        // Bit 51 needs both a changed list and at least one input on a three-in-one board; such a
        // board alone adds nothing.
        if (threeInOne) {
            mask |= bits({51});
        }
    }

    if (group->SetDouble3DOutputOrder(doubleOrderOf(twin)) != 0) {
        mask |= bits({24, 26, 29});
    }

    for (const auto& [label, eye] : {std::pair<const char*, const SSignalMask*>{"1", &twin.RightEye1},
                                     {"2", &twin.LeftEye2},
                                     {"3", &twin.RightEye2}}) {
        spdlog::info("Set3DInfo: D3D rightEyeInput{} slot={}, signalIndex={}", label, eye->slotNum,
                     eye->sourceIndex);
    }
    tagSOGDouble3DInputInfo twinInputs;
    twinInputs.inputs.push_back(double3DInputs(twin));
    // Changed inputs mark bit 27 where a changed output order marks bit 26. If only the two output
    // orders change, the final mask is bits 24, 26 and 29, or 0x25000000.
    if (group->SetDouble3DEyesInputInfo(twinInputs) != 0) {
        mask |= bits({24, 27, 29});
        if (twin.RightEye1.boardType == kThreeInOneBoard || twin.LeftEye2.boardType == kThreeInOneBoard ||
            twin.RightEye2.boardType == kThreeInOneBoard) {
            mask |= bits({51});
        }
    }

    // An identical request that no setter reports as a change sends nothing, yet still returns
    // true.
    if (mask != 0) {
        CArmToFpgaFrame::SetParamToFpga(mask, false);
    }
    return true;
}
