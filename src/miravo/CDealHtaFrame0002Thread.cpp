#include "miravo/CDealHtaFrame0002Thread.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <spdlog/spdlog.h>

#include "core/DeviceLinks.h"
#include "core/FrameRoute.h"
#include "core/configure.h"
#include "miravo/CMiravoBase.h"

namespace {

void workerThreadFn(void* arg)
{
    if (arg != nullptr) {
        static_cast<CDealHtaFrame0002Thread*>(arg)->Deal();
    }
}

constexpr size_t kHostHeader = 16;
constexpr uint64_t kPurgeTrigger = 0x20903000000ULL;
constexpr uint64_t kPurgeMatch = 0x20900000000ULL;
// Priority of answers to the host: they go out first.
constexpr int32_t kAnswerPriority = 4;
constexpr const char* kQueueBoundSetting = "BEXON_REQUEST_QUEUE_MAX_BYTES";
constexpr const char* kSourceShareSetting = "BEXON_REQUEST_SOURCE_MAX_BYTES";

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void refreshDeviceModel()
{
    if (CMiravoBase* base = CMiravoBase::getInstance()) {
        base->getHelper()->SetRealParamInfo();
    }
}

}  // namespace

CDealHtaFrame0002Thread::CDealHtaFrame0002Thread()
    : m_maxPendingBytes(CConfigure::byteCountSetting(
          "BEXON_PENDING_REQUEST_MAX_BYTES", std::getenv("BEXON_PENDING_REQUEST_MAX_BYTES"), kDefaultMaxPendingBytes,
          kLeastMaxPendingBytes, kMostMaxPendingBytes)),
      m_maxQueuedBytes(CConfigure::byteCountSetting(kQueueBoundSetting, std::getenv(kQueueBoundSetting),
                                                    kDefaultMaxQueuedBytes, kLeastMaxQueuedBytes,
                                                    kMostMaxQueuedBytes)),
      m_maxSourceBytes(CConfigure::byteCountSetting(kSourceShareSetting, std::getenv(kSourceShareSetting),
                                                    kDefaultMaxSourceBytes, kLeastMaxSourceBytes,
                                                    kMostMaxSourceBytes))
{
    // Only the worker's own mutex and condition: a waker may run while
    // anything else is going on.
    m_waker = requestsources::addWaker([&mutex = m_mutex, &cond = m_cond] {
        {
            std::lock_guard<std::mutex> lock(mutex);
        }
        cond.notify_all();
    });
    setWork(workerThreadFn, this);
    m_sink = [](const FrameWrapperPtr& answer) {
        frameroute::sendFrame(answer);
    };
}

CDealHtaFrame0002Thread::~CDealHtaFrame0002Thread()
{
    requestsources::removeWaker(m_waker);
    Stop();
    uint64_t held = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [key, queue] : m_sources) {
            m_droppedRequests += queue.frames.size();
        }
        m_sources.clear();
        m_turns.clear();
        held = std::exchange(m_queuedBytes, 0);
        m_datagramBytes = 0;
        m_paused.clear();
    }
    if (m_droppedRequests > 0) {
        spdlog::info("{}/{} stopped: {} request frames not processed, dropped ({} bytes held)", m_className, "Deal",
                     m_droppedRequests, held);
    }
    while (!m_readBuffers.empty()) {
        erase(m_readBuffers.begin());
    }
    spdlog::info("CDealHtaFrame0002Thread thread destroyed");
}

