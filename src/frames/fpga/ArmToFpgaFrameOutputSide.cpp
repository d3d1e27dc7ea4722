// FPGA builders of the output side: test pattern and its colour, the
// whole-output switches, the output timing features, virtual pixels and
// peak brightness.
#include <cstdint>
#include <memory>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/PayloadBytes.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/COutputGroup.h"
#include "frames/fpga/ModelAccess.h"

namespace {
using fpgamodel::groupInUse;
using payloadbytes::putU16;
using payloadbytes::putU32;

// Speed code of the test pattern, by the high nibble of the stored speed.
uint8_t testModeSpeedCode(uint8_t speed)
{
    // Nibble 4, as in a stored speed of 0x45, picks 0x83.
    static const uint8_t kCodes[] = {0x03, 0x02, 0x01, 0x00, 0x83, 0x82, 0x81};
    const unsigned nibble = speed >> 4;
    // The table has seven entries, so nibbles 7 to 15 fall back to 0x00, the same code that nibble
    // 3 gets from the table.
    return nibble < sizeof(kCodes) ? kCodes[nibble] : 0x00;
}

// Integer part of (v & 0xFF) / 16 in bits 3 and up, OR the fraction of
// v / 16 in 31sts; both fields overlap, as the FPGA is given them.
uint8_t peakBrightnessByte(int32_t value)
{
    // For value 100 the integer part is 6 and the fraction 0.25. The field is then 7 (7.75
    // truncated), and 6 << 3 = 0x30 OR 7 gives 0x37.
    const auto integer = static_cast<int64_t>(static_cast<double>(value & 0xFF) * 0.0625);
    // The integer part comes from the low byte and this difference from the whole value, so
    // outside 0 to 255 the result is not a fraction below 1 and its field outgrows a byte. The
    // final mask keeps the low eight bits.
    const auto fraction = static_cast<float>(static_cast<double>(value) * 0.0625 - static_cast<double>(integer));
    // 64 bits hold the truncated fraction field for every int32 value.
    const auto field = static_cast<int64_t>(fraction * 31.0f);
    return static_cast<uint8_t>(static_cast<uint64_t>((integer << 3) | field) & 0xFF);
}
} // namespace

namespace {
// Builds the frame shared by both setTestMode overloads. The on flag reaches payload[26] alone;
// the stored mode goes to payload[30] whatever the flag says.
tagSA2FCmdDeal testModeCmd(const tagSOGRealTimeParam& rt, bool on)
{
    // The length 31 is one more than the highest offset written below. A new field past
    // payload[30] needs a larger length as well.
    tagSA2FCmdDeal cmd = CArmToFpgaFrame::newCmd(CArmToFpgaFrame::kAllSlot, CArmToFpgaFrame::kAllBoardType, 0,
                                                 A2FCmd_TestMode, 31);
    cmd.payload[22] = rt.testByte10;
    // The FPGA gets one less than the stored stretch: 1 goes out as 0, and 5 as 4.
    cmd.payload[23] = static_cast<uint8_t>(rt.stretch - 1);
    putU16(&cmd.payload[24], rt.spacing);
    cmd.payload[26] = on ? 1 : 0;
    cmd.payload[27] = 60;
    cmd.payload[28] = testModeSpeedCode(rt.speed);
    cmd.payload[29] = rt.testByte15;
    cmd.payload[30] = rt.mode;
    return cmd;
}
} // namespace

// Sends the pattern as the group in use stores it. Mode 0 still sends a frame, with the on byte
// cleared, so a running pattern is switched off and not just left alone.
void CArmToFpgaFrame::setTestMode()
{
    const std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr) {
        return;
    }
    const tagSOGRealTimeParam rt = group->GetOGRealTimeParam();
    sendSFrameWrapper(testModeCmd(rt, rt.mode != 0), "setTestMode");
}

// The caller's flag replaces the test on the stored mode. With mode 3 stored, setTestMode(false)
// sends 0 in payload[26] and still 3 in payload[30].
void CArmToFpgaFrame::setTestMode(bool on)
{
    const std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr) {
        return;
    }
    sendSFrameWrapper(testModeCmd(group->GetOGRealTimeParam(), on), "setTestMode");
}

