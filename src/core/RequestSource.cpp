/*
 * Counts the answer bytes that wait for each host and holds a host's reading while too many wait.
 * charge() and chargeUnsent() add to a source's window, a destroyed CAnswerCharge and
 * creditUnsent() take from it, and the step from full to room resumes a held connection and calls
 * the wakers. A process-wide table finds sources by key without owning them and keeps one total
 * for datagram senders. A source's mutex may be held while the table's datagram mutex is taken, so
 * taking them in reverse could deadlock; wakers run with neither held.
 */
#include "core/RequestSource.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/ActivityLog.h"
#include "core/DeviceLinks.h"

namespace {

std::atomic<requestsources::ClockFunction> g_clock{nullptr};

struct SKeyHash {
    size_t operator()(const CRequestSource::Key& key) const
    {
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
    }
};

// The sources someone holds, by key; expired entries are swept as the
// table grows.
class CSourceTable {
public:
    std::shared_ptr<CRequestSource> find(const CRequestSource::Key& key)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_sources.find(key);
        return it != m_sources.end() ? it->second.lock() : nullptr;
    }
    std::shared_ptr<CRequestSource> of(const CRequestSource::Key& key, CRequestSource::Kind kind,
                                       bufferevent* connection, bool replace)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::weak_ptr<CRequestSource>& slot = m_sources[key];
        std::shared_ptr<CRequestSource> source = replace ? nullptr : slot.lock();
        if (!source) {
            source = std::make_shared<CRequestSource>(key, kind, connection);
            slot = source;
            // Only after the slot is filled: a new slot is an empty weak pointer, which counts as
            // expired, so an earlier sweep could erase it and leave the reference dangling.
            sweep();
        }
        return source;
    }
    void erase(const CRequestSource& source)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_sources.find(source.key());
        if (it != m_sources.end()) {
            std::shared_ptr<CRequestSource> held = it->second.lock();
            // A source opened later under the same key may own the entry by now, and closing the
            // old one must not remove it.
            if (!held || held.get() == &source) {
                m_sources.erase(it);
            }
        }
    }

    uint64_t addWaker(std::function<void()> wake)
    {
        std::unique_lock<std::shared_mutex> lock(m_wakersMutex);
        m_wakers.emplace_back(++m_lastToken, std::move(wake));
        return m_lastToken;
    }
    void removeWaker(uint64_t token)
    {
        std::unique_lock<std::shared_mutex> lock(m_wakersMutex);
        m_wakers.erase(std::remove_if(m_wakers.begin(), m_wakers.end(),
                                      [token](const auto& waker) { return waker.first == token; }),
                       m_wakers.end());
    }
    void wake()
    {
        // Shared, so several threads can wake at once, while removeWaker() waits for the exclusive
        // lock until they are done. A waker must therefore not add or remove wakers itself.
        std::shared_lock<std::shared_mutex> lock(m_wakersMutex);
        for (const auto& waker : m_wakers) {
            waker.second();
        }
    }

    void closed() { ++m_closes; }
    uint64_t closes() const { return m_closes.load(); }

    // The answer windows of all datagram senders.
    void chargeDatagrams(uint64_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_datagramMutex);
        m_datagramBytes += bytes;
        // Full from 262144 bytes and until 131072 or fewer remain. The flag changes only under the
        // mutex but is atomic, so datagramsFull() can read it without the lock.
        if (m_datagramBytes >= CRequestSource::kDatagramWindowsBytes && !m_datagramsFull.load()) {
            m_datagramsFull = true;
            m_fullSince = requestsources::now();
        }
    }
    void creditDatagrams(uint64_t bytes)
    {
        uint64_t refused = 0;
        uint64_t held = 0;
        {
            std::lock_guard<std::mutex> lock(m_datagramMutex);
            m_datagramBytes -= std::min(bytes, m_datagramBytes);
            if (!m_datagramsFull.load() || m_datagramBytes > CRequestSource::kDatagramWindowsBytes / 2) {
                return;
            }
            m_datagramsFull = false;
            m_fullTime += requestsources::now() - m_fullSince;
            // The half mark was tested above, so the arguments only have to pass drained()'s own
            // test: 0 is not above 1 / 2, which is 0, and the count is returned and reset.
            refused = m_datagramRefusals.drained(0, 1);
            held = m_datagramBytes;
        }
        if (refused > 0) {
            spdlog::info("CRequestSource/{} answer windows of the datagram senders have room ({} bytes held): {} "
                         "datagrams refused since they were full",
                         "credit", held, refused);
        }
        wake();
    }
    bool datagramsFull() const { return m_datagramsFull.load(); }
    uint64_t datagramBytes()
    {
        std::lock_guard<std::mutex> lock(m_datagramMutex);
        return m_datagramBytes;
    }
    CRequestSource::Clock::duration datagramsHeldTime(CRequestSource::Clock::time_point now)
    {
        std::lock_guard<std::mutex> lock(m_datagramMutex);
        // Closed spans plus the one still running, so the value also grows while the windows are
        // full.
        return m_fullTime + (m_datagramsFull.load() ? now - m_fullSince : CRequestSource::Clock::duration{});
    }
    bool refuseDatagram()
    {
        std::lock_guard<std::mutex> lock(m_datagramMutex);
        return m_datagramRefusals.refuse();
    }