uint8_t CDealHtaFrame0002Thread::checkByte(const uint8_t* bytes, int length)
{
    uint8_t sum = 0;
    for (int i = 0; bytes != nullptr && i < length; ++i) {
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    return sum;
}

uint64_t CDealHtaFrame0002Thread::keyWord(const uint8_t* packHeader)
{
    return (static_cast<uint64_t>(packHeader[0]) << 40) | (static_cast<uint64_t>(packHeader[1]) << 32) |
           (static_cast<uint64_t>(packHeader[2]) << 24) | readU16(packHeader + 3);
}

size_t CDealHtaFrame0002Thread::pendingPacks(uint64_t key) const
{
    auto it = m_readBuffers.find(key);
    return it == m_readBuffers.end() ? 0 : it->second.packs.size();
}

void CDealHtaFrame0002Thread::release(SPackData* pack)
{
    if (pack != nullptr) {
        delete[] pack->pPackData;
        delete pack;
    }
}

void CDealHtaFrame0002Thread::erase(std::map<uint64_t, SPending>::iterator it)
{
    for (SPackData* pack : it->second.packs) {
        m_pendingBytes -= static_cast<uint64_t>(pack->length);
        release(pack);
    }
    m_readBuffers.erase(it);
}

void CDealHtaFrame0002Thread::copyConnection(const _stFrameWrapper& from, _stFrameWrapper& to)
{
    to.fd = from.fd;
    std::memcpy(to.peer, from.peer, sizeof(to.peer));
    to.channelType = from.channelType;
}

CDealHtaFrame0002Thread::SChecked CDealHtaFrame0002Thread::check(const _stFrameWrapper& frame, const char* path)
{
    SChecked result;
    refreshDeviceModel();
    const int64_t n = frame.bufferSize;
    const uint8_t* bytes = frame.data;
    if (bytes == nullptr || n < 1) {
        return result;
    }
    const uint8_t cb = bytes[n - 1];
    const uint8_t sum = checkByte(bytes, static_cast<int>(n - 1));
    spdlog::debug("{}/{} buffersize {} cb {} checkbyte {}", m_className, path, n, cb, sum);
    if (cb != sum) {
        spdlog::error("CDealHtaFrame0002Thread cb != checkbyte");
        return result;
    }
    if (n < kMinFrameSize) {
        return result;
    }
    result.mode = readU16(bytes + 14);
    if (result.mode != 1 && result.mode != 2) {
        return result;
    }
    result.passed = true;
    const uint16_t length = readU16(bytes + kHostHeader + 12);
    spdlog::debug("{}/{} pPackData length {} ", m_className, path, length);
    result.wellFormed = n - 17 == length;
    if (result.wellFormed) {
        result.pack = new SPackData;
        result.pack->pPackData = new char[length];
        std::memcpy(result.pack->pPackData, bytes + kHostHeader, length);
        result.pack->length = length;
    }
    return result;
}

void CDealHtaFrame0002Thread::send(std::vector<FrameWrapperPtr>& answers)
{
    for (auto& answer : answers) {
        if (!answer) {
            continue;
        }
        answer->priority = kAnswerPriority;
        if (m_sink) {
            m_sink(answer);
        }
    }
}

void CDealHtaFrame0002Thread::setFrameWrapper(std::shared_ptr<_stFrameWrapper> frame)
{
    if (!frame) {
        return;
    }
    std::vector<FrameWrapperPtr> answers = preProcess(frame);
    if (!answers.empty()) {
        send(answers);
        return;
    }
    if (enqueue(frame)) {
        m_cond.notify_one();
    }
}

uint64_t CDealHtaFrame0002Thread::queuedCost(const _stFrameWrapper& frame)
{
    return static_cast<uint64_t>(std::max<int64_t>(frame.bufferSize, 0)) + kQueuedFrameCost;
}

uint64_t CDealHtaFrame0002Thread::queuedBytes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queuedBytes;
}

uint64_t CDealHtaFrame0002Thread::sourceBytes(const _stFrameWrapper& frame)
{
    std::shared_ptr<CRequestSource> source = requestsources::find(frame);
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_sources.find(source.get());
    return it != m_sources.end() ? it->second.bytes : 0;
}

