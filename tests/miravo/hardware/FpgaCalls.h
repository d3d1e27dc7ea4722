#pragma once
// The FPGA commands queued and the parameter pushes asked for, read back.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/FrameRoute.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/HardwareHooks.h"
#include "miravo/InstallHardwareHooks.h"

// The FPGA commands queued while the object lives, each as
// "slot/board type/port" (colour-space frames of kind 0) or "slot/board
// type" (grey-range frames), by command code.
class QueuedCommands : public IFrameRoute {
public:
    QueuedCommands() { frameroute::install(this); }
    ~QueuedCommands() override { frameroute::install(nullptr); }

    void setInputFrame(const std::shared_ptr<_stFrameWrapper>&) override {}
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& w) override
    {
        const size_t at = w->channelType == FrameChannelType_ATF_SPI ? 0 : 32;
        if (w->bufferSize < static_cast<int64_t>(at + 20)) {
            return;
        }
        const uint8_t* p = w->data + at;
        std::string key = std::to_string(p[1] | (p[2] << 8)) + "/" + std::to_string(p[6]);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (p[16] == 0x4a) {
            m_colourSpace.push_back(key + "/" + std::to_string(p[18]) + "/" + std::to_string(p[19]));
        } else if (p[16] == 0x6b) {
            m_greyRange.push_back(key);
        }
    }
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>&) override {}
    uint64_t getTimeStamp() const override { return 0; }

    // Colour-space frames: "slot/type/port/kind".
    std::vector<std::string> colourSpace() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_colourSpace;
    }
    std::vector<std::string> greyRange() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_greyRange;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_colourSpace.clear();
        m_greyRange.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_colourSpace;
    std::vector<std::string> m_greyRange;
};

// One push the hardware model asked for: its mask and its flag.
struct SPushedMask {
    uint64_t mask = 0;
    bool powerOn = false;
};

namespace pushedmasks {
struct SRecord {
    std::mutex mutex;
    std::vector<SPushedMask> pushes;
};
inline SRecord& record()
{
    static SRecord r;
    return r;
}
}  // namespace pushedmasks

// The pushes since the last clear, in order (installHardwareHooksRecordingPushes).
inline std::vector<SPushedMask> recordedPushes()
{
    pushedmasks::SRecord& r = pushedmasks::record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.pushes;
}

inline void clearPushedMasks()
{
    pushedmasks::SRecord& r = pushedmasks::record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.pushes.clear();
}

// Their masks alone.
inline std::vector<uint64_t> pushedMasks()
{
    std::vector<uint64_t> masks;
    for (const SPushedMask& push : recordedPushes()) {
        masks.push_back(push.mask);
    }
    return masks;
}

// The service's hooks, with each push the hardware model asks for recorded
// before it runs.
inline void installHardwareHooksRecordingPushes()
{
    installHardwareHooks();
    SHardwareHooks hooks = serviceHardwareHooks();
    hooks.setParamToFpga = [](uint64_t mask, bool powerOn) {
        {
            pushedmasks::SRecord& r = pushedmasks::record();
            std::lock_guard<std::mutex> lock(r.mutex);
            r.pushes.push_back({mask, powerOn});
        }
        CArmToFpgaFrame::SetParamToFpga(mask, powerOn);
    };
    setHardwareHooks(std::move(hooks));
}
