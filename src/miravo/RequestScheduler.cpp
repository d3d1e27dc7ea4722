#include "miravo/RequestScheduler.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <utility>

#include "core/DeviceLinks.h"

namespace {
constexpr const char* kAdmitPath = "setFrameWrapper";
}  // namespace

CRequestScheduler::CRequestScheduler(uint64_t maxQueuedBytes, uint64_t maxSourceBytes, std::string owner)
    : m_maxQueuedBytes(maxQueuedBytes), m_maxSourceBytes(maxSourceBytes), m_owner(std::move(owner))
{
    // Only this mutex and condition: a waker may run while anything else is
    // going on.
    m_waker = requestsources::addWaker([&mutex = m_mutex, &cond = m_cond] {
        {
            std::lock_guard<std::mutex> lock(mutex);
        }
        cond.notify_all();
    });
}

CRequestScheduler::~CRequestScheduler()
{
    requestsources::removeWaker(m_waker);
}

uint64_t CRequestScheduler::costOf(const _stFrameWrapper& frame)
{
    return static_cast<uint64_t>(std::max<int64_t>(frame.bufferSize, 0)) + kQueuedFrameCost;
}

std::shared_ptr<CRequestSource> CRequestScheduler::sourceOf(const _stFrameWrapper& frame)
{
    return frame.source ? frame.source : requestsources::of(frame);
}

CRequestScheduler::SourceQueues::iterator CRequestScheduler::queueOf(const std::shared_ptr<CRequestSource>& source)
{
    auto [it, added] = m_sources.try_emplace(source.get());
    if (added) {
        it->second.source = source;
    }
    return it;
}

void CRequestScheduler::eraseIfIdle(SourceQueues::iterator it)
{
    const SSourceQueue& queue = it->second;
    if (queue.frames.empty() && queue.bytes == 0 && queue.paused == nullptr) {
        m_sources.erase(it);
    }
}

CRequestScheduler::Room CRequestScheduler::roomFor(const SSourceQueue& queue, uint64_t cost) const
{
    if (m_queuedBytes + cost > m_maxQueuedBytes) {
        return Room::Queue;
    }
    // An idle source or an empty datagram share always takes one frame.
    if (queue.source->kind() == CRequestSource::Kind::Datagram && m_datagrams.bytes != 0 &&
        m_datagrams.bytes + cost > m_maxSourceBytes * kDatagramShares) {
        return Room::Datagrams;
    }
    if (queue.bytes != 0 && queue.bytes + cost > m_maxSourceBytes) {
        return Room::Share;
    }
    return Room::Fits;
}

void CRequestScheduler::join(Flow flow, bool& inRing, bool sparse, bool known)
{
    if (inRing) {
        return;
    }
    inRing = true;
    if (!sparse) {
        m_backlog.push_back(flow);
    } else {
        (known ? m_sparse : m_newSparse).push_back(flow);
    }
}

CRequestScheduler::Admitted CRequestScheduler::admit(FrameWrapperPtr frame)
{
    if (!frame) {
        return Admitted::Dropped;
    }
    const uint64_t cost = costOf(*frame);
    std::shared_ptr<CRequestSource> source = sourceOf(*frame);
    const bool datagram = source->kind() == CRequestSource::Kind::Datagram;
    const Clock::time_point now = requestsources::now();
    if (frame->readAt == Clock::time_point{}) {
        frame->readAt = now;
        frame->heldAtRead = source->heldTime(now);
    }
    const bool known = source->known();
    source->markSeen();
    Room room = Room::Fits;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (source->gone()) {
            spdlog::debug("{}/{} {} is closed, request frame dropped", m_owner, kAdmitPath, source->name());
            return Admitted::Dropped;
        }
        auto it = queueOf(source);
        SSourceQueue& queue = it->second;
        room = roomFor(queue, cost);
        if (room == Room::Fits) {
            const uint64_t sourceBefore = queue.bytes;
            const uint64_t datagramsBefore = m_datagrams.bytes;
            queue.frames.push_back(std::move(frame));
            queue.bytes += cost;
            m_queuedBytes += cost;
            source->markQueued();
            if (datagram) {
                m_datagrams.bytes += cost;
                if (!queue.inTurn) {
                    queue.inTurn = true;
                    m_datagrams.turns.push_back(source.get());
                }
                join(nullptr, m_datagrams.inRing, datagramsBefore == 0 && now - m_datagrams.idleSince >= kSparseAfterIdle,
                     true);
            } else {
                join(source.get(), queue.inRing, sourceBefore == 0 && now - source->idleSince() >= kSparseAfterIdle,
                     known);
            }
        } else {
            eraseIfIdle(it);
        }
    }
    if (room == Room::Fits) {
        m_cond.notify_one();
        return Admitted::Queued;
    }
    // Not taken: a TCP connection waits with this frame for room.
    if (bufferevent* connection = devicelinks::pauseReading(*frame)) {
        return pause(source, connection, room);
    }
    if (!datagram) {
        // Its connection is closed or no longer valid: nothing would answer.
        spdlog::debug("{}/{} {} is not open, request frame dropped", m_owner, kAdmitPath, source->name());
        return Admitted::Dropped;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = queueOf(source);
    refuse(it->second, room, cost);
    eraseIfIdle(it);
    return Admitted::Refused;
}