CDealHtaFrame0002Thread::Room CDealHtaFrame0002Thread::roomFor(const SSourceQueue& queue, uint64_t cost) const
{
    if (m_queuedBytes + cost > m_maxQueuedBytes) {
        return Room::Queue;
    }
    // An idle source or an empty datagram share always takes one frame.
    if (queue.source->kind() == CRequestSource::Kind::Datagram && m_datagramBytes != 0 &&
        m_datagramBytes + cost > m_maxSourceBytes * kDatagramShares) {
        return Room::Datagrams;
    }
    if (queue.bytes != 0 && queue.bytes + cost > m_maxSourceBytes) {
        return Room::Share;
    }
    return Room::Fits;
}

bool CDealHtaFrame0002Thread::enqueue(std::shared_ptr<_stFrameWrapper>& frame)
{
    const uint64_t cost = queuedCost(*frame);
    std::shared_ptr<CRequestSource> source = requestsources::of(*frame);
    Room room = Room::Fits;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = queueOf(source);
        SSourceQueue& queue = it->second;
        room = roomFor(queue, cost);
        if (room == Room::Fits) {
            queue.frames.push_back(std::move(frame));
            queue.bytes += cost;
            m_queuedBytes += cost;
            if (source->kind() == CRequestSource::Kind::Datagram) {
                m_datagramBytes += cost;
            }
            if (!queue.inTurn) {
                queue.inTurn = true;
                m_turns.push_back(source.get());
            }
            return true;
        }
        eraseIfIdle(it);
    }
    // Not taken: a TCP connection waits with this frame for room.
    if (bufferevent* connection = devicelinks::pauseReading(*frame)) {
        std::vector<bufferevent*> resumes;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (room == Room::Share) {
                auto it = queueOf(source);
                it->second.paused = connection;
                // Its frames may have drained meanwhile.
                if (it->second.bytes <= m_maxSourceBytes / 2) {
                    resumes.push_back(std::exchange(it->second.paused, nullptr));
                    eraseIfIdle(it);
                }
            } else {
                m_paused.push_back(connection);
                // The worker may have drained the queue meanwhile.
                if (m_queuedBytes <= m_maxQueuedBytes / 2) {
                    resumes.swap(m_paused);
                }
            }
        }
        spdlog::debug("{}/{} {}: {} paused", m_className, "setFrameWrapper",
                      room == Room::Share ? "share full" : "queue full", source->name());
        resume(resumes);
        return false;
    }
    if (source->kind() == CRequestSource::Kind::Connection) {
        // Its connection is closed or no longer valid: nothing would answer.
        spdlog::debug("{}/{} {} is not open, request frame dropped", m_className, "setFrameWrapper",
                      source->name());
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = queueOf(source);
    refuse(it->second, room, cost);
    eraseIfIdle(it);
    return false;
}

CDealHtaFrame0002Thread::SourceQueues::iterator CDealHtaFrame0002Thread::queueOf(
    const std::shared_ptr<CRequestSource>& source)
{
    auto [it, added] = m_sources.try_emplace(source.get());
    if (added) {
        it->second.source = source;
    }
    return it;
}

void CDealHtaFrame0002Thread::eraseIfIdle(SourceQueues::iterator it)
{
    if (it->second.frames.empty() && it->second.bytes == 0 && it->second.paused == nullptr) {
        m_sources.erase(it);
    }
}

void CDealHtaFrame0002Thread::refuse(SSourceQueue& queue, Room room, uint64_t cost)
{
    switch (room) {
    case Room::Queue:
        if (m_refusals.refuse()) {
            spdlog::warn("{}/{} queue full: {} bytes held, {} more would pass {} ({}); request frames of no TCP "
                         "connection refused until it drains",
                         m_className, "setFrameWrapper", m_queuedBytes, cost, m_maxQueuedBytes, kQueueBoundSetting);
        }
        break;
    case Room::Datagrams:
        if (m_datagramRefusals.refuse()) {
            spdlog::warn("{}/{} datagram senders hold {} bytes, {} more would pass {} shares of {} ({}); their "
                         "request frames refused until they drain",
                         m_className, "setFrameWrapper", m_datagramBytes, cost, kDatagramShares, m_maxSourceBytes,
                         kSourceShareSetting);
        }
        break;
    case Room::Share:
        if (queue.refusals.refuse()) {
            spdlog::warn("{}/{} {} holds {} bytes, {} more would pass its share of {} ({}); its request frames "
                         "refused until it drains",
                         m_className, "setFrameWrapper", queue.source->name(), queue.bytes, cost, m_maxSourceBytes,
                         kSourceShareSetting);
        }
        break;
    case Room::Fits:
        break;
    }
}