private:
    void sweep()
    {
        // The threshold follows what the last sweep left, which spreads the cost of the full pass:
        // the first comes at 64 entries, and if 40 survive, the next at 144.
        if (m_sources.size() < 2 * m_swept + 64) {
            return;
        }
        for (auto it = m_sources.begin(); it != m_sources.end();) {
            it = it->second.expired() ? m_sources.erase(it) : std::next(it);
        }
        m_swept = m_sources.size();
    }

    std::mutex m_mutex;
    std::unordered_map<CRequestSource::Key, std::weak_ptr<CRequestSource>, SKeyHash> m_sources;
    size_t m_swept = 0;
    std::shared_mutex m_wakersMutex;
    std::vector<std::pair<uint64_t, std::function<void()>>> m_wakers;
    uint64_t m_lastToken = 0;
    std::atomic<uint64_t> m_closes{0};
    std::mutex m_datagramMutex;
    uint64_t m_datagramBytes = 0;
    std::atomic<bool> m_datagramsFull{false};
    CRequestSource::Clock::time_point m_fullSince{};
    CRequestSource::Clock::duration m_fullTime{};
    CRefusalEpisode m_datagramRefusals;
};

CSourceTable& table()
{
    // Never deleted, so a charge released while the program's statics are being destroyed still
    // finds the table.
    static CSourceTable* t = new CSourceTable();
    return *t;
}

CRequestSource::Key connectionKey(bufferevent* connection)
{
    // Same layout as keyOf() gives a TCP frame: zeros for the descriptor, then the pointer. The
    // bytes after it stay zero, since hash and comparison cover the whole key.
    CRequestSource::Key key{};
    std::memcpy(key.data() + sizeof(int64_t), &connection, sizeof(connection));
    return key;
}

}  // namespace

// True for the call that made it gone.
bool markSourceGone(CRequestSource& source) { return !source.m_gone.exchange(true); }

namespace {
std::atomic<uint64_t> g_lastConnectionId{0};
}  // namespace

CRequestSource::CRequestSource(const Key& key, Kind kind, bufferevent* connection)
    : m_key(key), m_kind(kind), m_connection(connection),
      m_id(kind == Kind::Connection ? ++g_lastConnectionId : 0)
{
}

void CRequestSource::noteOpened(std::string peer)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_peer = peer;
    }
    activitylog::connectionOpened(m_id, std::move(peer));
}

std::string CRequestSource::peer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peer;
}

void CRequestSource::noteCloseWhy(const char* why)
{
    const char* none = nullptr;
    // Swaps only while the pointer is still null, so a later reason is ignored. The pointer itself
    // is kept, so the text must live as long as the source; a string literal does.
    m_closeWhy.compare_exchange_strong(none, why);
}

CRequestSource::Key CRequestSource::keyOf(const _stFrameWrapper& frame)
{
    Key key{};
    std::memcpy(key.data(), &frame.fd, sizeof(frame.fd));
    std::memcpy(key.data() + sizeof(frame.fd), frame.peer, sizeof(frame.peer));
    return key;
}

CRequestSource::Kind CRequestSource::kindOf(const _stFrameWrapper& frame)
{
    return frame.fd == 0 && frame.channelType == FrameChannelType_HTA_LAN ? Kind::Connection : Kind::Datagram;
}

std::string CRequestSource::name() const
{
    if (m_kind == Kind::Connection) {
        bufferevent* connection = nullptr;
        std::memcpy(&connection, m_key.data() + sizeof(int64_t), sizeof(connection));
        return fmt::format("connection 0x{:x}", reinterpret_cast<uintptr_t>(connection));
    }
    sockaddr_in peer{};
    std::memcpy(&peer, m_key.data() + sizeof(int64_t), sizeof(peer));
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof(ip));
    return fmt::format("{}:{}", ip, ntohs(peer.sin_port));
}

