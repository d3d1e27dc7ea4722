// Device-wide input colour tools (colour magic, colour curves, 3D LUT) into
// the hardware model, each change sent to every input board.
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/CMiravoTransShared.h"

namespace {
// Every FPGA command of the colour tools goes to all input boards.
using transshared::kAll;
using transshared::helper;

// SetColorHSV accepts indexes 0 to 11, and SetColorRGB accepts 0 and 1.
constexpr int kHsvColours = 12;
constexpr int kRgbColours = 2;
// Curve types 0 to 3 match the four entries of the converter's channel table.
constexpr int kLastCurveType = 3;

}  // namespace

// The helper reports whether the stored switch changed, and only then is a frame sent. The return
// value is true in both cases, so it does not tell the caller that anything went out.
bool CMiravoTrans::SetColorMagicEnable(bool enable)
{
    if (helper().SetColorMagicEnable(enable)) {
        CArmToFpgaFrame::enable14DirectionColorAdjustVariable(kAll, 0, 0);
    }
    return true;
}

// The index selects the colour only. Its values are read from the device model, which must already
// hold the new ones when this is called.
bool CMiravoTrans::SetColorHSV(int index)
{
    // The range is tested before the index is cast to the enumeration and used in the helper.
    if (index < 0 || index >= kHsvColours || m_pDeviceBase == nullptr) {
        return false;
    }
    const SConvertedTriple v =
        CMiravoTransDataConverter().TransColorHSV(m_pDeviceBase->GetColorHSV(static_cast<E12ColorMagic>(index)));
    // The three values are in tenths here, so a hue of 12.5 arrives as 125.
    if (helper().SetColorHSV(index, v.value[0], v.value[1], v.value[2])) {
        CArmToFpgaFrame::set14DirectionColorAdjustVariable(kAll, 0, 0);
    }
    return true;
}

bool CMiravoTrans::SetColorRGB(int index)
{
    if (index < 0 || index >= kRgbColours || m_pDeviceBase == nullptr) {
        return false;
    }
    const SConvertedTriple v =
        CMiravoTransDataConverter().TransColorRGB(m_pDeviceBase->GetColorRGB(static_cast<E2ColorMagic>(index)));
    // HSV and RGB changes share one adjustment frame, unlike the enable switch, which has its own.
    if (helper().SetColorRGB(index, v.value[0], v.value[1], v.value[2])) {
        CArmToFpgaFrame::set14DirectionColorAdjustVariable(kAll, 0, 0);
    }
    return true;
}

bool CMiravoTrans::SetColorCurvesEnable(bool enable)
{
    if (helper().SetColorCurveEnable(enable)) {
        CArmToFpgaFrame::setInputColorCurveParam(kAll, 0, 0);
    }
    return true;
}

// Stores the curve's control points in the hardware model and sends nothing. The boards get a
// curve through SetCurvesTable.
bool CMiravoTrans::SetCurvesPosition(int type, const std::vector<SRkPoint>& points)
{
    if (type > kLastCurveType) {
        return false;
    }
    helper().SetColorCurvePosition(CMiravoTransDataConverter().TransColorCurvesType(type), points);
    return true;
}

bool CMiravoTrans::SetCurvesTable(int type, const std::vector<int32_t>& table)
{
    if (type > kLastCurveType) {
        return false;
    }
    // Types 0, 1, 2 and 3 become channels 3, 0, 1 and 2. The same channel must go to the helper
    // and to the frame, or the boards would be sent a different curve from the one just stored.
    const uint8_t channel = CMiravoTransDataConverter().TransColorCurvesType(type);
    if (helper().SetColorCurveTable(channel, table)) {
        CArmToFpgaFrame::setInputColorCurveTable(kAll, 0, 0, channel);
    }
    return true;
}

bool CMiravoTrans::Set3DLUTEnable(bool enable)
{
    // The switch and the strength travel in the same parameter frame, so a change of either
    // resends it.
    if (helper().SetDevice3DLUTEanble(enable)) {
        CArmToFpgaFrame::setInput3DLUTParam(kAll, 0, 0);
    }
    return true;
}

bool CMiravoTrans::Set3DLUTStrength()
{
    // Without a device there is no strength to read. The call still reports success and sends
    // nothing.
    if (m_pDeviceBase == nullptr) {
        return true;
    }
    const auto strength =
        static_cast<int>(CMiravoTransDataConverter().Trans3DLUTStrength(m_pDeviceBase->GetStrength()));
    if (helper().SetDevice3DLUTStrength(strength)) {
        CArmToFpgaFrame::setInput3DLUTParam(kAll, 0, 0);
    }
    return true;
}

// File name and title are kept in the model only, with no frame to the boards.
bool CMiravoTrans::Set3DLUTFileInfo(const std::string& fileName, const std::string& title)
{
    helper().SetDevice3DLUTFileInfo(fileName, title);
    return true;
}

bool CMiravoTrans::Set3DLUTTable(const std::vector<S3DLUTPoint>& points)
{
    // The helper receives a bare pointer without a length, so a short table has to be stopped
    // here. A longer one passes.
    if (points.size() < kDevice3DLUTPoints) {
        spdlog::error("Set3DLUTTable 3D LUT of {} points dropped, {} expected", points.size(), kDevice3DLUTPoints);
        // A dropped table also returns true, which leaves the log entry as the only sign of it.
        return true;
    }
    if (helper().SetDevice3DLUTTable(points.data())) {
        CArmToFpgaFrame::setInput3DLUTDestCoordinate(kAll, 0, 0);
    }
    return true;
}

// Colour replacement and the curve view's state do not reach the hardware.
bool CMiravoTrans::SetColorRepalceEnable(bool /*enable*/) { return true; }
bool CMiravoTrans::SetOriTargetColor(int /*srcRed*/, int /*srcGreen*/, int /*srcBlue*/, int /*dstRed*/,
                                     int /*dstGreen*/, int /*dstBlue*/)
{
    return true;
}
bool CMiravoTrans::SetReplaceRule(int /*colourTolerance*/, int /*brightnessTolerance*/, bool /*a*/, bool /*b*/,
                                  bool /*c*/)
{
    return true;
}
bool CMiravoTrans::SetColorReplaceShow(int /*softness*/, int /*strength*/, bool /*a*/, int /*method*/, bool /*b*/)
{
    return true;
}
bool CMiravoTrans::SetCurCurvesType(int /*type*/) { return true; }
bool CMiravoTrans::SetCurCurvesLock(bool /*lock*/) { return true; }
// The helper is not called, so a table stored by Set3DLUTTable stays in the hardware model.
bool CMiravoTrans::Clear3DLUTData() { return true; }