CRequestScheduler::Admitted CRequestScheduler::pause(const std::shared_ptr<CRequestSource>& source,
                                                     bufferevent* connection, Room room)
{
    Resumes resumes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (room == Room::Share) {
            auto it = queueOf(source);
            if (it->second.paused == nullptr) {
                source->hold();
            }
            it->second.paused = connection;
            // Its frames may have drained meanwhile.
            if (it->second.bytes <= m_maxSourceBytes / 2) {
                resumes.push_back(unpause(it->second));
                eraseIfIdle(it);
            }
        } else {
            source->hold();
            m_paused.push_back(SPaused{source, connection});
            // The worker may have drained the queue meanwhile.
            if (m_queuedBytes <= m_maxQueuedBytes / 2) {
                resumeQueuePauses(resumes);
            }
        }
    }
    spdlog::debug("{}/{} {}: {} paused", m_owner, kAdmitPath, room == Room::Share ? "share full" : "queue full",
                  source->name());
    resume(resumes);
    return Admitted::Paused;
}

void CRequestScheduler::refuse(SSourceQueue& queue, Room room, uint64_t cost)
{
    switch (room) {
    case Room::Queue:
        if (m_refusals.refuse()) {
            spdlog::warn("{}/{} queue full: {} bytes held, {} more would pass {} ({}); request frames of no TCP "
                         "connection refused until it drains",
                         m_owner, kAdmitPath, m_queuedBytes, cost, m_maxQueuedBytes, kQueueBoundSetting);
        }
        break;
    case Room::Datagrams:
        if (m_datagrams.refusals.refuse()) {
            spdlog::warn("{}/{} datagram senders hold {} bytes, {} more would pass {} shares of {} ({}); their "
                         "request frames refused until they drain",
                         m_owner, kAdmitPath, m_datagrams.bytes, cost, kDatagramShares, m_maxSourceBytes,
                         kSourceShareSetting);
        }
        break;
    case Room::Share:
        if (queue.refusals.refuse()) {
            spdlog::warn("{}/{} {} holds {} bytes, {} more would pass its share of {} ({}); its request frames "
                         "refused until it drains",
                         m_owner, kAdmitPath, queue.source->name(), queue.bytes, cost, m_maxSourceBytes,
                         kSourceShareSetting);
        }
        break;
    case Room::Fits:
        break;
    }
}

CRequestScheduler::STaken CRequestScheduler::tryTake()
{
    Resumes resumes;
    STaken taken;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        taken = takeLocked(resumes);
    }
    resume(resumes);
    return taken;
}

CRequestScheduler::STaken CRequestScheduler::take(const std::function<bool()>& stopped,
                                                  std::optional<Clock::time_point> deadline)
{
    Resumes resumes;
    STaken taken;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (stopped()) {
            break;
        }
        taken = takeLocked(resumes);
        if (!resumes.empty()) {
            // Carried out now, not after the next frame.
            lock.unlock();
            resume(resumes);
            lock.lock();
            if (!taken) {
                continue;
            }
        }
        if (taken) {
            break;
        }
        ++m_waits;
        if (!deadline) {
            m_cond.wait(lock);
        } else if (m_cond.wait_until(lock, *deadline) == std::cv_status::timeout) {
            break;
        }
    }
    lock.unlock();
    resume(resumes);
    return taken;
}

