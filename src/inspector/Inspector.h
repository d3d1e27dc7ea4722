#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "inspector/InspectorRoute.h"

struct event_base;
struct event;
struct evconnlistener;
struct bufferevent;
struct evbuffer;

namespace inspector {

// A GET route whose answer may wait: answer() gives nothing while there is
// nothing to say yet, and the request waits (the connection stays open, the
// thread goes on) until a later look gives an answer or `longest` passes;
// the last look has last set and must answer.
struct WaitingRoute {
    std::string path;
    // Runs before a new request's answer() and once per look while
    // requests wait, before their answer() calls.
    std::function<void()> refresh;
    std::function<std::optional<Response>(const Request&, bool last)> answer;
    std::chrono::milliseconds longest{25000};
};

struct LongBody;

// The reason phrase of an HTTP status ("Not Found").
const char* statusReason(int status);

} // namespace inspector

// The inspector's HTTP server: a read-only window on the processor for
// browsers and tests, on 127.0.0.1 only, on a thread and event base of its
// own. Requests are bounded (head size and time, body size and time per
// route, connections, idle time, the Host header) before any route sees
// them, and a connection gets no new answer while its last one is unsent.
class CInspector {
public:
    static constexpr size_t kMaxHeadBytes = 8 * 1024;
    static constexpr size_t kMaxConnections = 32;
    static constexpr std::chrono::seconds kIdleTimeout{10};
    // How long a request head may take from its first byte.
    static constexpr std::chrono::milliseconds kHeadDeadline{10000};
    // How long a request body may take from the end of its head.
    static constexpr std::chrono::milliseconds kBodyDeadline{10000};
    // Answers unsent this long (in the output or the kernel's queue, the
    // client not taking them) let their connection's slot go to a newcomer
    // when all are taken.
    static constexpr std::chrono::milliseconds kUnsentBound{1000};
    // How often waiting requests look again.
    static constexpr std::chrono::milliseconds kWaitLook{100};
    // The least time between two looks that a wake-up asks for.
    static constexpr std::chrono::milliseconds kWakeGap{20};

    struct Limits {
        std::chrono::milliseconds headDeadline = kHeadDeadline;
        std::chrono::milliseconds bodyDeadline = kBodyDeadline;
        std::chrono::milliseconds unsentBound = kUnsentBound;
        std::chrono::milliseconds waitLook = kWaitLook;
    };

    CInspector();
    explicit CInspector(Limits limits);
    ~CInspector();
    CInspector(const CInspector&) = delete;
    CInspector& operator=(const CInspector&) = delete;

    // Before start() only.
    void addRoute(inspector::Route route);
    void addWaitingRoute(inspector::WaitingRoute route);

    // Listens on 127.0.0.1 from port up (the next free one when it is taken)
    // and starts the thread; false when no port is free or it is running.
    bool start(uint16_t port);
    // The port listened on; 0 while not running.
    uint16_t port() const { return m_port.load(); }
    // Closes every connection and joins the thread; safe to call twice.
    void stop();

    // Connections being served now (the inspector's thread keeps it).
    size_t connectionCount() const { return m_connectionCount.load(); }

    // A call for any thread, once something changed: the waiting requests
    // look again at once (or kWakeGap after the last look), not at the
    // next look's time. It does nothing while the server is not running,
    // and stays safe to call after the server is gone.
    std::function<void()> waker() const;

    struct Connection;

private:
    struct Incoming;
    enum class Step { Ready, Wait, Answered };
    friend struct InspectorAccess;
    void run();
    void onAccept(int fd);
    void onRead(Connection* c);
    void onEvent(Connection* c, short what);
    void onWritten(Connection* c);
    void onWaitLook();
    void onWake();
    // Serves the requests waiting in the connection's input, one answer at
    // a time: each is built only once the last one is written.
    void serveNext(Connection* c);
    // The three steps of one request: its head framed and parsed, the
    // request checked against the bounds and routes, and the answer made
    // (or the request parked on its waiting route).
    Step takeHead(Connection* c, Incoming& in);
    Step checkRequest(Connection* c, Incoming& in);
    void dispatch(Connection* c, Incoming& in);
    void answer(Connection* c, const inspector::Request& request, inspector::Response response);
    // Before bytes are queued for the peer: they start a wait for it to
    // take them when nothing else is on its way.
    void noteQueued(Connection* c);
    void addBody(evbuffer* output, std::string body);
    // takeBytes: the refused request's bytes, taken off while the
    // connection goes on; 0 ends the connection after the answer.
    void refuse(Connection* c, int status, std::vector<std::pair<std::string, std::string>> headers = {},
                bool headOnly = false, size_t takeBytes = 0);
    void hold(Connection* c);
    void endIfPeerDone(Connection* c);
    void closeAfterWrite(Connection* c);
    void drop(Connection* c);
    // The deadline of the part of a request still to come (Head, Body):
    // arming keeps a running one of the same part; disarming ends the
    // given part's, Part::None any.
    enum class Part { None, Head, Body };
    void armDeadline(Connection* c, Part part);
    void disarmDeadline(Connection* c, Part part);
    void onDeadline(Connection* c);
    // With every slot taken: closes the oldest connection that holds one
    // without being served, and says why; false when none does.
    bool makeRoom();
    void armWaitLook();
    const inspector::Route* routeFor(const std::string& path) const;
    const inspector::WaitingRoute* waitingRouteFor(const std::string& path) const;

    std::vector<inspector::Route> m_routes;
    std::vector<inspector::WaitingRoute> m_waitingRoutes;
    event_base* m_base = nullptr;
    evconnlistener* m_listener = nullptr;
    event* m_waitEvent = nullptr;
    // Activated from other threads through waker(), under its mutex.
    struct Wake;
    std::shared_ptr<Wake> m_wake;
    event* m_wakeEvent = nullptr;
    std::chrono::steady_clock::time_point m_lastLook{};
    event* m_stopEvent = nullptr;
    std::thread m_thread;
    std::atomic<uint16_t> m_port{0};
    std::atomic<size_t> m_connectionCount{0};
    std::vector<std::unique_ptr<Connection>> m_connections;
    bool m_waitArmed = false;
    Limits m_limits;
    // The last long body queued, while some output still holds it: a new
    // one that starts the same shares those bytes.
    std::weak_ptr<const inspector::LongBody> m_lastLongBody;
};
