#include <algorithm>
#include <array>
#include <cstring>

#include "calc/FixedPoint.h"
#include "hardware/CDeviceSimulator.h"

namespace {
constexpr size_t kCurveTableBytes = kColorCurvePieces * kColorCurvePieceSize;
constexpr size_t kLutPointsPerBlock = kLutBlockSize / 6;

void putLe16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// High byte of the VP word: the output bit-width code.
uint16_t bitWidthCode(const CBasicData& basic)
{
    return static_cast<uint16_t>(basic.GetVpMiscellaneous() >> 8);
}
}  // namespace

template <typename Apply>
void CDeviceSimulatorHelper::forEachVideoSource(Apply apply) const
{
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(1)) {
        const size_t count = board->getInputPortSimulators().size();
        for (size_t i = 0; i < count; ++i) {
            CInputPortSimulator* port = board->getInputPortSimulator(static_cast<uint8_t>(i));
            if (port != nullptr && port->getVideoSource() != nullptr) {
                apply(*port->getVideoSource());
            }
        }
    }
}

bool CDeviceSimulatorHelper::SetColorCurveEnable(bool enable)
{
    std::lock_guard<std::mutex> lock(m_colourMutex);
    m_deviceColorCurve.enable = enable ? 1 : 0;
    switch (bitWidthCode(m_basicData)) {
    case 0:
        m_deviceColorCurve.bitWidth = 8;
        break;
    case 1:
        m_deviceColorCurve.bitWidth = 10;
        break;
    case 2:
        m_deviceColorCurve.bitWidth = 12;
        break;
    default:
        break;
    }
    const uint8_t on = m_deviceColorCurve.enable;
    const uint8_t width = m_deviceColorCurve.bitWidth;
    forEachVideoSource([&](CVideoSource& source) {
        source.EnableVibVideoColorCurve(on);
        source.SetVibVideoColorCurveBitWidth(width);
    });
    return true;
}

bool CDeviceSimulatorHelper::SetColorCurvePosition(int channel, const std::vector<SRkPoint>& points)
{
    if (channel < 0 || channel >= kDeviceColorCurveChannels) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_colourMutex);
    m_deviceColorCurve.channels[static_cast<size_t>(channel)].points = points;
    return true;
}

bool CDeviceSimulatorHelper::SetColorCurveTable(int channel, const std::vector<int32_t>& table)
{
    if (channel < 0 || channel >= kDeviceColorCurveChannels || table.empty() ||
        table.size() > kDeviceColorCurveMaxEntries) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_colourMutex);
    m_deviceColorCurve.channels[static_cast<size_t>(channel)].table = table;
    std::vector<uint8_t> buffer(kCurveTableBytes, 0);
    for (size_t i = 0; i < table.size(); ++i) {
        const auto word = static_cast<uint32_t>(table[i]);
        for (size_t b = 0; b < 4; ++b) {
            buffer[4 * i + b] = static_cast<uint8_t>((word >> (8 * b)) & 0xFF);
        }
    }
    const auto ch = static_cast<uint8_t>(channel);
    forEachVideoSource([&](CVideoSource& source) {
        for (size_t piece = 0; piece < kColorCurvePieces; ++piece) {
            source.SetVibVideoColorCurveTable(ch, static_cast<uint8_t>(piece), buffer.data() + piece * kColorCurvePieceSize,
                                              static_cast<uint16_t>(kColorCurvePieceSize));
        }
    });
    return true;
}

bool CDeviceSimulatorHelper::SetDevice3DLUTEanble(bool enable)
{
    std::lock_guard<std::mutex> lock(m_colourMutex);
    const uint8_t on = enable ? 1 : 0;
    if (m_device3DLUT.enable == on) {
        return false;
    }
    m_device3DLUT.enable = on;
    const uint8_t width = m_device3DLUT.bitWidth;
    forEachVideoSource([&](CVideoSource& source) {
        source.EnableVibVideo3DLUT(on);
        source.SetVibVideo3DLUTBitWidth(width);
    });
    return true;
}

bool CDeviceSimulatorHelper::SetDevice3DLUTStrength(int strength)
{
    std::lock_guard<std::mutex> lock(m_colourMutex);
    const auto value = static_cast<uint32_t>(strength);
    if (m_device3DLUT.strength == value) {
        return false;
    }
    m_device3DLUT.strength = value;
    forEachVideoSource([&](CVideoSource& source) { source.SetVibVideo3DLUTStrength(static_cast<uint16_t>(value)); });
    return true;
}

bool CDeviceSimulatorHelper::SetDevice3DLUTFileInfo(const std::string& name, const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_colourMutex);
    if (m_device3DLUT.fileName == name && m_device3DLUT.filePath == path) {
        return false;
    }
    m_device3DLUT.fileName = name;
    m_device3DLUT.filePath = path;
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const auto length = static_cast<uint16_t>(name.size());
    forEachVideoSource([&](CVideoSource& source) { source.SetVibVideo3DLUTFileName(bytes, length); });
    return true;
}

