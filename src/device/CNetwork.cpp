#include "device/CNetwork.h"
#include "device/StoreIfChanged.h"

#include <cmath>
#include <cstring>

#include "core/MD5.h"

namespace {

bool SameDouble(double a, double b) { return std::fabs(a - b) <= 1e-6; }

bool SamePhaseOffset(const SPhaseOffset& a, const SPhaseOffset& b)
{
    return a.offset == b.offset && SameDouble(a.angleDegree, b.angleDegree) &&
           SameDouble(a.fractionPercent, b.fractionPercent) && a.absoluteRows == b.absoluteRows &&
           a.absolutePixels == b.absolutePixels;
}

bool SameShuttersync(const SShuttersync& a, const SShuttersync& b)
{
    return a.eMode == b.eMode && a.eShutterPos == b.eShutterPos &&
           a.bPrioritiseRefreshRate == b.bPrioritiseRefreshRate && SameDouble(a.dShutterSpeed, b.dShutterSpeed) &&
           SameDouble(a.dShutterAngle, b.dShutterAngle) &&
           a.bCameraFrameRateMatchGenlock == b.bCameraFrameRateMatchGenlock &&
           SameDouble(a.dCameraFrameRateCustom, b.dCameraFrameRateCustom) && a.SensorType == b.SensorType &&
           a.ReadoutTime == b.ReadoutTime;
}

const char kEmptyImage[1] = {0};

}  // namespace

bool IsSameGenlockSource(const SGenlockSource& a, const SGenlockSource& b)
{
    return a.source == b.source && a.signal.IsSameSignal(b.signal) && SameDouble(a.frameRate, b.frameRate);
}

bool SSigle3D::operator!=(const SSigle3D& o) const
{
    if (Inputs.size() != o.Inputs.size())
        return true;
    for (size_t i = 0; i < Inputs.size(); ++i) {
        if (!Inputs[i].signal.IsSameSignal(o.Inputs[i].signal) || Inputs[i].eSourceFormat != o.Inputs[i].eSourceFormat)
            return true;
    }
    return bLeftPriority != o.bLeftPriority || iMsDelay != o.iMsDelay || iUsDelay != o.iUsDelay ||
           iNsDelay != o.iNsDelay;
}

bool SDouble3D::operator!=(const SDouble3D& o) const
{
    return !RightEye1.IsSameSignal(o.RightEye1) || iSourceFormat1 != o.iSourceFormat1 ||
           !LeftEye2.IsSameSignal(o.LeftEye2) || !RightEye2.IsSameSignal(o.RightEye2) ||
           iSourceFormat2 != o.iSourceFormat2 || EyePriority.P0 != o.EyePriority.P0 ||
           EyePriority.P1 != o.EyePriority.P1 || EyePriority.P2 != o.EyePriority.P2 ||
           EyePriority.P3 != o.EyePriority.P3 || iMsDelay != o.iMsDelay || iUsDelay != o.iUsDelay ||
           iNsDelay != o.iNsDelay;
}

bool S3DInfo::operator==(const S3DInfo& o) const
{
    return eType == o.eType && !(Single != o.Single) && !(Double != o.Double);
}

CNetwork::CNetwork() : m_lock("")
{
    SetDefault();
}

void CNetwork::SetDefault()
{
    CWriteLocker lock(&m_lock);
    m_eBitDepth = ENetworkBitDepth_10Bit;
    m_dAdditionalVideoDelay = 0.0;
    m_genlockSource = SGenlockSource();
    m_iGenLockFrameMulti = 1;
    m_phaseOffset = SPhaseOffset();
    m_frameMultiInfo = SFrameMultiInfo();
    m_frameMultiplexing = SFrameMultiplexing();
    // Buffers stay allocated so that pointers handed out remain valid.
    for (int i = 0; i < SFrameMultiplexing::kFrameCount; ++i) {
        m_frameImageLength[i] = 0;
        m_frameImageMd5[i].clear();
    }
    m_shuttersync = SShuttersync();
    m_virtualPixels = SVirtualPixels();
    m_3DInfo = S3DInfo();
}

bool CNetwork::SetVideoNetworkBitDepth(ENetworkBitDepth depth)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_eBitDepth, depth);
}

ENetworkBitDepth CNetwork::GetVideoNetworkBitDepth()
{
    CReadLocker lock(&m_lock);
    return m_eBitDepth;
}

bool CNetwork::SetAdditionalVideoDelay(int delay)
{
    CWriteLocker lock(&m_lock);
    const double value = static_cast<double>(delay);
    return StoreIfChanged(m_dAdditionalVideoDelay, value);
}

int CNetwork::GetAdditionalVideoDelay()
{
    CReadLocker lock(&m_lock);
    return static_cast<int>(m_dAdditionalVideoDelay);
}

bool CNetwork::SetGenlockSource(SGenlockSource source)
{
    CWriteLocker lock(&m_lock);
    if (IsSameGenlockSource(m_genlockSource, source))
        return false;
    m_genlockSource = source;
    return true;
}

