#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class CAnswerCharge;
class CRequestSource;

enum _eFrameChannelType : int32_t {
    FrameChannelType_UNKNOW = -1,
    FrameChannelType_FTA_SPI = 0,
    FrameChannelType_HTA_LAN = 1,
    FrameChannelType_HTA_USB = 2,
    FrameChannelType_HTA_RS232 = 3,
    FrameChannelType_FATA_RS232 = 4,
    FrameChannelType_FTA_LAN = 5,
    FrameChannelType_ATF_SPI = 6,
    FrameChannelType_ATF_LAN = 7,
    FrameChannelType_ATH_LAN = 8,
    FrameChannelType_ATH_USB = 9,
    FrameChannelType_ATH_RS232 = 10,
    FrameChannelType_ATFA_RS232 = 11,
    FrameChannelType_COUNT = 12,
    FrameChannelType_COMPOSITE = 255,
};

enum FrameControlType : int32_t {
    FrameControlType_UNKNOWN = -1,
    FrameControlType_UPGRADE_ATFA_RS232 = 0,
    FrameControlType_DETECTRCV_AUTOMATIC = 1,
    FrameControlType_TRANSPARENT_RCV = 2,
    FrameControlType_INTERRUPT_RCV = 3,
};

// Envelope of every frame entering or leaving the service.
struct _stFrameWrapper {
    _stFrameWrapper();
    ~_stFrameWrapper();
    _stFrameWrapper(const _stFrameWrapper&) = delete;
    _stFrameWrapper& operator=(const _stFrameWrapper&) = delete;

    std::string toString() const;
    std::string channelTypeToString(int channel) const;

    // Replaces the frame bytes with a copy of size bytes.
    void setData(const uint8_t* bytes, int64_t size);

    int64_t fd = 0;
    uint8_t peer[16] = {};
    int32_t channelType = FrameChannelType_UNKNOW;
    int32_t controlType = FrameControlType_UNKNOWN;
    int32_t priority = 1;
    uint64_t time = 0;
    uint64_t tm = 0;
    uint32_t interval = 0;
    uint16_t slot = 0;
    uint16_t boardType = 0;
    std::string info;
    uint8_t* data = nullptr;
    int64_t bufferSize = 0;
    // The receiving-card tunnel copies its command's wrapper flag here.
    int flag = 1;
    std::string debug;
    // An answer's bytes in its source's answer window while it waits at the
    // output (null for any other frame).
    std::shared_ptr<CAnswerCharge> answerCharge;
    // The host that sent the request (a connection, a datagram sender); its
    // answers carry it on. Null for frames of no host.
    std::shared_ptr<CRequestSource> source;
    // An answer's frame that the next frame of the same answer follows,
    // made with it: the two may leave in one write.
    bool moreOfAnswer = false;
    // A request frame: when the intake handed it in, and its source's held
    // time then (CRequestSource::heldTime); unset until then.
    std::chrono::steady_clock::time_point readAt{};
    std::chrono::steady_clock::duration heldAtRead{};
};

using FrameWrapperPtr = std::shared_ptr<_stFrameWrapper>;

class CDictUtils {
public:
    static std::string boardType(int code);
};
