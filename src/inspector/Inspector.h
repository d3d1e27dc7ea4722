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

// The reason phrase of an HTTP status ("Not Found").
const char* statusReason(int status);

} // namespace inspector

// The inspector's HTTP server: a read-only window on the processor for
// browsers and tests, on 127.0.0.1 only, on a thread and event base of its
// own. Requests are bounded (head size, body size per route, connections,
// idle time, the Host header) before any route sees them.
class CInspector {
public:
    static constexpr size_t kMaxHeadBytes = 8 * 1024;
    static constexpr size_t kMaxConnections = 32;
    static constexpr std::chrono::seconds kIdleTimeout{10};
    // How often waiting requests look again.
    static constexpr std::chrono::milliseconds kWaitLook{100};

    CInspector();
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

    struct Connection;

private:
    friend struct InspectorAccess;
    void run();
    void onAccept(int fd);
    void onRead(Connection* c);
    void onEvent(Connection* c, short what);
    void onWritten(Connection* c);
    void onWaitLook();
    // Takes the next whole request off the connection's input, if any.
    void serveNext(Connection* c);
    void answer(Connection* c, const inspector::Request& request, inspector::Response response);
    void refuse(Connection* c, int status, std::vector<std::pair<std::string, std::string>> headers = {},
                bool headOnly = false);
    void closeAfterWrite(Connection* c);
    void drop(Connection* c);
    void armWaitLook();
    const inspector::Route* routeFor(const std::string& path) const;
    const inspector::WaitingRoute* waitingRouteFor(const std::string& path) const;

    std::vector<inspector::Route> m_routes;
    std::vector<inspector::WaitingRoute> m_waitingRoutes;
    event_base* m_base = nullptr;
    evconnlistener* m_listener = nullptr;
    event* m_waitEvent = nullptr;
    event* m_stopEvent = nullptr;
    std::thread m_thread;
    std::atomic<uint16_t> m_port{0};
    std::atomic<size_t> m_connectionCount{0};
    std::vector<std::unique_ptr<Connection>> m_connections;
    bool m_waitArmed = false;
};