SGenlockSource CNetwork::GetGenlockSource()
{
    CReadLocker lock(&m_lock);
    return m_genlockSource;
}

bool CNetwork::SetGenLockFrameMulti(int multi)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_iGenLockFrameMulti, multi);
}

int CNetwork::GetGenLockFrameMulti()
{
    CReadLocker lock(&m_lock);
    return m_iGenLockFrameMulti;
}

bool CNetwork::SetPhaseOffset(SPhaseOffset offset)
{
    CWriteLocker lock(&m_lock);
    if (SamePhaseOffset(m_phaseOffset, offset))
        return false;
    m_phaseOffset = offset;
    return true;
}

SPhaseOffset CNetwork::GetPhaseOffset()
{
    CReadLocker lock(&m_lock);
    return m_phaseOffset;
}

bool CNetwork::SetFramerateMultiplication(SFrameMultiInfo info)
{
    CWriteLocker lock(&m_lock);
    if (m_frameMultiInfo.FramerateMultiMode == info.FramerateMultiMode &&
        m_frameMultiInfo.FrequencyMultiplication == info.FrequencyMultiplication &&
        m_frameMultiInfo.FramerateMultiplication == info.FramerateMultiplication)
        return false;
    m_frameMultiInfo = info;
    return true;
}

SFrameMultiInfo CNetwork::GetFramerateMultiplication()
{
    CReadLocker lock(&m_lock);
    return m_frameMultiInfo;
}

bool CNetwork::SetFrameMultiplexing(SFrameMultiplexing info)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_frameMultiplexing, info);
}

SFrameMultiplexing CNetwork::GetFrameMultiplexing()
{
    CReadLocker lock(&m_lock);
    return m_frameMultiplexing;
}

bool CNetwork::SetFrameMultiplexingImage(int index, const char* data, uint64_t length)
{
    if (index < 0 || index >= SFrameMultiplexing::kFrameCount || length >= kMaxImageLength)
        return false;
    if (length > 0 && data == nullptr)
        return false;
    CWriteLocker lock(&m_lock);
    const char* stored = m_frameImages[index].get();
    if (m_frameImageLength[index] == length && (length == 0 || std::memcmp(stored, data, length) == 0))
        return false;
    if (!m_frameImages[index])
        m_frameImages[index] = std::make_unique<char[]>(kMaxImageLength);
    if (length > 0)
        std::memcpy(m_frameImages[index].get(), data, length);
    m_frameImageLength[index] = length;
    m_frameImageMd5[index] = MD5(std::string(m_frameImages[index].get(), length)).toStr();
    return true;
}

std::string CNetwork::GetFrameImageBuff(int index)
{
    CReadLocker lock(&m_lock);
    if (index < 0 || index >= SFrameMultiplexing::kFrameCount || !m_frameImages[index])
        return std::string();
    return std::string(m_frameImages[index].get(), m_frameImageLength[index]);
}

const char* CNetwork::GetFrameImage(int index)
{
    CReadLocker lock(&m_lock);
    if (index < 0 || index >= SFrameMultiplexing::kFrameCount || !m_frameImages[index])
        return kEmptyImage;
    return m_frameImages[index].get();
}

uint64_t CNetwork::GetFrameImageLength(int index)
{
    CReadLocker lock(&m_lock);
    if (index < 0 || index >= SFrameMultiplexing::kFrameCount)
        return 0;
    return m_frameImageLength[index];
}

std::vector<std::string> CNetwork::GetFrameImageMd5()
{
    CReadLocker lock(&m_lock);
    return std::vector<std::string>(m_frameImageMd5.begin(), m_frameImageMd5.end());
}

bool CNetwork::SetShuttersync(SShuttersync sync)
{
    CWriteLocker lock(&m_lock);
    if (SameShuttersync(m_shuttersync, sync))
        return false;
    m_shuttersync = sync;
    return true;
}

SShuttersync CNetwork::GetShuttersync()
{
    CReadLocker lock(&m_lock);
    return m_shuttersync;
}

bool CNetwork::SetLowLatency(bool on)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_bLowLatency, on);
}

bool CNetwork::GetLowLatency()
{
    CReadLocker lock(&m_lock);
    return m_bLowLatency;
}

bool CNetwork::SetVirtualPixels(SVirtualPixels pixels)
{
    CWriteLocker lock(&m_lock);
    if (m_virtualPixels.eMode == pixels.eMode && m_virtualPixels.eRouting == pixels.eRouting &&
        m_virtualPixels.eRow == pixels.eRow && m_virtualPixels.eCol == pixels.eCol)
        return false;
    m_virtualPixels = pixels;
    return true;
}

SVirtualPixels CNetwork::GetVirtualPixels()
{
    CReadLocker lock(&m_lock);
    return m_virtualPixels;
}

bool CNetwork::Set3DInfo(S3DInfo info)
{
    CWriteLocker lock(&m_lock);
    return StoreIfChanged(m_3DInfo, info);
}

S3DInfo CNetwork::Get3DInfo()
{
    CReadLocker lock(&m_lock);
    return m_3DInfo;
}
