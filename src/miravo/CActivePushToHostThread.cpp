#include "miravo/CActivePushToHostThread.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <spdlog/spdlog.h>

#include "core/ActivityLog.h"
#include "core/DeviceLinks.h"
#include "core/FrameRoute.h"
#include "core/RequestSource.h"
#include "core/configure.h"
#include "miravo/CActivePushToHost.h"
#include "miravo/LoggedMessage.h"

namespace {
void pushThreadFn(void* arg)
{
    if (arg != nullptr) {
        static_cast<CActivePushToHostThread*>(arg)->ActivePushToHost();
    }
}

// The activity log's entry of a notification handed to a connection.
void logNotification(const SPushToHostFrame& frame, uint64_t connection)
{
    CActivityLog::SEntry entry;
    entry.kind = CActivityLog::EKind::Notification;
    entry.id = frame.id;
    entry.typeName = frame.type;
    entry.connection = connection;
    loggedmessage::keep(entry, reinterpret_cast<const char*>(frame.data.data()), frame.data.size());
    CActivityLog::instance().append(std::move(entry));
}

// Interface source every TCP connection starts with.
constexpr tagEInterfaceSource kDesktopSource = 255;
constexpr auto kFramePause = std::chrono::milliseconds(5);
constexpr const char* kMaxBytesSetting = "BEXON_PUSH_QUEUE_MAX_BYTES";
} // namespace

CActivePushToHostThread::CActivePushToHostThread()
    : m_maxHeldBytes(CConfigure::byteCountSetting(kMaxBytesSetting, std::getenv(kMaxBytesSetting),
                                                  kDefaultMaxHeldBytes, kLeastMaxHeldBytes, kMostMaxHeldBytes))
{
    setWork(pushThreadFn, this);
    // A window with room again, or a connection gone, ends a wait for room.
    m_waker = requestsources::addWaker([&mutex = m_mutex, &cond = m_cond] { wakeWaiter(mutex, cond); });
}

CActivePushToHostThread::~CActivePushToHostThread()
{
    requestsources::removeWaker(m_waker);
    Stop();
    uint64_t held = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_droppedNotifications += m_frames.size();
        m_frames.clear();
        held = m_heldBytes;
    }
    forgetBytes(held);
    if (m_droppedFrames > 0 || m_droppedNotifications > 0) {
        spdlog::info("{}/{} stopped: {} push frames and {} notifications not sent, dropped", m_className,
                     "ActivePushToHost", m_droppedFrames, m_droppedNotifications);
    }
    spdlog::info("CActivePushToHostThread thread destroyed");
}

void CActivePushToHostThread::wake() { wakeWaiter(m_mutex, m_cond); }

std::vector<SPushToHostFrame> CActivePushToHostThread::getPushFrames()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A queued record, Stop() and SetExit() wake it.
    m_cond.wait(lock, [this] { return !isRunning() || !m_frames.empty(); });
    std::vector<SPushToHostFrame> frames;
    frames.swap(m_frames);
    return frames;
}

bool CActivePushToHostThread::waitForRoom(bufferevent* bev)
{
    const std::shared_ptr<CRequestSource> source = requestsources::findConnection(bev);
    if (!source || !source->windowFull()) {
        return isRunning();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [this, &source] { return !isRunning() || !source->windowFull() || source->gone(); });
    return isRunning();
}

bool CActivePushToHostThread::pause()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_cond.wait_for(lock, kFramePause, [this] { return !isRunning(); });
}

void CActivePushToHostThread::ActivePushToHost()
{
    std::vector<SPushToHostFrame> records = getPushFrames();
    if (records.empty()) {
        return;
    }
    bufferevent* bev = devicelinks::clientOf(kDesktopSource);
    const std::shared_ptr<CRequestSource> desktop = bev != nullptr ? requestsources::findConnection(bev) : nullptr;
    size_t at = 0;
    // Without a desktop connection the whole take is dropped, silently.
    for (; bev != nullptr && at < records.size() && isRunning(); ++at) {
        const uint64_t bytes = bytesOf(records[at]);
        logNotification(records[at], desktop ? desktop->id() : 0);
        std::vector<FrameWrapperPtr> frames = CActivePushToHost().activePushToHost({std::move(records[at])});
        size_t sent = 0;
        // What waits for the connection is held to its answer window: the
        // notifications wait here, in the bounded queue, while it is full.
        while (sent < frames.size() && waitForRoom(bev)) {
            FrameWrapperPtr& frame = frames[sent++];
            frame->channelType = FrameChannelType_HTA_LAN;
            std::memcpy(frame->peer, &bev, sizeof(bev));
            frame->debug = "ActivePushToHost";
            frameroute::sendFrame(frame);
            if (!pause()) {
                break;
            }
        }
        m_droppedFrames += frames.size() - sent;
        forgetBytes(bytes);
    }
    uint64_t left = 0;
    for (size_t i = at; i < records.size(); ++i) {
        left += bytesOf(records[i]);
    }
    if (bev != nullptr) {
        m_droppedNotifications += records.size() - at;
    }
    forgetBytes(left);
}

uint64_t CActivePushToHostThread::bytesOf(const SPushToHostFrame& frame)
{
    return sizeof(SPushToHostFrame) + frame.data.size();
}

void CActivePushToHostThread::forgetBytes(uint64_t bytes)
{
    uint64_t held = 0;
    uint64_t refused = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_heldBytes -= std::min(bytes, m_heldBytes);
        held = m_heldBytes;
        refused = m_refusals.drained(held, m_maxHeldBytes);
    }
    if (refused > 0) {
        spdlog::info("{}/{} queue drained: {} bytes held, {} notifications refused since it was full", m_className,
                     "setPushParams", held, refused);
    }
}

bool CActivePushToHostThread::setPushParams(const SPushToHostFrame& frame)
{
    const uint64_t bytes = bytesOf(frame);
    bool refused = false;
    bool warn = false;
    uint64_t held = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_heldBytes + bytes > m_maxHeldBytes) {
            refused = true;
            warn = m_refusals.refuse();
            held = m_heldBytes;
        } else {
            m_heldBytes += bytes;
            m_frames.push_back(frame);
        }
    }
    if (refused) {
        if (warn) {
            spdlog::warn("{}/{} queue full: {} bytes held, {} more would pass {} ({}); notifications refused until "
                         "it drains, first: 0x{:06x}",
                         m_className, "setPushParams", held, bytes, m_maxHeldBytes, kMaxBytesSetting, frame.id);
        }
        return false;
    }
    spdlog::debug("{}/{} notification 0x{:06x} of {} bytes queued", m_className, "setPushParams", frame.id,
                  frame.data.size());
    m_cond.notify_one();
    return true;
}

size_t CActivePushToHostThread::pendingCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

uint64_t CActivePushToHostThread::heldBytes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_heldBytes;
}
