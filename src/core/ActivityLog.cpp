#include "core/ActivityLog.h"

#include <chrono>
#include <utility>

namespace {
// The program's start: static initialisation, before the service's main.
const std::chrono::steady_clock::time_point kActivityStart = std::chrono::steady_clock::now();
}  // namespace

CActivityLog::CActivityLog() : m_ring(kKept) {}

CActivityLog& CActivityLog::instance()
{
    static CActivityLog* log = new CActivityLog();
    return *log;
}

uint64_t CActivityLog::append(SEntry entry)
{
    entry.t_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - kActivityStart).count();
    uint64_t seq = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        seq = entry.seq = ++m_lastSeq;
        if (m_count == kKept) {
            m_ring[m_head] = std::move(entry);
            m_head = (m_head + 1) % kKept;
            ++m_dropped;
        } else {
            m_ring[(m_head + m_count) % kKept] = std::move(entry);
            ++m_count;
        }
    }
    std::shared_ptr<const std::function<void()>> hook;
    {
        std::lock_guard<std::mutex> lock(m_hookMutex);
        hook = m_hook;
    }
    if (hook != nullptr) {
        (*hook)();
    }
    return seq;
}

void CActivityLog::setChangeHook(std::function<void()> hook)
{
    auto kept = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
    std::lock_guard<std::mutex> lock(m_hookMutex);
    m_hook = std::move(kept);
}

CActivityLog::SPage CActivityLog::since(uint64_t seq) const
{
    SPage page;
    std::lock_guard<std::mutex> lock(m_mutex);
    page.lastSeq = m_lastSeq;
    page.dropped = m_dropped;
    if (m_count == 0) {
        return page;
    }
    const uint64_t first = m_ring[m_head].seq;
    page.firstSeq = first;
    // Seqs in the ring are consecutive.
    const uint64_t skip = seq < first ? 0 : seq - first + 1;
    if (skip >= m_count) {
        return page;
    }
    page.entries.reserve(m_count - skip);
    for (size_t i = static_cast<size_t>(skip); i < m_count; ++i) {
        page.entries.push_back(m_ring[(m_head + i) % kKept]);
    }
    return page;
}

uint64_t CActivityLog::lastSeq() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastSeq;
}

void CActivityLog::clear()
{
    std::vector<SEntry> fresh(kKept);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ring.swap(fresh);
    m_head = 0;
    m_count = 0;
    m_dropped = 0;
}

namespace activitylog {

std::string bounded(std::string text)
{
    if (text.size() > CActivityLog::kMaxText) {
        text.resize(CActivityLog::kMaxText);
    }
    return text;
}

std::string shortName(const std::string* typeName)
{
    if (typeName == nullptr) {
        return "";
    }
    const size_t dot = typeName->rfind('.');
    return dot == std::string::npos ? *typeName : typeName->substr(dot + 1);
}

void connectionOpened(uint64_t connection, std::string peer)
{
    CActivityLog::SEntry entry;
    entry.kind = CActivityLog::EKind::Connection;
    entry.connection = connection;
    entry.what = "opened";
    entry.peer = bounded(std::move(peer));
    CActivityLog::instance().append(std::move(entry));
}

void connectionClosed(uint64_t connection, std::string peer, const char* why)
{
    CActivityLog::SEntry entry;
    entry.kind = CActivityLog::EKind::Connection;
    entry.connection = connection;
    entry.what = "closed";
    entry.peer = bounded(std::move(peer));
    entry.why = why;
    CActivityLog::instance().append(std::move(entry));
}

void reset(bool keepProjects)
{
    CActivityLog& log = CActivityLog::instance();
    log.clear();
    CActivityLog::SEntry entry;
    entry.kind = CActivityLog::EKind::Reset;
    entry.keepProjects = keepProjects;
    log.append(std::move(entry));
}

}  // namespace activitylog