CDealHtaFrame0002Thread::SSourceQueue* CDealHtaFrame0002Thread::nextInTurn()
{
    for (size_t left = m_turns.size(); left > 0; --left) {
        const CRequestSource* key = m_turns.front();
        auto it = m_sources.find(key);
        if (it != m_sources.end() && it->second.source->gone()) {
            dropGone(it);
            continue;
        }
        if (it == m_sources.end() || it->second.frames.empty()) {
            m_turns.pop_front();
            if (it != m_sources.end()) {
                it->second.inTurn = false;
            }
            continue;
        }
        if (it->second.source->windowFull()) {
            // Its answers wait at the output: the others go first.
            m_turns.pop_front();
            m_turns.push_back(key);
            continue;
        }
        return &it->second;
    }
    return nullptr;
}

void CDealHtaFrame0002Thread::dequeued(CRequestSource* source, uint64_t cost)
{
    std::vector<bufferevent*> resumes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_sources.find(source);
        if (it != m_sources.end()) {
            forget(it, cost, resumes);
        }
    }
    resume(resumes);
}

void CDealHtaFrame0002Thread::forget(SourceQueues::iterator it,
                                     uint64_t cost, std::vector<bufferevent*>& resumes)
{
    SSourceQueue& queue = it->second;
    const bool datagram = queue.source->kind() == CRequestSource::Kind::Datagram;
    queue.bytes -= std::min(cost, queue.bytes);
    m_queuedBytes -= std::min(cost, m_queuedBytes);
    if (datagram) {
        m_datagramBytes -= std::min(cost, m_datagramBytes);
    }
    if (const uint64_t refused = m_refusals.drained(m_queuedBytes, m_maxQueuedBytes)) {
        spdlog::info("{}/{} queue drained: {} bytes held, {} request frames refused since it was full", m_className,
                     "setFrameWrapper", m_queuedBytes, refused);
    }
    if (!m_paused.empty() && m_queuedBytes <= m_maxQueuedBytes / 2) {
        resumes.insert(resumes.end(), m_paused.begin(), m_paused.end());
        m_paused.clear();
    }
    if (queue.paused != nullptr && queue.bytes <= m_maxSourceBytes / 2) {
        resumes.push_back(std::exchange(queue.paused, nullptr));
    }
    if (const uint64_t refused = queue.refusals.drained(queue.bytes, m_maxSourceBytes)) {
        spdlog::info("{}/{} {} drained: {} bytes held, {} request frames refused since its share was full",
                     m_className, "setFrameWrapper", queue.source->name(), queue.bytes, refused);
    }
    if (datagram) {
        if (const uint64_t refused = m_datagramRefusals.drained(m_datagramBytes, m_maxSourceBytes * kDatagramShares)) {
            spdlog::info("{}/{} datagram senders drained: {} bytes held, {} request frames refused since their "
                         "shares were full",
                         m_className, "setFrameWrapper", m_datagramBytes, refused);
        }
    }
    eraseIfIdle(it);
}

void CDealHtaFrame0002Thread::dropGone(SourceQueues::iterator it)
{
    SSourceQueue& queue = it->second;
    const CRequestSource* source = queue.source.get();
    uint64_t cost = 0;
    for (const auto& frame : queue.frames) {
        cost += queuedCost(*frame);
    }
    const size_t dropped = queue.frames.size();
    queue.frames.clear();
    queue.paused = nullptr;
    if (queue.inTurn) {
        auto turn = std::find(m_turns.begin(), m_turns.end(), source);
        if (turn != m_turns.end()) {
            m_turns.erase(turn);
        }
        queue.inTurn = false;
    }
    spdlog::debug("{}/{} {} is gone: {} request frames dropped", m_className, "Deal", queue.source->name(), dropped);
    forget(it, cost, m_resumesFound);
}