void CArmToFpgaFrame::SetCaptureSignalAsPic()
{
    // setTestMode(true) below does nothing without a group, so the check comes first here;
    // otherwise the capture command would go out without the test mode frame that has to follow
    // it.
    if (groupInUse() == nullptr) {
        return;
    }
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_CaptureSignalAsPic, 50);
    cmd.payload[17] = 0x01;
    sendSFrameWrapper(cmd, "SetCaptureSignalAsPic");
    // The capture command is sent before the pattern is switched on. The pattern's parameters are
    // the stored ones, with the on byte forced to 1.
    setTestMode(true);
}

void CArmToFpgaFrame::setTestModeRgb()
{
    const std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr) {
        return;
    }
    const tagSOGRealTimeParam rt = group->GetOGRealTimeParam();
    // Three 16-bit values at 27, 29 and 31 end at byte 32, hence the length of 33.
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_TestModeRgb, 33);
    putU16(&cmd.payload[27], rt.r);
    putU16(&cmd.payload[29], rt.g);
    putU16(&cmd.payload[31], rt.b);
    // The braces make a temporary copy of each field, so the logger's reference parameters bind to
    // the copies and not to members of the struct.
    spdlog::info("setTestModeRgb r = {},g = {},b = {}", uint16_t{rt.r}, uint16_t{rt.g}, uint16_t{rt.b});
    sendSFrameWrapper(cmd, "setTestModeRgb");
}

void CArmToFpgaFrame::SetAdditionDelay()
{
    // The delay belongs to the basic data and not to an output group, so this command needs no
    // group in use. The same holds for setGenLockFrameMulti and setVirtualPixel.
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_AdditionDelay, 66);
    cmd.payload[25] = CDeviceSimulator::m_helper.getBasicData()->GetAdditonDelay();
    sendSFrameWrapper(cmd, "");
}

void CArmToFpgaFrame::setTrimming()
{
    const std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr) {
        return;
    }
    const tagSTrimmingData t = group->GetOGRealTimeParam().trimming;
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_Trimming, 44);
    uint8_t* p = cmd.payload;
    p[17] = t.enable;
    putU16(&p[20], t.width);
    putU16(&p[22], t.height);
    // The back colour goes before the front colour.
    for (int i = 0; i < 3; ++i) {
        // The back colour lands in bytes 24 to 26 and the front colour in 27 to 29, so the loop
        // ends right before the flag at 30.
        p[24 + i] = t.backColor[i];
        p[27 + i] = t.frontColor[i];
    }
    // From here the frame crosses the axes: xValid stands before y, yValid before x, and the y
    // range before the x range. The offsets decide the meaning, so the order of the struct's names
    // is no guide.
    p[30] = t.xValid;
    putU16(&p[31], t.y);
    p[33] = t.yValid;
    putU16(&p[34], t.x);
    putU16(&p[36], t.yStart);
    putU16(&p[38], t.yEnd);
    putU16(&p[40], t.xStart);
    putU16(&p[42], t.xEnd);
    sendSFrameWrapper(cmd, "setTrimming");
}

void CArmToFpgaFrame::setCameraCorrect()
{
    const std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr) {
        return;
    }
    // words: the value, then p1 to p5.
    const tagSCameraCorrectData c = group->GetOGRealTimeParam().cameraCorrect;
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_CameraCorrect, 47);
    uint8_t* p = cmd.payload;
    p[17] = c.enable;
    putU16(&p[20], c.words[0]);
    putU16(&p[22], c.words[1]);
    putU16(&p[24], c.words[2]);
    // p4 before p3.
    putU16(&p[26], c.words[4]);
    putU16(&p[28], c.words[3]);
    putU16(&p[30], c.words[5]);
    // The loop follows the size of the array, while the length of 47 leaves 15 bytes from offset
    // 32 on. If the array grows past that, the length has to grow too.
    for (size_t i = 0; i < sizeof(c.bytes); ++i) {
        p[32 + i] = c.bytes[i];
    }
    sendSFrameWrapper(cmd, "setCameraCorrect");
}

