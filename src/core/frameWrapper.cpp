#include "core/frameWrapper.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/RequestSource.h"
#include "core/Uuid.h"

_stFrameWrapper::_stFrameWrapper() : info(Uuid::GenerateRandom().toString("-", true)) {}

_stFrameWrapper::~_stFrameWrapper()
{
    bufferSize = 0;
    fd = 0;
    std::memset(peer, 0, sizeof(peer));
    delete[] data;
    data = nullptr;
}

void _stFrameWrapper::setData(const uint8_t* bytes, int64_t size)
{
    delete[] data;
    data = nullptr;
    bufferSize = 0;
    if (size <= 0) {
        return;
    }
    data = new uint8_t[static_cast<size_t>(size)];
    if (bytes != nullptr) {
        std::memcpy(data, bytes, static_cast<size_t>(size));
    } else {
        std::memset(data, 0, static_cast<size_t>(size));
    }
    bufferSize = size;
}

std::string _stFrameWrapper::channelTypeToString(int channel) const
{
    static const char* const names[] = {
        "FrameChannelType_UNKNOW",     "FrameChannelType_FTA_SPI",    "FrameChannelType_HTA_LAN",
        "FrameChannelType_HTA_USB",    "FrameChannelType_HTA_RS232",  "FrameChannelType_FATA_RS232",
        "FrameChannelType_FTA_LAN",    "FrameChannelType_ATF_SPI",    "FrameChannelType_ATF_LAN",
        "FrameChannelType_ATH_LAN",    "FrameChannelType_ATH_USB",    "FrameChannelType_ATH_RS232",
        "FrameChannelType_ATFA_RS232", "FrameChannelType_COUNT",
    };
    if (channel >= -1 && channel <= 12) {
        return names[channel + 1];
    }
    if (channel == 255) {
        return "FrameChannelType_COMPOSITE";
    }
    return "channelType_XXXXXXXXXXXXXXXX";
}

static std::string controlTypeToString(int control)
{
    static const char* const names[] = {
        "FrameControlType_UNKNOWN",         "FrameControlType_UPGRADE_ATFA_RS232",
        "FrameControlType_DETECTRCV_AUTOMATIC", "FrameControlType_TRANSPARENT_RCV",
        "FrameControlType_INTERRUPT_RCV",
    };
    if (control >= -1 && control <= 3) {
        return names[control + 1];
    }
    return "FrameControlType_XXXXX";
}

std::string _stFrameWrapper::toString() const
{
    char text[1024];
    std::snprintf(text, sizeof(text),
                  "info : %s bufferSize %" PRId64 " channelType %s controlType %s tm %" PRIu64 " time %" PRIu64
                  "  interval %" PRIu32 " boardType %s slot %u ",
                  info.c_str(), bufferSize, channelTypeToString(channelType).c_str(),
                  controlTypeToString(controlType).c_str(), tm, time, interval,
                  CDictUtils::boardType(boardType).c_str(), static_cast<unsigned>(slot));
    return std::string(text) + " debug: " + debug;
}

std::string CDictUtils::boardType(int code)
{
    switch (code) {
    case 0: return "Board_Invalid";
    case 16: return "Board_DVIx4In";
    case 17: return "Board_HDMIx4In";
    case 19: return "Board_12GSDIx4In";
    case 20: return "Board_HDMI2p1";
    case 21: return "Board_DP1p4x4In";
    case 22: return "Board_3GSDIx4In";
    case 23: return "Board_DP1p4x2In";
    case 27: return "Board_HDMIx2In";
    case 28: return "Board_12GSDIx2In";
    case 46: return "Board_HDMI2p0x4_ITE_IN";
    case 47: return "Board_DP1p4x4_ITE_IN";
    case 96: return "Board_3IN1In";
    case 128: return "Board_10GFiber";
    case 129: return "Board_RJ45x10Netport";
    case 130: return "Board_RJ45x8Netport";
    case 131: return "Board_5GNetport";
    case 133: return "Board_5GFiberx4";
    case 134: return "Board_10GFiberToNetx8Orx4";
    case 135: return "Board_10GFiberx4";
    case 160: return "Board_DVIx4Out";
    case 161: return "Board_HDMIx4Out";
    case 192: return "Board_PreViewOut";
    case 240: return "Board_Main";
    case 241: return "Board_Back";
    case 248: return "Board_FrontPanel";
    case 255: return "Board_broadcast";
    default: return "boardType_XXXXXXXXXXXXXXXX";
    }
}