void CDealHtaFrame0002Thread::resume(std::vector<bufferevent*>& connections)
{
    for (bufferevent* connection : connections) {
        devicelinks::resumeReading(connection);
    }
    connections.clear();
}

std::vector<FrameWrapperPtr> CDealHtaFrame0002Thread::preProcess(std::shared_ptr<_stFrameWrapper> frame)
{
    std::vector<FrameWrapperPtr> answers;
    if (!frame || frame->bufferSize >= kFastPathLimit) {
        return answers;
    }
    SChecked checked = check(*frame, "preProcess");
    if (!checked.passed) {
        return answers;
    }
    const uint8_t* head = frame->data + kHostHeader;
    const uint16_t count = readU16(head + 8);
    const uint16_t index = readU16(head + 10);
    if (checked.pack != nullptr && count == 1 && index == 0) {
        if (CMiravoBase* base = CMiravoBase::getInstance()) {
            answers = base->preBufferReceived(checked.pack, frame);
        }
        for (auto& answer : answers) {
            copyConnection(*frame, *answer);
        }
        spdlog::debug("{}/{} preBufferReceived rets {}", m_className, "preProcess", answers.size());
    }
    release(checked.pack);
    if (answers.empty() && checked.mode == 2) {
        spdlog::debug("CDealHtaFrame0002Thread::process checked {}, index {}, total count {}", checked.wellFormed,
                      index, count);
    }
    return answers;
}

void CDealHtaFrame0002Thread::Deal()
{
    FrameWrapperPtr frame;
    CRequestSource* source = nullptr;
    std::vector<bufferevent*> resumes;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        SSourceQueue* next = nullptr;
        const auto woken = [this, &next] {
            next = isRunning() ? nextInTurn() : nullptr;
            return !isRunning() || next != nullptr;
        };
        if (m_readBuffers.empty()) {
            m_cond.wait(lock, woken);
        } else {
            // Wakes now and then to drop requests whose packs stopped coming.
            m_cond.wait_for(lock, std::chrono::seconds(1), woken);
        }
        resumes.swap(m_resumesFound);
        if (!isRunning()) {
            return;
        }
        if (next != nullptr) {
            // One frame of this source; then the next source has its turn.
            source = next->source.get();
            frame = std::move(next->frames.front());
            next->frames.pop_front();
            m_turns.pop_front();
            if (next->frames.empty()) {
                next->inTurn = false;
            } else {
                m_turns.push_back(source);
            }
        }
    }
    resume(resumes);
    dropIdle(m_clock());
    if (!frame) {
        return;
    }
    // A stop ends the work between two requests; what it leaves still
    // counts as held until the queue is dropped.
    const uint64_t cost = queuedCost(*frame);
    std::vector<FrameWrapperPtr> answers = process(std::move(frame));
    m_curFrame.reset();
    send(answers);
    dequeued(source, cost);
}

void CDealHtaFrame0002Thread::wake() { wakeWaiter(m_mutex, m_cond); }

std::vector<FrameWrapperPtr> CDealHtaFrame0002Thread::process(std::shared_ptr<_stFrameWrapper> frame)
{
    m_curFrame = std::move(frame);
    return process();
}

