// Colour processing of the current project: colour replacement, colour
// magic, colour curves and the 3D LUT. They change the device model only;
// the hardware takes the values over with the whole project.
#include "miravo/CMiravoHelper.h"

#include <array>

#include <fmt/format.h>

#include "core/RequestNote.h"
#include "device/C3DLUT.h"
#include "device/CDeviceBase.h"
#include "miravo/CmiravoOptLog.h"

namespace {

constexpr double kToleranceScale = 100.0;
constexpr double kTenths = 10.0;
constexpr size_t k3DLUTEntries = C3DLUT::kPointCount;
constexpr int kLutIntegerBits = 12;
constexpr int kLutFractionBits = 4;

SCurvePoints narrowed(const std::vector<SRkPoint>& points)
{
    SCurvePoints out;
    out.reserve(points.size());
    for (const SRkPoint& point : points) {
        out.push_back(SPointF{static_cast<float>(point.x), static_cast<float>(point.y)});
    }
    return out;
}

// Full-scale code of the video network bit depth.
float lutFullScale(ENetworkBitDepth depth)
{
    switch (depth) {
    case ENetworkBitDepth_8Bit: return 255.0f;
    case ENetworkBitDepth_10Bit: return 1023.0f;
    default: return 4095.0f;
    }
}

}  // namespace

bool CMiravoHelper::SetColorRepalceEnable(bool enable)
{
    m_optLog->operation(m_className, "SetColorRepalceEnable");
    m_pDeviceBase->SetColorReplaceOnOff(enable);
    return true;
}

bool CMiravoHelper::SetOriTargetColor(int originalRed, int originalGreen, int originalBlue, int targetRed,
                                      int targetGreen, int targetBlue)
{
    m_optLog->operation(m_className, "SetOriTargetColor");
    SOriTargetColor color;
    color.original[0] = originalRed;
    color.original[1] = originalGreen;
    color.original[2] = originalBlue;
    color.target[0] = targetRed;
    color.target[1] = targetGreen;
    color.target[2] = targetBlue;
    m_pDeviceBase->SetOriTargetColor(color);
    return true;
}

bool CMiravoHelper::SetReplaceRule(int colorTolerance, int brightnessTolerance, bool applyToHue,
                                   bool applyToSaturation, bool applyToBrightness)
{
    m_optLog->operation(m_className, "SetReplaceRule");
    m_pDeviceBase->SetColorReplaceRule(SReplaceRule{colorTolerance / kToleranceScale,
                                                    brightnessTolerance / kToleranceScale, applyToHue,
                                                    applyToSaturation, applyToBrightness});
    return true;
}

bool CMiravoHelper::SetColorReplaceShow(int softness, int strength, bool viewMatte, int method,
                                        bool skinToneProtection)
{
    m_optLog->operation(m_className, "SetColorReplaceShow");
    m_pDeviceBase->SetColorReplaceShow(
        SReplaceShow{softness / kTenths, strength / kTenths, viewMatte, method, skinToneProtection});
    return true;
}

bool CMiravoHelper::SetColorMagicEnable(bool enable)
{
    m_optLog->operation(m_className, "SetColorMagicEnable");
    m_pDeviceBase->SetColorMagicOnOff(enable);
    return true;
}

bool CMiravoHelper::SetColorHSV(int colorType, int hue, int saturation, int value)
{
    m_optLog->operation(m_className, "SetColorHSV");
    m_pDeviceBase->SetColorHSV(static_cast<E12ColorMagic>(colorType),
                               SColorMagicHSV{hue / kTenths, saturation / kTenths, value / kTenths});
    return true;
}

bool CMiravoHelper::SetColorRGB(int colorType, int red, int green, int blue)
{
    m_optLog->operation(m_className, "SetColorRGB");
    m_pDeviceBase->SetColorRGB(static_cast<E2ColorMagic>(colorType),
                               SColorMagicRGB{red / kTenths, green / kTenths, blue / kTenths});
    return true;
}

