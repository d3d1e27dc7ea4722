#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What happened, told: the requests answered, the notifications pushed, the
// hardware events applied or refused, the connections opened and closed and
// the processor's resets, the newest kKept entries of them. Appending is cheap
// enough for the request road: one mutex, no I/O; a request or notification
// keeps its message's bytes and type name, which the reader decodes, or for a
// large message the summary its producer made. Never destroyed, so threads
// that append while the program's statics go always find it.
class CActivityLog {
public:
    static constexpr size_t kKept = 4096;
    // The most bytes of a message an entry keeps: a longer one keeps its
    // summary instead. A text (a reason, an event's kind or parameters) is
    // cut to kMaxText; parameters past it are not kept.
    static constexpr size_t kMaxBytes = 1024;
    static constexpr size_t kMaxText = 256;
    // The most text a summary of a message keeps.
    static constexpr size_t kMaxSummary = 2048;

    enum class EKind : uint8_t { Request, Notification, HardwareEvent, Connection, Reset };

    struct SEntry {
        uint64_t seq = 0;
        double t_s = 0;  // seconds since the service started
        EKind kind = EKind::Request;
        // The connection's id (CRequestSource::id); 0: none.
        uint64_t connection = 0;
        // Request: it came as a datagram.
        bool datagram = false;
        // Request: the operation, its message's type name (null: unknown),
        // the serial, the result and the time it took.
        int main = 0;
        int sub = 0;
        int grand = 0;
        uint32_t serial = 0;
        int result = 0;
        double tookMs = 0;
        // Request: the handler's reason when refused; event: why refused.
        std::string reason;
        // Request and notification: the message's full type name
        // ("ResponseFrame.CPrcSubBoardTemp"), a generated descriptor's, which
        // lives as long as the program; null: none known.
        const std::string* typeName = nullptr;
        // Notification: its id.
        uint32_t id = 0;
        // Request and notification: the message's size, and its bytes when
        // at most kMaxBytes, else a summary of it as a JSON object's text.
        size_t size = 0;
        std::string bytes;
        std::string summary;
        // The message was kept (an empty one too); false: there was none.
        bool kept = false;
        // Hardware event: its kind, parameters (a JSON object's text),
        // outcome and where it came from ("http", "scenario").
        std::string event;
        std::string parameters;
        bool applied = false;
        bool changed = false;
        const char* from = "";
        // Connection: "opened" or "closed", the peer, and on close why.
        const char* what = "";
        std::string peer;
        const char* why = "";
        // Reset: whether the saved projects were kept.
        bool keepProjects = false;
    };

    struct SPage {
        uint64_t firstSeq = 0;  // 0 when empty
        uint64_t lastSeq = 0;   // the newest seq given, 0 when none yet
        uint64_t dropped = 0;
        std::vector<SEntry> entries;
    };

    static CActivityLog& instance();

    // Stamps the entry's seq and time and keeps it; the oldest falls off
    // past kKept and is counted. The entry's seq.
    uint64_t append(SEntry entry);
    // The entries with seq > since, oldest first.
    SPage since(uint64_t seq) const;
    // The newest seq given in this run (it stays after clear()).
    uint64_t lastSeq() const;
    // Empties the entries and the dropped count; seq keeps growing, so a
    // client polling with an older seq sees every later entry.
    void clear();
    // Called after each append, outside the entries' lock, on the appending
    // thread (the inspector's wake-up: its waiting readers look at once);
    // empty: none. It must be cheap and must not append.
    void setChangeHook(std::function<void()> hook);

    CActivityLog(const CActivityLog&) = delete;
    CActivityLog& operator=(const CActivityLog&) = delete;

private:
    CActivityLog();

    mutable std::mutex m_mutex;
    mutable std::mutex m_hookMutex;
    std::shared_ptr<const std::function<void()>> m_hook;
    std::vector<SEntry> m_ring;
    size_t m_head = 0;   // slot of the oldest entry
    size_t m_count = 0;
    uint64_t m_lastSeq = 0;
    uint64_t m_dropped = 0;
};

// The producers' shorthands.
namespace activitylog {

// A text cut to CActivityLog::kMaxText.
std::string bounded(std::string text);
// A type name without its package ("CSetGlobalBrightness"); "" for none.
std::string shortName(const std::string* typeName);
void connectionOpened(uint64_t connection, std::string peer);
void connectionClosed(uint64_t connection, std::string peer, const char* why);
// A reset of the processor begins: the log is emptied and starts with it.
void reset(bool keepProjects);

}  // namespace activitylog