CRequestScheduler::STaken CRequestScheduler::takeLocked(Resumes& resumes)
{
    sweepGone(resumes);
    STaken taken;
    // Sparse frames, known and new in turn, take every other turn at most
    // while a backlog can be served.
    std::deque<Flow>* sparse = m_newNext ? &m_newSparse : &m_sparse;
    std::deque<Flow>* other = m_newNext ? &m_sparse : &m_newSparse;
    const std::array<std::deque<Flow>*, 3> rings =
        m_sparseLast ? std::array{&m_backlog, sparse, other} : std::array{sparse, other, &m_backlog};
    for (std::deque<Flow>* ring : rings) {
        for (size_t left = ring->size(); left > 0; --left) {
            const Flow flow = ring->front();
            ring->pop_front();
            const Pick pick = pickFrom(flow, taken, resumes);
            if (pick == Pick::Empty) {
                continue;
            }
            // Held, or served with more to come: its next turn is in the
            // backlog.
            bool more = !m_datagrams.turns.empty();
            bool* inRing = &m_datagrams.inRing;
            if (flow != nullptr) {
                SSourceQueue& queue = m_sources.find(flow)->second;
                more = !queue.frames.empty();
                inRing = &queue.inRing;
            }
            *inRing = more || pick == Pick::Held;
            if (*inRing) {
                m_backlog.push_back(flow);
            }
            if (pick == Pick::Taken) {
                m_sparseLast = ring != &m_backlog;
                if (m_sparseLast) {
                    m_newNext = ring == &m_sparse;
                }
                return taken;
            }
        }
    }
    return taken;
}

CRequestScheduler::Pick CRequestScheduler::pickFrom(Flow flow, STaken& taken, Resumes& resumes)
{
    if (flow == nullptr) {
        const Pick pick = pickDatagram(taken);
        if (pick == Pick::Empty) {
            m_datagrams.inRing = false;
        }
        return pick;
    }
    auto it = m_sources.find(flow);
    if (it == m_sources.end()) {
        return Pick::Empty;
    }
    SSourceQueue& queue = it->second;
    if (queue.source->gone()) {
        queue.inRing = false;
        dropGone(it, resumes);
        return Pick::Empty;
    }
    if (queue.frames.empty()) {
        queue.inRing = false;
        eraseIfIdle(it);
        return Pick::Empty;
    }
    if (queue.source->windowFull()) {
        // Its answers wait at the output: the others go first.
        return Pick::Held;
    }
    takeFront(queue, taken);
    return Pick::Taken;
}

CRequestScheduler::Pick CRequestScheduler::pickDatagram(STaken& taken)
{
    if (requestsources::datagramWindowsFull()) {
        return m_datagrams.turns.empty() ? Pick::Empty : Pick::Held;
    }
    for (size_t left = m_datagrams.turns.size(); left > 0; --left) {
        const CRequestSource* key = m_datagrams.turns.front();
        m_datagrams.turns.pop_front();
        auto it = m_sources.find(key);
        if (it == m_sources.end()) {
            continue;
        }
        if (it->second.frames.empty()) {
            it->second.inTurn = false;
            eraseIfIdle(it);
            continue;
        }
        SSourceQueue& queue = it->second;
        if (queue.source->windowFull()) {
            m_datagrams.turns.push_back(key);
            continue;
        }
        takeFront(queue, taken);
        if (queue.frames.empty()) {
            queue.inTurn = false;
        } else {
            m_datagrams.turns.push_back(key);
        }
        return Pick::Taken;
    }
    return m_datagrams.turns.empty() ? Pick::Empty : Pick::Held;
}

void CRequestScheduler::takeFront(SSourceQueue& queue, STaken& taken)
{
    taken.frame = std::move(queue.frames.front());
    queue.frames.pop_front();
    taken.source = queue.source;
    taken.cost = costOf(*taken.frame);
}

void CRequestScheduler::sweepGone(Resumes& resumes)
{
    const uint64_t closes = requestsources::closes();
    if (closes == m_closesSeen) {
        return;
    }
    m_closesSeen = closes;
    for (auto it = m_sources.begin(); it != m_sources.end();) {
        auto next = std::next(it);
        if (it->second.source->gone() && (!it->second.frames.empty() || it->second.paused != nullptr)) {
            dropGone(it, resumes);
        }
        it = next;
    }
    // A gone connection paused at the whole queue is not resumed.
    m_paused.erase(std::remove_if(m_paused.begin(), m_paused.end(),
                                  [](const SPaused& paused) {
                                      if (paused.source->gone()) {
                                          paused.source->unhold();
                                          return true;
                                      }
                                      return false;
                                  }),
                   m_paused.end());
}

void CRequestScheduler::dropGone(SourceQueues::iterator it, Resumes& resumes)
{
    SSourceQueue& queue = it->second;
    uint64_t cost = 0;
    for (const auto& frame : queue.frames) {
        cost += costOf(*frame);
    }
    const size_t dropped = queue.frames.size();
    queue.frames.clear();
    unpause(queue);
    // Left in its ring, it finds no frames there and leaves.
    spdlog::debug("{}/{} {} is gone: {} request frames dropped", m_owner, "Deal", queue.source->name(), dropped);
    forget(it, cost, resumes);
}