bool CDeviceSimulatorHelper::SetDevice3DLUTTable(const S3DLUTPoint* points)
{
    if (points == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_colourMutex);
    std::copy(points, points + kDevice3DLUTPoints, m_device3DLUT.points.begin());
    const uint16_t code = bitWidthCode(m_basicData);
    const uint16_t scale = code == 0 ? 255 : (code == 1 ? 1023 : 4095);
    std::vector<uint8_t> words(kDevice3DLUTPoints * 6);
    for (size_t i = 0; i < kDevice3DLUTPoints; ++i) {
        const S3DLUTPoint& p = m_device3DLUT.points[i];
        uint8_t* at = words.data() + 6 * i;
        putLe16(at, SetFloatToWord(p.blue, 12, 4, scale));
        putLe16(at + 2, SetFloatToWord(p.green, 12, 4, scale));
        putLe16(at + 4, SetFloatToWord(p.red, 12, 4, scale));
    }
    forEachVideoSource([&](CVideoSource& source) {
        for (size_t block = 0; block < kLutBlocks; ++block) {
            const size_t first = block * kLutPointsPerBlock;
            const size_t count = std::min(kLutPointsPerBlock, kDevice3DLUTPoints - first);
            source.SetVibVideo3DLUTDestCoordinate(static_cast<uint8_t>(block), words.data() + 6 * first,
                                                  static_cast<uint16_t>(6 * count));
        }
    });
    return true;
}

bool CDeviceSimulatorHelper::SetColorMagicEnable(bool enable)
{
    std::lock_guard<std::mutex> lock(m_colourMutex);
    const uint8_t on = enable ? 1 : 0;
    if (m_deviceColorMagic.enable == on) {
        return false;
    }
    m_deviceColorMagic.enable = on;
    const uint8_t limit = m_deviceColorMagic.saturationLimit;
    const uint16_t gamma = m_deviceColorMagic.gamma;
    forEachVideoSource([&](CVideoSource& source) {
        source.EnableVibVideo14DirectionColorAdjust(on);
        source.SetVibVideo14DirectionColorAdjustSLimit(limit);
        source.SetVibVideo14DirectionColorAdjustGamma(gamma);
    });
    return true;
}

void CDeviceSimulatorHelper::distributeColorMagicVariable()
{
    tagSVibVideo14DirectionColorAdjustVariable variable;
    size_t at = 0;
    auto put = [&](int32_t value) {
        putLe16(variable.bytes + at, static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
        at += 2;
    };
    for (const auto& rgb : m_deviceColorMagic.rgb) {
        put(rgb.red);
        put(rgb.green);
        put(rgb.blue);
    }
    for (const auto& hsv : m_deviceColorMagic.hsv) {
        put(hsv.hue);
        put(hsv.saturation);
        put(hsv.value);
    }
    forEachVideoSource([&](CVideoSource& source) { source.SetVibVideo14DirectionColorAdjustVariable(variable); });
}

bool CDeviceSimulatorHelper::SetColorHSV(int entry, int hue, int saturation, int value)
{
    if (entry < 0 || entry >= static_cast<int>(m_deviceColorMagic.hsv.size())) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_colourMutex);
    tagSDeviceColorMagicHSV& stored = m_deviceColorMagic.hsv[static_cast<size_t>(entry)];
    if (stored.hue == hue && stored.saturation == saturation && stored.value == value) {
        return false;
    }
    stored = {hue, saturation, value};
    distributeColorMagicVariable();
    return true;
}

bool CDeviceSimulatorHelper::SetColorRGB(int entry, int red, int green, int blue)
{
    std::lock_guard<std::mutex> lock(m_colourMutex);
    tagSDeviceColorMagicRGB& stored = m_deviceColorMagic.rgb[entry == 0 ? 0 : 1];
    if (stored.red == red && stored.green == green && stored.blue == blue) {
        return false;
    }
    stored = {red, green, blue};
    distributeColorMagicVariable();
    return true;
}

tagSDevice3DLUTParam CDeviceSimulatorHelper::GetDevice3DLUTParam() const
{
    std::lock_guard<std::mutex> lock(m_colourMutex);
    return m_device3DLUT;
}

tagSDeviceColorMagic CDeviceSimulatorHelper::GetDeviceColorMagic() const
{
    std::lock_guard<std::mutex> lock(m_colourMutex);
    return m_deviceColorMagic;
}

tagSDeviceColorCurve CDeviceSimulatorHelper::GetDeviceColorCurve() const
{
    std::lock_guard<std::mutex> lock(m_colourMutex);
    return m_deviceColorCurve;
}

void CDeviceSimulatorHelper::SetGamutConversion(const tagSGamutConversion& conversion)
{
    std::lock_guard<std::mutex> lock(m_colourMutex);
    m_gamutConversion = conversion;
}

tagSGamutConversion CDeviceSimulatorHelper::GetGamutConversion() const
{
    std::lock_guard<std::mutex> lock(m_colourMutex);
    return m_gamutConversion;
}
