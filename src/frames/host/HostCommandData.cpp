#include "frames/host/HostCommandData.h"

#include <cstring>
#include <mutex>

#include <spdlog/spdlog.h>

#include "core/htaBaseFrame.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/host/HostFrameDump.h"
#include "hardware/HardwareHooks.h"
#include "miravo/CMiravoBase.h"

SCommandData commandData(const std::shared_ptr<_stFrameWrapper>& frame, uint16_t offset)
{
    SCommandData data;
    if (frame && frame->data != nullptr && frame->bufferSize > static_cast<int64_t>(offset)) {
        data.bytes = frame->data + offset;
        data.size = static_cast<size_t>(frame->bufferSize) - offset;
    }
    return data;
}

bool commandSizeAtLeast(const std::string& className, const SCommandData& data, size_t minimum)
{
    if (data.size < minimum) {
        spdlog::error("{} bufferSize is over", className);
        return false;
    }
    return true;
}

bool acceptCommand(const CHostToArmBaseFrame& frame, size_t minimum, SCommandData& data, bool dump,
                   std::string_view errorName)
{
    data = commandData(frame.getFrameWrapper(), frame.getDataOffset());
    if (!commandSizeAtLeast(errorName.empty() ? frame.getClassName() : std::string(errorName), data, minimum)) {
        return false;
    }
    if (dump) {
        dumpHostFrame(*frame.getFrameWrapper());
    }
    return true;
}

std::string printableField(const uint8_t* field, size_t size)
{
    static const char kHex[] = "0123456789abcdef";
    const void* zero = std::memchr(field, 0, size);
    const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - field) : size;
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const uint8_t byte = field[i];
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

CMiravoHelper* dispatcherHelper()
{
    CMiravoBase* dispatcher = CMiravoBase::getInstance();
    return dispatcher != nullptr ? dispatcher->getHelper() : nullptr;
}

void pushSendParamFlag(std::optional<uint64_t> replace)
{
    std::lock_guard<std::mutex> lock(CHostToArmBaseFrame::m_sendParamFlagMutex);
    if (replace) {
        CHostToArmBaseFrame::m_sendParamFlagToFpga = *replace;
    }
    // The service's push hook carries the push when installed (tests watch
    // it there); without one the builder runs directly.
    const uint64_t mask = CHostToArmBaseFrame::m_sendParamFlagToFpga;
    if (hardware_hooks::setParamToFpga(mask, false)) {
        CHostToArmBaseFrame::m_sendParamFlagToFpga = 0;
    } else {
        CArmToFpgaFrame::SetParamToFpga(CHostToArmBaseFrame::m_sendParamFlagToFpga, false);
    }
}