std::vector<FrameWrapperPtr> CDealHtaFrame0002Thread::process()
{
    std::vector<FrameWrapperPtr> answers;
    if (!m_curFrame) {
        return answers;
    }
    const _stFrameWrapper& frame = *m_curFrame;
    SChecked checked = check(frame, "process");
    if (!checked.passed) {
        return answers;
    }
    const Clock::time_point now = m_clock();
    dropIdle(now);
    const uint8_t* head = frame.data + kHostHeader;
    const uint64_t key = keyWord(head);
    const uint16_t count = readU16(head + 8);
    const uint16_t index = readU16(head + 10);
    auto acknowledge = [&](int result) {
        auto answer = CMiravoBase::getInstance() == nullptr
                          ? nullptr
                          : CMiravoBase::getInstance()->DoSimpleSyncAnswer(head[0], head[1], head[2],
                                                                           readU16(head + 3), result);
        if (answer) {
            copyConnection(frame, *answer);
            answers.push_back(std::move(answer));
        }
    };

    // The last pack of an upload ends every partly received transfer.
    if ((key & kPurgeTrigger) == kPurgeTrigger) {
        for (auto it = m_readBuffers.begin(); it != m_readBuffers.end();) {
            auto next = std::next(it);
            if ((it->first & kPurgeMatch) == kPurgeMatch) {
                erase(it);
            }
            it = next;
        }
    }

    if (checked.pack != nullptr) {
        SPending& pending = m_readBuffers[key];
        pending.packs.push_back(checked.pack);
        pending.last = now;
        m_pendingBytes += static_cast<uint64_t>(checked.pack->length);
        if (static_cast<uint32_t>(index) + 1 == static_cast<uint32_t>(count)) {
            spdlog::debug("m_readBuffers[keyWord].size() = {}, pReadHead->sumPackCount = {}", pending.packs.size(),
                          count);
            auto it = m_readBuffers.find(key);
            if (pending.packs.size() != count) {
                erase(it);
                acknowledge(-2);
                return answers;
            }
            if (CMiravoBase* base = CMiravoBase::getInstance()) {
                answers = base->bufferReceived(pending.packs, m_curFrame);
            }
            erase(it);
            for (auto& answer : answers) {
                copyConnection(frame, *answer);
            }
            return answers;
        }
        if (m_readBuffers.size() > kMaxPending || m_pendingBytes > m_maxPendingBytes) {
            dropIdlest(key);
            if (checked.mode == 1 && m_readBuffers.find(key) == m_readBuffers.end()) {
                // Dropped alone for its size: it cannot complete as sent.
                acknowledge(-2);
                return answers;
            }
        }
    }

    if (checked.mode == 1) {
        acknowledge(checked.pack != nullptr ? 0 : -1);
    } else {
        spdlog::debug("CDealHtaFrame0002Thread::process checked {}, index {}, total count {}", checked.wellFormed,
                      index, count);
    }
    return answers;
}

void CDealHtaFrame0002Thread::dropIdle(Clock::time_point now)
{
    for (auto it = m_readBuffers.begin(); it != m_readBuffers.end();) {
        auto next = std::next(it);
        if (now - it->second.last >= kPendingTimeout) {
            spdlog::warn("{}/{} request 0x{:011x} dropped: no pack for {} s, {} packs held", m_className, "dropIdle",
                         it->first, kPendingTimeout.count(), it->second.packs.size());
            erase(it);
        }
        it = next;
    }
}

void CDealHtaFrame0002Thread::dropIdlest(uint64_t keep)
{
    for (;;) {
        const bool tooMany = m_readBuffers.size() > kMaxPending;
        if (!tooMany && m_pendingBytes <= m_maxPendingBytes) {
            return;
        }
        auto idlest = m_readBuffers.end();
        for (auto it = m_readBuffers.begin(); it != m_readBuffers.end(); ++it) {
            if (it->first != keep && (idlest == m_readBuffers.end() || it->second.last < idlest->second.last)) {
                idlest = it;
            }
        }
        if (idlest == m_readBuffers.end()) {
            idlest = m_readBuffers.find(keep);
            if (tooMany || idlest == m_readBuffers.end()) {
                return;
            }
        }
        const std::string reason = tooMany ? fmt::format("{} requests", kMaxPending)
                                           : fmt::format("{} bytes", m_maxPendingBytes);
        spdlog::warn("{}/{} request 0x{:011x} dropped: more than {} pending, {} packs held", m_className, "dropIdlest",
                     idlest->first, reason, idlest->second.packs.size());
        erase(idlest);
    }
}