uint64_t CRequestSource::windowBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_windowBytes;
}

uint64_t CRequestSource::owedBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Unsent bytes are part of the window, so this cannot go below zero: 50000 in the window with
    // 20000 unsent leaves 30000 owed.
    return m_windowBytes - m_unsentBytes;
}

// The bytes count until the last holder of the returned charge lets go. The source must already be
// owned by a shared_ptr, or shared_from_this() throws.
std::shared_ptr<CAnswerCharge> CRequestSource::charge(uint64_t bytes)
{
    add(bytes, false);
    if (m_kind == Kind::Datagram) {
        table().chargeDatagrams(bytes);
    }
    return std::make_shared<CAnswerCharge>(shared_from_this(), bytes);
}

void CRequestSource::chargeUnsent(uint64_t bytes) { add(bytes, true); }

void CRequestSource::creditUnsent(uint64_t bytes) { credit(bytes, true); }

void CRequestSource::add(uint64_t bytes, bool unsent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_windowBytes += bytes;
    if (unsent) {
        m_unsentBytes += bytes;
    }
    // Only the crossing counts as a hold, not further bytes on a full window: 60000 held plus 6000
    // makes 66000, past 65536, and starts one. The mutex is already held, so hold() would lock it
    // twice.
    if (m_windowBytes >= kAnswerWindowBytes && !m_full.load()) {
        m_full = true;
        holdLocked(requestsources::now());
    }
}

void CRequestSource::credit(uint64_t bytes, bool unsent)
{
    // Before the source's own lock is taken, because this may call the wakers, and a waker that
    // asks this source for its bytes or held time would lock the same mutex again.
    if (m_kind == Kind::Datagram && !unsent) {
        table().creditDatagrams(bytes);
    }
    bool room = false;
    bool resume = false;
    uint64_t refused = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Owed and unsent bytes are each released no further than charged.
        const uint64_t part = unsent ? m_unsentBytes : m_windowBytes - m_unsentBytes;
        bytes = std::min(bytes, part);
        m_windowBytes -= bytes;
        if (unsent) {
            m_unsentBytes -= bytes;
        }
        // The gap between the two marks keeps the window from flipping at each answer. From 66000,
        // a credit of 30000 leaves 36000 and it stays full; 4000 more leaves 32000, below 32768,
        // and it has room.
        if (m_full.load() && m_windowBytes <= kAnswerWindowBytes / 2) {
            m_full = false;
            unholdLocked(requestsources::now());
            room = true;
            // Taken and cleared in one locked step with m_full: a reader that registered before is
            // resumed here, and one that comes later sees room and does not wait.
            resume = std::exchange(m_readingHeld, false);
            refused = m_windowRefusals.drained(0, 1);
        }
    }
    if (!room) {
        return;
    }
    if (refused > 0) {
        spdlog::info("CRequestSource/{} answer window of {} has room: {} datagrams refused since it was full",
                     "credit", name(), refused);
    }
    // Logging, resuming and waking come after the lock is released, so that they may call back
    // into this source. A datagram sender has no connection to resume.
    if (resume && m_connection != nullptr && !m_gone.load()) {
        devicelinks::resumeReading(m_connection);
    }
    table().wake();
}

bool CRequestSource::holdReadingForRoom()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_full.load()) {
        return false;
    }
    m_readingHeld = true;
    return true;
}

bool CRequestSource::refuseForWindow()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_windowRefusals.refuse();
}

CRequestSource::Clock::duration CRequestSource::heldTime(Clock::time_point now) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Clock::duration held = m_held + (m_holds > 0 ? now - m_heldSince : Clock::duration{});
    if (m_kind == Kind::Datagram) {
        const Clock::duration all = table().datagramsHeldTime(now);
        // Adds the time all senders were held, less what fell within this source's own holds. Held
        // itself from 10 s to 20 s, with all full from 15 s to 30 s, it has at 30 s 10 + 15 - 5 =
        // 20 s. During a hold of its own, the overlap so far is taken off as well.
        held += all - m_overlap - (m_holds > 0 ? all - m_allAtHold : Clock::duration{});
    }
    return held;
}

void CRequestSource::hold()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    holdLocked(requestsources::now());
}

