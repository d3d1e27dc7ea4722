#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"

struct SGenlockSource {
    int32_t source = 0;
    SSignalMask signal;
    double frameRate = 60.0;
};

struct SPhaseOffset {
    int32_t offset = 0;
    double angleDegree = 0.0;
    double fractionPercent = 0.0;
    int32_t absoluteRows = 0;
    int32_t absolutePixels = 0;
};

struct SFrameMultiInfo {
    int32_t FramerateMultiMode = 0;
    int32_t FrequencyMultiplication = 1;
    int32_t FramerateMultiplication = 2;
};

struct SFrameMultiplexingItem {
    int32_t eFrameType = 0;
    int32_t iOffsetX = 0;
    int32_t iOffsetY = 0;
    SColor color{0, 0, 0, 255};

    bool operator==(const SFrameMultiplexingItem& o) const {
        return eFrameType == o.eFrameType && iOffsetX == o.iOffsetX && iOffsetY == o.iOffsetY &&
               color == o.color;
    }
};

// The ten frame entries of frame multiplexing.
struct SFrameMultiplexing {
    static constexpr int kFrameCount = 10;
    std::array<SFrameMultiplexingItem, kFrameCount> items{};

    bool operator==(const SFrameMultiplexing& o) const { return items == o.items; }
    bool operator!=(const SFrameMultiplexing& o) const { return !(*this == o); }
};

struct SShuttersync {
    int32_t eMode = 0;
    int32_t eShutterPos = 0;
    bool bPrioritiseRefreshRate = true;
    double dShutterSpeed = 120.0;
    double dShutterAngle = 180.0;
    bool bCameraFrameRateMatchGenlock = true;
    double dCameraFrameRateCustom = 60.0;
    int32_t SensorType = 0;
    int32_t ReadoutTime = 0;
};

struct SVirtualPixels {
    int32_t eMode = 0;
    int32_t eRouting = 0;
    int32_t eRow = 0;
    int32_t eCol = 0;
};

struct S3DInput {
    SSignalMask signal;
    int32_t eSourceFormat = 0;
};

struct SSigle3D {
    std::vector<S3DInput> Inputs;
    bool bLeftPriority = true;
    int32_t iMsDelay = 7;
    int32_t iUsDelay = 3;
    int32_t iNsDelay = 0;

    bool operator!=(const SSigle3D& o) const;
};

struct SEyePriority {
    int32_t P0 = 1;
    int32_t P1 = 3;
    int32_t P2 = 0;
    int32_t P3 = 2;
};

struct SDouble3D {
    SSignalMask RightEye1;
    int32_t iSourceFormat1 = 0;
    SSignalMask LeftEye2;
    SSignalMask RightEye2;
    int32_t iSourceFormat2 = 0;
    SEyePriority EyePriority;
    int32_t iMsDelay = 3;
    int32_t iUsDelay = 884;
    int32_t iNsDelay = 0;

    bool operator!=(const SDouble3D& o) const;
};

struct S3DInfo {
    int32_t eType = 0;
    SSigle3D Single;
    SDouble3D Double;

    bool operator==(const S3DInfo& o) const;
};

// Network and sync settings of the current project.
class CNetwork {
public:
    static constexpr uint64_t kMaxImageLength = 0x800000;  // exclusive

    CNetwork();

    void SetDefault();

    bool SetVideoNetworkBitDepth(ENetworkBitDepth depth);
    ENetworkBitDepth GetVideoNetworkBitDepth();

    bool SetAdditionalVideoDelay(int delay);
    int GetAdditionalVideoDelay();

    bool SetGenlockSource(SGenlockSource source);
    SGenlockSource GetGenlockSource();

    bool SetGenLockFrameMulti(int multi);
    int GetGenLockFrameMulti();

    bool SetPhaseOffset(SPhaseOffset offset);
    SPhaseOffset GetPhaseOffset();

    bool SetFramerateMultiplication(SFrameMultiInfo info);
    SFrameMultiInfo GetFramerateMultiplication();

    bool SetFrameMultiplexing(SFrameMultiplexing info);
    SFrameMultiplexing GetFrameMultiplexing();

    bool SetFrameMultiplexingImage(int index, const char* data, uint64_t length);
    std::string GetFrameImageBuff(int index);
    // Points into the object; valid for the object's life, holds the
    // picture until it is set again or reset.
    const char* GetFrameImage(int index);
    uint64_t GetFrameImageLength(int index);
    std::vector<std::string> GetFrameImageMd5();

    bool SetShuttersync(SShuttersync sync);
    SShuttersync GetShuttersync();

    bool SetLowLatency(bool on);
    bool GetLowLatency();

    bool SetVirtualPixels(SVirtualPixels pixels);
    SVirtualPixels GetVirtualPixels();

    bool Set3DInfo(S3DInfo info);
    S3DInfo Get3DInfo();

private:
    CReadWriteLock m_lock;
    ENetworkBitDepth m_eBitDepth = ENetworkBitDepth_10Bit;
    double m_dAdditionalVideoDelay = 0.0;
    SGenlockSource m_genlockSource;
    int32_t m_iGenLockFrameMulti = 1;
    SPhaseOffset m_phaseOffset;
    SFrameMultiInfo m_frameMultiInfo;
    SFrameMultiplexing m_frameMultiplexing;
    // Each picture buffer (kMaxImageLength bytes) is allocated on first use
    // and kept for the object's life, so pointers handed out stay valid.
    std::array<std::unique_ptr<char[]>, SFrameMultiplexing::kFrameCount> m_frameImages;
    std::array<uint64_t, SFrameMultiplexing::kFrameCount> m_frameImageLength{};
    std::array<std::string, SFrameMultiplexing::kFrameCount> m_frameImageMd5;
    SShuttersync m_shuttersync;
    bool m_bLowLatency = false;
    SVirtualPixels m_virtualPixels;
    S3DInfo m_3DInfo;
};

// Two genlock sources are the same when source, signal (index on the board
// aside) and frame rate (within 1e-6) agree.
bool IsSameGenlockSource(const SGenlockSource& a, const SGenlockSource& b);