void CRequestScheduler::done(STaken& taken)
{
    if (!taken) {
        return;
    }
    Resumes resumes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_sources.find(taken.source.get());
        if (it != m_sources.end()) {
            forget(it, taken.cost, resumes);
        }
    }
    taken = STaken();
    resume(resumes);
}

void CRequestScheduler::forget(SourceQueues::iterator it, uint64_t cost, Resumes& resumes)
{
    SSourceQueue& queue = it->second;
    const bool datagram = queue.source->kind() == CRequestSource::Kind::Datagram;
    queue.bytes -= std::min(cost, queue.bytes);
    m_queuedBytes -= std::min(cost, m_queuedBytes);
    const Clock::time_point now = requestsources::now();
    if (queue.bytes == 0) {
        queue.source->markIdle(now);
    }
    if (datagram) {
        m_datagrams.bytes -= std::min(cost, m_datagrams.bytes);
        if (m_datagrams.bytes == 0) {
            m_datagrams.idleSince = now;
        }
    }
    if (const uint64_t refused = m_refusals.drained(m_queuedBytes, m_maxQueuedBytes)) {
        spdlog::info("{}/{} queue drained: {} bytes held, {} request frames refused since it was full", m_owner,
                     kAdmitPath, m_queuedBytes, refused);
    }
    if (!m_paused.empty() && m_queuedBytes <= m_maxQueuedBytes / 2) {
        resumeQueuePauses(resumes);
    }
    if (queue.paused != nullptr && queue.bytes <= m_maxSourceBytes / 2) {
        resumes.push_back(unpause(queue));
    }
    if (const uint64_t refused = queue.refusals.drained(queue.bytes, m_maxSourceBytes)) {
        spdlog::info("{}/{} {} drained: {} bytes held, {} request frames refused since its share was full", m_owner,
                     kAdmitPath, queue.source->name(), queue.bytes, refused);
    }
    if (datagram) {
        if (const uint64_t refused =
                m_datagrams.refusals.drained(m_datagrams.bytes, m_maxSourceBytes * kDatagramShares)) {
            spdlog::info(
                "{}/{} datagram senders drained: {} bytes held, {} request frames refused since their "
                "shares were full",
                m_owner, kAdmitPath, m_datagrams.bytes, refused);
        }
    }
    // Still in a ring or a turn, it stays until it is met there empty.
    if (!queue.inRing && !queue.inTurn) {
        eraseIfIdle(it);
    }
}

bufferevent* CRequestScheduler::unpause(SSourceQueue& queue)
{
    if (queue.paused != nullptr) {
        queue.source->unhold();
    }
    return std::exchange(queue.paused, nullptr);
}

void CRequestScheduler::resumeQueuePauses(Resumes& resumes)
{
    for (const SPaused& paused : m_paused) {
        paused.source->unhold();
        if (!paused.source->gone()) {
            resumes.push_back(paused.connection);
        }
    }
    m_paused.clear();
}

void CRequestScheduler::resume(Resumes& connections)
{
    for (bufferevent* connection : connections) {
        devicelinks::resumeReading(connection);
    }
    connections.clear();
}

void CRequestScheduler::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
    }
    m_cond.notify_all();
}

std::optional<CRequestScheduler::SRead> CRequestScheduler::firstQueued(const CRequestSource* source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_sources.find(source);
    if (it == m_sources.end() || it->second.frames.empty()) {
        return std::nullopt;
    }
    const _stFrameWrapper& first = *it->second.frames.front();
    return SRead{first.readAt, first.heldAtRead};
}

std::pair<uint64_t, uint64_t> CRequestScheduler::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    uint64_t frames = 0;
    for (auto& [key, queue] : m_sources) {
        frames += queue.frames.size();
        unpause(queue);
    }
    for (const SPaused& paused : m_paused) {
        paused.source->unhold();
    }
    m_sources.clear();
    m_sparse.clear();
    m_newSparse.clear();
    m_backlog.clear();
    m_datagrams = SDatagramClient();
    m_paused.clear();
    return {frames, std::exchange(m_queuedBytes, 0)};
}

uint64_t CRequestScheduler::queuedBytes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queuedBytes;
}

uint64_t CRequestScheduler::sourceBytes(const CRequestSource* source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_sources.find(source);
    return it != m_sources.end() ? it->second.bytes : 0;
}
