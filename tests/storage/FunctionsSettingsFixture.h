/*
 * Builds a CProcessorKestin with three output ports and two fibres, and loads it with settings
 * that a save and a read should carry through unchanged. SDevice sets up the hardware lists first,
 * and fillEverything then addresses those ports and fibres by the same masks. Filling is a
 * separate step, so a test can fill one device and leave a second at its defaults to compare them.
 * The script path and block list at the end are parts of a command line that checks a saved
 * document.
 */
#pragma once

// A device model with output ports, fibres and 3D support, and every
// settings block from OutputPort to Network filled in read-back form.

#include <string>
#include <vector>

#include "device/CProcessorKestin.h"
#include "device/DeviceTestUtil.h"

namespace functions_test {

// The global index is offset by 100 so that it differs from the local one: fiberMask(1) has
// port_index 1 and global_port_index 101. A mix-up of the two then shows as a different number.
inline SOutputMask fiberMask(int n)
{
    SOutputMask mask;
    mask.slot_number = 5;
    mask.board_type = 9;
    mask.port_index = n;
    mask.global_port_index = 100 + n;
    return mask;
}

struct SDevice {
    CProcessorKestin device{SUUID("01020304-0506-0708-090A0B0C0D0E0F10"), true};

    explicit SDevice(bool support3D = true)
    {
        // fillEverything addresses ports 0, 1 and 2 and fibres 0 and 1, so these counts have to
        // cover those masks.
        std::vector<SOutputPort> ports(3);
        for (int i = 0; i < 3; ++i)
            ports[i].mask = TestPortMask(i);
        device.SetOutputPortInfos(ports);
        std::vector<SOutputFiber> fibers(2);
        for (int i = 0; i < 2; ++i)
            fibers[i].mask = fiberMask(i);
        device.SetFiberInfos(fibers);
        SProcessorSupportInfo support;
        support.b3D = support3D;
        device.SetSupportInfos(support);
        // Called for its effect, the result being dropped: the changes made by this setup should
        // not count as modifications when a test asks later.
        device.IsProjectModify(true);
    }
};

// Every block filled with values that differ from the defaults, in the form
// a read gives back (fourth colour components 0, viewport at 0/0, alphas 255,
// two reference points, curve points at float precision).
inline void fillEverything(CDeviceBase& d)
{
    d.SetNetworkPortBackup(TestPortMask(2), true, TestPortMask(1));
    d.SetNetworkPortColor(TestPortMask(0), SColor{10, 20, 30, 40});
    d.SetNetworkPortColor(TestPortMask(2), SColor{255, 0, 128, 255});
    d.SetFiberBackup(fiberMask(1), true, fiberMask(0));

    d.SetColorReplaceOnOff(true);
    SOriTargetColor colours;
    colours.original[0] = 1, colours.original[1] = 2, colours.original[2] = 3;
    colours.target[0] = 4, colours.target[1] = 5, colours.target[2] = 6;
    d.SetOriTargetColor(colours);
    d.SetColorReplaceRule(SReplaceRule{12.5, 0.1, false, true, true});
    d.SetColorReplaceShow(SReplaceShow{3.25, 77.0, true, 2, true});

    d.SetColorMagicOnOff(true);
    SColorMagicData magic;
    // Entry 2 becomes 3.0, -0.5 and 100/3, so the table mixes exact, negative and non-terminating
    // values, and the last kind loses digits if the text is too short.
    for (int i = 0; i < SColorMagicData::kHsvCount; ++i)
        magic.hsv[i] = SColorMagicHSV{i * 1.5, -i * 0.25, 100.0 / (i + 1)};
    magic.rgb[0] = SColorMagicRGB{0.1, 0.2, 0.3};
    magic.rgb[1] = SColorMagicRGB{-1.0, 1e-7, 255.0};
    d.SetAllColorHSVRGB(magic);

    d.SetColorCurvesOnOff(true);
    d.SetCurCurvesType(ECurvesType_2);
    d.SetCurveLock(true);
    // Float points have a shorter text than doubles: a saved member is expected to hold 0.1 here,
    // while 0.1f widened to double would print as 0.10000000149011612 at 17 digits.
    d.SetCurvesPosition(ECurvesType_0, SCurvePoints{{0.0f, 1.0f}, {0.1f, 0.9f}, {1.0f, 0.0f}});
    d.SetCurvesPosition(ECurvesType_1, SCurvePoints{});
    d.SetCurvesPosition(ECurvesType_2, SCurvePoints{{0.333333343f, 0.25f}});
    d.SetCurvesPosition(ECurvesType_3, SCurvePoints{{0.5f, 0.5f}, {0.75f, 0.2f}});
    d.SetReferencePosition(SCurvePoints{{10.0f, 200.0f}, {200.0f, 10.0f}});

    d.Set3DLUTOnOff(true);
    d.SetStrength(62.5);

    d.SetScalerOnOff(false);
    d.SetViewportRect(SDRect{0, 0, 3840, 2160});
    d.SetViewportScalerMode(2);
    d.SetActiveAreaAspectRatio(3);
    d.SetActiveAreaRect(SDRect{8, 16, 1904, 1064});

    d.SetPictureInfo(SPictureInfo{3, true});
    d.SetTestAdjustment(STestAdjustment{11, 22, 33});
    d.SetCustomColor(SColor{1, 2, 3, 255});

    d.SetBlackoutFadeTime(1.25);

    d.SetBrightness(1234);
    d.SetBrightnessAdjustType(SBrightAdjustType{1, 80});
    d.SetColorTemperatureOnOff(true);
    d.SetColorTemperature(5000);
    d.SetGamma(2.2);
    d.SetGlowmetry(SGlowmetry{true, false});
    d.SetGrayscaleOptimization(true);
    d.SetGain(SColorGain{99.5, 98.25, 97.125, 0.1});
    d.SetThermalEffectRemoval(SThermalRemoval{true, 2, 45.5});
    d.SetPeakBrightness(SPeakBrightness{true, 12});

    d.SetVideoNetworkBitDepth(ENetworkBitDepth_12Bit);
    d.SetAdditionalVideoDelay(3);
    d.SetLowLatency(true);
    d.SetGenlockSource(SGenlockSource{1, SSignalMask{2, 3, 1, 4, 5}, 59.94});
    d.SetGenLockFrameMulti(2);
    d.SetPhaseOffset(SPhaseOffset{1, 12.5, 33.25, 7, 9});
    d.SetFramerateMultiplication(SFrameMultiInfo{4, 2, 3});
    SFrameMultiplexing multiplexing;
    // Each frame gets its own numbers, so swapped frames are noticed: frame 4 holds 1, 40, -4 and
    // the colour 4, 8, 12, 255.
    for (int i = 0; i < SFrameMultiplexing::kFrameCount; ++i)
        multiplexing.items[i] = SFrameMultiplexingItem{i % 3, i * 10, -i, SColor{i, 2 * i, 3 * i, 255}};
    d.SetFrameMultiplexing(multiplexing);
    d.SetShuttersync(SShuttersync{2, 1, false, 250.5, 90.0, false, 23.976, 3, 120});
    d.SetVirtualPixels(SVirtualPixels{1, 2, 3, 4});
    S3DInfo info;
    // The member test reads an s3DInfo without Double and expects eType 2, two inputs and iUsDelay
    // 7 to survive, so these values and that test change together.
    info.eType = 2;
    info.Single.Inputs = {S3DInput{SSignalMask{1, 2, 0, 3, 4}, 1}, S3DInput{SSignalMask{5, 6, 1, 7, 8}, 2}};
    info.Single.bLeftPriority = false;
    info.Single.iMsDelay = 1, info.Single.iUsDelay = 2, info.Single.iNsDelay = 3;
    info.Double.RightEye1 = SSignalMask{1, 1, 1, 1, 1};
    info.Double.LeftEye2 = SSignalMask{2, 2, 2, 2, 2};
    info.Double.RightEye2 = SSignalMask{3, 3, 3, 3, 3};
    info.Double.iSourceFormat1 = 4, info.Double.iSourceFormat2 = 5;
    // Differs in each position from 1, 3, 0, 2, the order that reading an empty Double gives, so a
    // held value cannot pass for the default.
    info.Double.EyePriority = SEyePriority{3, 2, 1, 0};
    info.Double.iMsDelay = 6, info.Double.iUsDelay = 7, info.Double.iNsDelay = 8;
    d.Set3DInfo(info);
}

// The text-form walker run over a saved document.
inline std::string walker()
{
    return std::string(BEXON_SOURCE_DIR) + "/tests/storage/functions_walk.py";
}

// The blocks the walker checks.
inline std::string blockNames()
{
    // No spaces after the commas, because the list goes to the shell as one unquoted argument.
    return "OutputPort,ColorReplace,ColorMagic,ColorCurves,D3DLUT,Scaler,TestPattern,Blackout,GlobalColor,Network";
}

}  // namespace functions_test
