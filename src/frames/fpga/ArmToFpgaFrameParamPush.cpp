// The push of the parameter groups a 64-bit mask selects, in its fixed order.
#include "frames/fpga/ArmToFpgaFrame.h"

#include "frames/output/ArmToRcvCardFrame.h"
#include "frames/output/OutputFrames.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/IIIDDeal.h"
#include "frames/fpga/PayloadBytes.h"

namespace {
using payloadbytes::bit;
// Used as the slot argument of the setters below, and as the second argument of the receiving-card
// switches, to address everything at once.
constexpr uint16_t kAll = 0xFFFF;
} // namespace

// Turns the four parts of a preset scene into mask bits for SetParamToFpga. Colour gives bits 9,
// 10, 11, 20, 36, 52 and 53, position 24 and 29, video 1, 6, 7, 17, 49, 50, 51 and 59, dynamic 25
// and 55. Bits 24, 29, 51 and 52 have no branch of their own there; they reach just the two calls
// that take the whole mask.
uint64_t CArmToFpgaFrame::getParamFlagToFpgaWhenLoadPresetScene(int colour, int position, int video, int dynamic)
{
    uint64_t mask = 0;
    mask |= colour != 0 ? 0x0030001000100E00ULL : 0;
    mask |= position != 0 ? 0x0000000021000000ULL : 0;
    mask |= video != 0 ? 0x080E0000000200C2ULL : 0;
    mask |= dynamic != 0 ? 0x0080000002000000ULL : 0;
    return mask;
}

std::shared_ptr<COutputBaseFrame> CArmToFpgaFrame::SetParamToFpga(uint64_t& mask, bool powerOn)
{
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    const int outputType = helper.GetOutputType();
    const uint64_t vpSupport = helper.getBasicData()->GetVpSupportFlag();
    const size_t groups = helper.m_outputGroups.size();
    // The lambda reads the caller's mask by reference at each test, so the mask must keep its bits
    // until the last step has run.
    const auto any = [&mask](uint64_t bits) { return (mask & bits) != 0; };

    // This and the scaler call run whatever the mask holds, even 0, and come before the selected
    // groups.
    C3DDeal().Cal3DInfoTemp();
    sendScalerParamFramesOnceTime(mask);
    if (any(bit(1))) {
        setInputVideoEDID(kAll, 0, 0, 0, powerOn);
    }
    if (any(bit(48))) {
        setBalance(kAll, 0, 0);
    }
    if (any(bit(49) | bit(50))) {
        setBlackLevelShadowHighlightAdjust(kAll, 0, 0);
        setBlackLevelShadowHighlightAdjustEnable(kAll, 0, 0, 1);
    }
    if (any(bit(9))) {
        enable14DirectionColorAdjustVariable(kAll, 0, 0);
        set14DirectionColorAdjustVariable(kAll, 0, 0);
    }
    if (any(bit(10))) {
        setInputColorCurveTable(kAll, 0, 0, 255);
        setInputColorCurveParam(kAll, 0, 0);
    }
    if (any(bit(11))) {
        setInput3DLUTDestCoordinate(kAll, 0, 0);
        setInput3DLUTParam(kAll, 0, 0);
    }
    if (any(bit(53))) {
        CArmToRcvCardFrame::setPemraBitSwitch(kAll, kAll);
    }
    if (any(bit(54))) {
        CArmToRcvCardFrame::setGammaCaliSwitch(kAll, kAll);
    }
    if (any(bit(36))) {
        setShutterSync(1, {}, 0);
    }
    if (any(bit(34))) {
        setOutputBitWidth(0);
    }
    if (any(bit(21))) {
        setTestMode();
    }
    if (any(bit(22))) {
        A2FEnableScreen();
    }
    if (any(bit(6))) {
        setVideoPictureAdjust(kAll, 0, 0, 0);
    }
    if (any(bit(23))) {
        A2FFreezeScreen();
    }
    if (any(bit(25))) {
        setGamutConversionCoefficient();
    }
    if (any(bit(55))) {
        // The callee takes powerOn as its noRecalc flag: at power-on the stored coefficients are
        // sent without being calculated again.
        setRcvCardsRealTimeColorSpace(0, 0, 0, powerOn);
    }
    // Bit 25 also triggers the gamut matrix above, so that one bit sends the matrix first and the
    // card colours after it.
    if (any(bit(8) | bit(20) | bit(25))) {
        setRcvCardsRealTimeColor(kAll, 0, 0);
    }
    if (any(bit(7))) {
        setGrayRangeExtend(kAll, 0, 0);
    }
    if (any(bit(56))) {
        setColorFormat(kAll, 0);
    }
    if (any(bit(33) | bit(35) | bit(44))) {
        setFreqMultParam();
    }
    if (any(bit(15))) {
        if (outputType == 1) {
            // The group index travels as one byte. The bound of 0xFF stops the cast from wrapping,
            // which would address group 0 again for index 256.
            for (size_t g = 0; g < groups && g <= 0xFF; ++g) {
                setOutputportBackup(static_cast<uint8_t>(g));
            }
        } else {
            setNetportBackup();
        }
    }
    if (any(bit(37))) {
        setProhibitProcNetport();
    }
    if (any(bit(14)) && outputType == 1) {
        for (size_t g = 0; g < groups && g <= 0xFF; ++g) {
            setOutputVideoTiming(static_cast<uint8_t>(g));
            setPLLConfig(static_cast<uint8_t>(g));
        }
    }
    if (any(bit(5))) {
        setLowDelay();
    }
    // Bit 5 selects both low delay and vsync, and the low delay goes first.
    if (any(bit(5) | bit(17) | bit(27) | bit(28) | bit(44))) {
        setVsync();
    }
    if (any(bit(44))) {
        A2FEnable3D();
    }
    if (any(bit(26))) {
        set3DParam();
    }
    if (any(bit(45))) {
        set0DelayStatue();
    }
    if (any(bit(46))) {
        // Bit 31 of the support flags chooses an interval of 60; without it 96 is used.
        setRcvFrameInterval((vpSupport & bit(31)) != 0 ? 60 : 96);
    }
    if (any(bit(38))) {
        SetAdditionDelay();
    }
    if (any(bit(39))) {
        setGenLockFrameMulti();
    }
    if (any(bit(57))) {
        setVirtualPixel();
    }
    if (any(bit(58))) {
        setProhibitVsyncSwitch();
    }
    if (any(bit(59))) {
        setColorSpaceConversionCoefficient(kAll, 0, 0);
    }
    if (any(bit(60))) {
        setPeakBrightAndSharpen();
    }
    std::shared_ptr<COutputBaseFrame> last = sendNetportAreaAndLayoutOnceTime(mask, kAll, {}, 0xFF);
    // The mask is the caller's variable. Clearing it marks the groups as pushed, and it has to
    // wait until the call above has read it.
    mask = 0;
    return last;
}