void CArmToFpgaFrame::A2FFreezeScreen()
{
    const std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr) {
        return;
    }
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_FreezeScreen, 18);
    cmd.payload[17] = group->GetOGRealTimeParam().freeze;
    sendSFrameWrapper(cmd, "A2FFreezeScreen");
}

void CArmToFpgaFrame::set0DelayStatue()
{
    const std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr) {
        return;
    }
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_ZeroDelayStatus, 22);
    // Bit 0 is the part that is sent: a stored 3 goes out as 1 and a stored 2 as 0.
    cmd.payload[21] = static_cast<uint8_t>(group->GetOG0Delay() & 0x01);
    sendSFrameWrapper(cmd, "set0DelayStatue");
    uint8_t lastChipType = 0;
    // The same command follows a second time as the copies that inputTypeChipCopies derives from
    // it, with the chip type tracking started at 0.
    sendAll(inputTypeChipCopies(cmd, lastChipType), "set0DelayStatue");
}

void CArmToFpgaFrame::setGenLockFrameMulti()
{
    const uint8_t multiple = CDeviceSimulator::m_helper.getBasicData()->getGenLockFrameMulti();
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_GenLockFrameMulti, 41);
    // A multiple of 0 raises this flag and a nonzero one clears it: 0 sends 1 here and 0 in
    // payload[32], while 2 sends 0 here and 2 there.
    cmd.payload[23] = multiple == 0 ? 1 : 0;
    cmd.payload[32] = multiple;
    sendSFrameWrapper(cmd, "");
}

void CArmToFpgaFrame::A2FEnable3D()
{
    const std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr) {
        return;
    }
    const uint8_t enable3D = group->GetOG3DInfo().enable;
    const uint8_t remap3D = CDeviceSimulator::m_helper.getBasicData()->GetFreqMultInfo().frameRemapping3DEnable;
    // The third argument is the chip index. The two 3D commands address chip 1, whereas the other
    // commands in this source pass 0.
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 1, A2FCmd_3DEnable, 21);
    // Both switches must be nonzero, the group's 3D enable and the frame remapping enable of the
    // basic data. Any nonzero pair is reduced to 1.
    cmd.payload[20] = enable3D != 0 && remap3D != 0 ? 1 : 0;
    sendSFrameWrapper(cmd, "A2FEnable3D");
}

void CArmToFpgaFrame::set3DParam()
{
    const std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr) {
        return;
    }
    const tagSOG3DInfo info = group->GetOG3DInfo();
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 1, A2FCmd_3DParam, 26);
    // The eye delay in nanoseconds, as the group stores it.
    putU32(&cmd.payload[21], info.enable == 2 ? info.doubleOrder.delayTime : info.single.order.delayTime);
    cmd.payload[25] = info.single.order.left;
    sendSFrameWrapper(cmd, "set3DParam");
}

void CArmToFpgaFrame::setVirtualPixel()
{
    const uint32_t virtualPixel = CDeviceSimulator::m_helper.getBasicData()->getVirtualPixel();
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_VirtualPixel, 32);
    // The stored word is split in two: 0x00010003 sends 3 here and 1 in payload[25].
    cmd.payload[24] = static_cast<uint8_t>(virtualPixel & 0xFF);
    // Only the status bit of the flags; the offset switches are not carried.
    cmd.payload[25] = static_cast<uint8_t>((virtualPixel >> 16) & 0x01);
    // The command built here serves as a template. What is sent is the list of copies
    // outputTypeChipCopies makes from it, not the template on its own.
    sendAll(outputTypeChipCopies(cmd), "setVirtualPixel");
}

void CArmToFpgaFrame::setPeakBrightAndSharpen()
{
    // Peak brightness is read from the device and not from an output group, so a missing device is
    // what stops this command.
    CDeviceBase* device = currentDevice();
    if (device == nullptr) {
        return;
    }
    const SPeakBrightness peak = device->GetPeakBrightness();
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_PeakBrightAndSharpen, 534);
    cmd.payload[17] = peak.bPeakBrightness ? 3 : 0;
    // The brightness byte is filled in even when the switch in payload[17] is 0.
    cmd.payload[21] = peakBrightnessByte(peak.dataPeakBrightness);
    sendSFrameWrapper(cmd, "setPeakBrightAndSharpen");
}