bool CMiravoHelper::SetColorCurvesEnable(bool enable)
{
    m_optLog->operation(m_className, "SetColorCurvesEnable");
    m_pDeviceBase->SetColorCurvesOnOff(enable);
    return true;
}

bool CMiravoHelper::SetCurCurvesType(int curveType)
{
    m_optLog->operation(m_className, "SetCurCurvesType");
    m_pDeviceBase->SetCurCurvesType(static_cast<ECurvesType>(curveType));
    return true;
}

bool CMiravoHelper::SetCurCurvesLock(bool locked)
{
    m_optLog->operation(m_className, "SetCurCurvesLock");
    m_pDeviceBase->SetCurveLock(locked);
    return true;
}

bool CMiravoHelper::SetCurvesPosition(int curveType, const std::vector<SRkPoint>& points)
{
    m_optLog->operation(m_className, "SetCurvesPosition");
    m_pDeviceBase->SetCurvesPosition(static_cast<ECurvesType>(curveType), narrowed(points));
    return true;
}

bool CMiravoHelper::SetCurvesTable(int, const std::vector<int>&)
{
    m_optLog->operation(m_className, "SetCurvesTable");
    return true;
}

bool CMiravoHelper::SetReferencesPosition(const std::vector<SRkPoint>& points)
{
    m_optLog->operation(m_className, "SetReferencesPosition");
    m_pDeviceBase->SetReferencePosition(narrowed(points));
    return true;
}

bool CMiravoHelper::Set3DLUTEnable(bool enable)
{
    m_optLog->operation(m_className, "Set3DLUTEnable");
    m_pDeviceBase->Set3DLUTOnOff(enable);
    return true;
}

bool CMiravoHelper::Clear3DLUTData()
{
    m_optLog->operation(m_className, "Clear3DLUTData");
    return true;
}

bool CMiravoHelper::Set3DLUTStrength(int strength)
{
    m_optLog->operation(m_className, "Set3DLUTStrength");
    m_pDeviceBase->SetStrength(strength / kTenths);
    return true;
}

bool CMiravoHelper::Set3DLUTFileInfo(const std::string& fileName, const std::string& title)
{
    m_optLog->operation(m_className, "Set3DLUTFileInfo");
    m_pDeviceBase->Set3DLUTFileName(fileName);
    m_pDeviceBase->Set3DLUTTitle(title);
    return true;
}

bool CMiravoHelper::Set3DLUTTable(const std::vector<SRkCubePosition>& entries)
{
    m_optLog->operation(m_className, "Set3DLUTTable");
    if (entries.size() != k3DLUTEntries) {
        requestnote::refuse(fmt::format("a 3D LUT of {} entries; it takes {}", entries.size(), k3DLUTEntries));
        return false;
    }
    const float scale = lutFullScale(m_pDeviceBase->GetVideoNetworkBitDepth());
    std::array<S3DLUTPoint, k3DLUTEntries> table;
    for (size_t i = 0; i < k3DLUTEntries; ++i) {
        const SRkCubePosition& entry = entries[i];
        table[i].red = SetWordToFloat(entry.red, kLutIntegerBits, kLutFractionBits) / scale;
        table[i].green = SetWordToFloat(entry.green, kLutIntegerBits, kLutFractionBits) / scale;
        table[i].blue = SetWordToFloat(entry.blue, kLutIntegerBits, kLutFractionBits) / scale;
    }
    m_pDeviceBase->Set3DLUTData(table.data());
    return true;
}

float CMiravoHelper::SetWordToFloat(int word, int, int fracBits)
{
    m_optLog->operation(m_className, "SetWordToFloat");
    // A shift past the word's width would be undefined.
    fracBits = fracBits < 0 ? 0 : (fracBits > 30 ? 30 : fracBits);
    const auto integer = static_cast<float>(word >> fracBits);
    const double divisor = static_cast<double>(1 << fracBits);
    const auto remainder = static_cast<float>(word % static_cast<int>(divisor));
    const auto fraction = static_cast<float>(static_cast<double>(remainder) / divisor);
    return integer + fraction;
}