void CRequestSource::unhold()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    unholdLocked(requestsources::now());
}

void CRequestSource::holdLocked(Clock::time_point now)
{
    // Reasons nest and only the first starts the clock. Window full at 10 s, queue pause at 12 s,
    // room at 15 s and resume at 18 s make one span of 8 s.
    if (m_holds++ > 0) {
        return;
    }
    m_heldSince = now;
    if (m_kind == Kind::Datagram) {
        m_allAtHold = table().datagramsHeldTime(now);
    }
}

void CRequestSource::unholdLocked(Clock::time_point now)
{
    // An unhold() without a hold() is ignored, as the unsigned count would wrap around otherwise.
    if (m_holds == 0 || --m_holds > 0) {
        return;
    }
    m_held += now - m_heldSince;
    if (m_kind == Kind::Datagram) {
        m_overlap += table().datagramsHeldTime(now) - m_allAtHold;
    }
}

CAnswerCharge::CAnswerCharge(std::shared_ptr<CRequestSource> source, uint64_t bytes)
    : m_source(std::move(source)), m_bytes(bytes)
{
}

CAnswerCharge::~CAnswerCharge()
{
    // Takes the source's mutex, so the last reference to a charge must not be dropped while that
    // is held. The charge owns its source, which therefore outlives it.
    if (m_source) {
        m_source->credit(m_bytes, false);
    }
}

namespace requestsources {

Clock::time_point now()
{
    // Relaxed is enough, as the pointer is all that is passed between threads.
    const ClockFunction clock = g_clock.load(std::memory_order_relaxed);
    return clock != nullptr ? clock() : Clock::now();
}

void setClock(ClockFunction clock) { g_clock.store(clock); }

uint64_t addWaker(std::function<void()> wake) { return table().addWaker(std::move(wake)); }

void removeWaker(uint64_t token) { table().removeWaker(token); }

std::shared_ptr<CRequestSource> of(const _stFrameWrapper& frame)
{
    // Made without a connection pointer, a source first seen here has no reading to resume. One
    // that openConnection() made under the same key is returned as it is.
    return table().of(CRequestSource::keyOf(frame), CRequestSource::kindOf(frame), nullptr, false);
}

std::shared_ptr<CRequestSource> find(const _stFrameWrapper& frame)
{
    return table().find(CRequestSource::keyOf(frame));
}

std::shared_ptr<CRequestSource> openConnection(bufferevent* connection)
{
    // A connection at the address of one closed before is a new source.
    return table().of(connectionKey(connection), CRequestSource::Kind::Connection, connection, true);
}

std::shared_ptr<CRequestSource> findConnection(bufferevent* connection)
{
    return table().find(connectionKey(connection));
}

void close(const std::shared_ptr<CRequestSource>& source)
{
    // The exchange lets one caller through. The source is marked gone, out of the table and
    // counted before the wakers run, so whoever they wake finds the change.
    if (!source || !markSourceGone(*source)) {
        return;
    }
    table().erase(*source);
    table().closed();
    table().wake();
    if (source->kind() == CRequestSource::Kind::Connection) {
        // Read at this moment, so noteCloseWhy() has to come before close() for its reason to be
        // logged.
        const char* why = source->closeWhy();
        activitylog::connectionClosed(source->id(), source->peer(), why != nullptr ? why : "closed");
    }
}

uint64_t closes() { return table().closes(); }

bool datagramWindowsFull() { return table().datagramsFull(); }

uint64_t datagramWindowsBytes() { return table().datagramBytes(); }

bool refuseForDatagramWindows() { return table().refuseDatagram(); }

bool isHostAnswer(const _stFrameWrapper& frame)
{
    if (frame.priority != 4) {
        return false;
    }
    switch (frame.channelType) {
    case FrameChannelType_HTA_LAN:
    case FrameChannelType_HTA_USB:
    case FrameChannelType_HTA_RS232:
        return true;
    default:
        return false;
    }
}

bool chargeAnswer(_stFrameWrapper& answer, uint64_t bytes)
{
    // A charge already held is kept, so a second call does not count the bytes twice, even with
    // another size.
    if (answer.answerCharge) {
        return true;
    }
    if (!answer.source) {
        return false;
    }
    if (!answer.source->gone()) {
        answer.answerCharge = answer.source->charge(bytes);
    }
    return true;
}

bool answersGoneSource(const _stFrameWrapper& answer) { return answer.source && answer.source->gone(); }

}  // namespace requestsources
