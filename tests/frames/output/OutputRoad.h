#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/CurrentInstance.h"
#include "core/DeviceLinks.h"
#include "core/EventWait.h"
#include "core/FrameRoute.h"
#include "core/QuietLinks.h"
#include "frames/output/FpgaLanOutputThread.h"
#include "frames/output/OutputManager.h"
#include "platform/FpgaLink.h"

// The way of output frames as the service lays it, without the service:
// a route that serialises producers into an output manager and reads a
// clock, and links that record what the output threads send.
namespace outputroad {

// One wrapper as the links got it, with the route's time at that moment.
struct SSent {
    std::shared_ptr<_stFrameWrapper> wrapper;
    uint64_t at = 0;
};

class CRecordingLinks : public CQuietLinks {
public:
    void getRawSocketRkMac(taSRawContextMac& mac) const override
    {
        static const uint8_t header[14] = {0x30, 0x22, 0x33, 0x44, 0x55, 0x66, 0x40,
                                           0x22, 0x33, 0x44, 0x55, 0x66, 0x0A, 0x00};
        mac = taSRawContextMac{};
        std::memcpy(mac.bytes, header, sizeof(header));
    }
    void sendData(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        if (onSend) {
            onSend(wrapper);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.push_back({wrapper, frameroute::timeStamp()});
    }

    // Frames handed over together: how many each time, recorded before
    // each of them as sendData records it.
    void sendJoined(const std::vector<std::shared_ptr<_stFrameWrapper>>& wrappers) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_joins.push_back(wrappers.size());
        }
        for (const auto& wrapper : wrappers) {
            sendData(wrapper);
        }
    }
    std::vector<size_t> joins()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_joins;
    }

    std::vector<SSent> sent()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent.size();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.clear();
    }
    bool waitFor(size_t n)
    {
        return eventwait::until([this, n] { return count() >= n; });
    }

    // Called on the sending thread before the wrapper is recorded; set
    // before frames flow.
    std::function<void(const std::shared_ptr<_stFrameWrapper>&)> onSend;

private:
    std::mutex m_mutex;
    std::vector<SSent> m_sent;
    std::vector<size_t> m_joins;
};

// The data manager's share: one mutex around the manager, and a clock in
// microseconds that tests may also set by hand.
class CManagedRoute : public IFrameRoute {
public:
    void setInputFrame(const std::shared_ptr<_stFrameWrapper>&) override {}
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        if (wrapper) {
            setOutputFrame(std::shared_ptr<COutputBaseFrame>(std::make_shared<COutputRawFrame>(wrapper)));
        }
    }
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) override { queueOutputFrame(frame); }
    bool queueOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return manager != nullptr && frame && manager->setOutputBaseFrame(frame);
    }
    uint64_t getTimeStamp() const override
    {
        if (manualClock) {
            return manualTime.load();
        }
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_created)
                .count());
    }

    COutputManager* manager = nullptr;
    std::atomic<bool> manualClock{false};
    std::atomic<uint64_t> manualTime{0};

private:
    std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_created = std::chrono::steady_clock::now();
};

// Installs the links and the route, and with `withManager` a running,
// published output manager; takes everything away again.
class COutputRoad {
public:
    explicit COutputRoad(bool withManager = true)
    {
        devicelinks::install(&links);
        frameroute::install(&route);
        if (withManager) {
            manager = std::make_unique<COutputManager>();
            route.manager = manager.get();
            currentinstance::publish(manager.get());
        }
    }
    ~COutputRoad()
    {
        if (manager) {
            currentinstance::withdraw(manager.get());
            route.manager = nullptr;
            manager.reset();
        }
        frameroute::install(nullptr);
        devicelinks::install(nullptr);
    }
    COutputRoad(const COutputRoad&) = delete;
    COutputRoad& operator=(const COutputRoad&) = delete;

    CFpgaLanOutputThread* lan()
    {
        return static_cast<CFpgaLanOutputThread*>(manager->getOutputThread(FrameChannelType_ATF_LAN));
    }

    CRecordingLinks links;
    CManagedRoute route;
    std::unique_ptr<COutputManager> manager;
};

// A wrapper of a channel with a number of zero bytes.
inline std::shared_ptr<_stFrameWrapper> wrapperOf(int32_t channel, size_t bytes = 64, uint16_t slot = 0,
                                                  uint8_t boardType = 0, uint32_t interval = 0)
{
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->channelType = channel;
    wrapper->slot = slot;
    wrapper->boardType = boardType;
    wrapper->interval = interval;
    std::vector<uint8_t> data(bytes, 0);
    wrapper->setData(data.data(), static_cast<int64_t>(data.size()));
    return wrapper;
}

// Hands a wrapper the links got to the desktop FPGA link as a raw-Ethernet
// frame, for its record and its listener (the simulated boards and cards).
inline void sendToFpgaLink(const _stFrameWrapper& w)
{
    platform::SFpgaLinkFrame f;
    f.link = platform::EFpgaLink::Lan;
    f.channelType = w.channelType;
    f.controlType = w.controlType;
    f.slot = w.slot;
    f.boardType = w.boardType;
    f.interval = w.interval;
    f.bytes.assign(w.data, w.data + w.bufferSize);
    platform::SendFpgaLinkFrame(f);
}

} // namespace outputroad
