#include "inspector/Inspector.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <utility>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>
#include <event2/thread.h>

#include <spdlog/spdlog.h>

namespace inspector {

const char* statusReason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 421: return "Misdirected Request";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

} // namespace inspector

namespace {

// Refused connections past the bound that may still be finishing their 503
// at once; past them a new one is closed without an answer.
constexpr size_t kMaxRefusedLingering = 64;
// A connection being closed reads (and drops) what its peer still sends
// this long, so that the answer is not lost to a reset.
constexpr timeval kLinger{2, 0};
constexpr timeval kIdle{CInspector::kIdleTimeout.count(), 0};
constexpr timeval kWaitLookTv{0, static_cast<suseconds_t>(CInspector::kWaitLook.count() * 1000)};

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool isToken(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](unsigned char ch) {
        return std::isalnum(ch) != 0 || std::strchr("!#$%&'*+-.^_`|~", ch) != nullptr;
    });
}

// A request's path or method as a log shows it: printable, and short.
std::string forLog(const std::string& text)
{
    std::string out;
    for (unsigned char ch : text.substr(0, 200)) {
        out += (ch >= 0x20 && ch < 0x7f) ? static_cast<char>(ch) : '?';
    }
    return out;
}

bool hasToken(const std::string& list, const std::string& token)
{
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) {
            comma = list.size();
        }
        if (lowerCase(trimmed(list.substr(start, comma - start))) == token) {
            return true;
        }
        start = comma + 1;
    }
    return false;
}

// The parsed head of a request, or the status that refuses it.
struct Head {
    int refusal = 0;
    inspector::Request request;
    bool http11 = false;
    bool hasLength = false;
    size_t contentLength = 0;
    bool chunked = false;
};

Head parseHead(const std::string& text)
{
    Head head;
    // Every line of text ends with CRLF.
    size_t lineEnd = text.find("\r\n");
    const std::string requestLine = text.substr(0, lineEnd);
    const size_t sp1 = requestLine.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? std::string::npos : requestLine.find(' ', sp1 + 1);
    if (sp2 == std::string::npos || requestLine.find(' ', sp2 + 1) != std::string::npos) {
        head.refusal = 400;
        return head;
    }
    head.request.method = requestLine.substr(0, sp1);
    const std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string version = requestLine.substr(sp2 + 1);
    if (!isToken(head.request.method) || target.empty() || target[0] != '/' ||
        version.rfind("HTTP/", 0) != 0) {
        head.refusal = 400;
        return head;
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        head.refusal = 505;
        return head;
    }
    head.http11 = version == "HTTP/1.1";
    const size_t question = target.find('?');
    head.request.path = target.substr(0, question);
    head.request.query = question == std::string::npos ? std::string() : target.substr(question + 1);

    size_t pos = lineEnd + 2;
    while (pos < text.size()) {
        lineEnd = text.find("\r\n", pos);
        const std::string line = text.substr(pos, lineEnd - pos);
        pos = lineEnd + 2;
        if (line.empty()) {
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos || !isToken(line.substr(0, colon))) {
            head.refusal = 400;  // also an obsolete folded line
            return head;
        }
        const std::string name = lowerCase(line.substr(0, colon));
        const std::string value = trimmed(line.substr(colon + 1));
        auto [it, fresh] = head.request.headers.emplace(name, value);
        if (!fresh) {
            if (name == "host" || name == "content-length") {
                head.refusal = 400;
                return head;
            }
            it->second += ", " + value;
        }
    }
    if (auto it = head.request.headers.find("content-length"); it != head.request.headers.end()) {
        const std::string& value = it->second;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), head.contentLength);
        if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
            head.refusal = 400;
            return head;
        }
        head.hasLength = true;
    }
    head.chunked = head.request.headers.count("transfer-encoding") != 0;
    return head;
}

const inspector::Response kFailed{500, "text/plain", "internal error\n", {}};

// A waiting route's answer, after its refresh when asked for; a route that
// fails gets a 500.
std::optional<inspector::Response> waitingAnswer(const inspector::WaitingRoute& route, const inspector::Request& request,
                                                 bool last, bool refresh)
{
    try {
        if (refresh && route.refresh) {
            route.refresh();
        }
        return route.answer(request, last);
    } catch (const std::exception& e) {
        spdlog::error("inspector: GET {} failed: {}", forLog(request.path), e.what());
        return kFailed;
    }
}

} // namespace

struct CInspector::Connection {
    CInspector* owner = nullptr;
    bufferevent* bev = nullptr;
    // One of the kMaxConnections being served (else a refused one).
    bool counted = false;
    // No more requests: the connection closes once its output is written.
    bool closing = false;
    // The output is written and the write side shut; input is dropped.
    bool lingering = false;
    // The peer shut its side; what it asked is still answered.
    bool peerDone = false;
    event* lingerTimer = nullptr;
    // A request of a waiting route waits for its answer.
    const inspector::WaitingRoute* waitingRoute = nullptr;
    inspector::Request waitingRequest;
    bool waitingHeadOnly = false;
    bool waitingKeepAlive = false;
    std::chrono::steady_clock::time_point deadline;
};

struct InspectorAccess {
    static void read(bufferevent*, void* arg)
    {
        auto* c = static_cast<CInspector::Connection*>(arg);
        owner(c)->onRead(c);
    }
    static void write(bufferevent*, void* arg)
    {
        auto* c = static_cast<CInspector::Connection*>(arg);
        owner(c)->onWritten(c);
    }
    static void events(bufferevent*, short what, void* arg)
    {
        auto* c = static_cast<CInspector::Connection*>(arg);
        owner(c)->onEvent(c, what);
    }
    static void linger(evutil_socket_t, short, void* arg)
    {
        auto* c = static_cast<CInspector::Connection*>(arg);
        owner(c)->drop(c);
    }
    static void accept(evconnlistener*, evutil_socket_t fd, sockaddr*, int, void* arg)
    {
        static_cast<CInspector*>(arg)->onAccept(fd);
    }
    static void waitLook(evutil_socket_t, short, void* arg) { static_cast<CInspector*>(arg)->onWaitLook(); }
    static void stop(evutil_socket_t, short, void* arg) { event_base_loopbreak(static_cast<event_base*>(arg)); }
    static CInspector* owner(CInspector::Connection* c) { return c->owner; }
};

CInspector::CInspector() = default;

CInspector::~CInspector() { stop(); }

void CInspector::addRoute(inspector::Route route) { m_routes.push_back(std::move(route)); }

void CInspector::addWaitingRoute(inspector::WaitingRoute route) { m_waitingRoutes.push_back(std::move(route)); }

bool CInspector::start(uint16_t port)
{
    if (m_base != nullptr || port == 0) {
        return false;
    }
    evthread_use_pthreads();
    m_base = event_base_new();
    if (m_base == nullptr) {
        spdlog::error("inspector: no event base");
        return false;
    }
    for (uint32_t current = port; current <= 65535; ++current) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(current));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_listener = evconnlistener_new_bind(m_base, InspectorAccess::accept, this,
                                             LEV_OPT_CLOSE_ON_FREE | LEV_OPT_REUSEABLE, 64,
                                             reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        if (m_listener != nullptr) {
            m_port = static_cast<uint16_t>(current);
            break;
        }
    }
    if (m_listener == nullptr) {
        spdlog::error("inspector: no free port from {} to 65535", port);
        event_base_free(m_base);
        m_base = nullptr;
        return false;
    }
    m_waitEvent = event_new(m_base, -1, EV_PERSIST, InspectorAccess::waitLook, this);
    m_stopEvent = event_new(m_base, -1, 0, InspectorAccess::stop, m_base);
    m_thread = std::thread([this] { run(); });
    return true;
}

void CInspector::run()
{
    event_base_loop(m_base, EVLOOP_NO_EXIT_ON_EMPTY);
    // Everything is freed on this thread, which alone touched it.
    while (!m_connections.empty()) {
        drop(m_connections.back().get());
    }
    evconnlistener_free(m_listener);
    m_listener = nullptr;
    event_free(m_waitEvent);
    m_waitEvent = nullptr;
}

void CInspector::stop()
{
    if (m_base == nullptr) {
        return;
    }
    // An active event is not lost when the loop has not started yet.
    event_active(m_stopEvent, EV_READ, 1);
    if (m_thread.joinable()) {
        m_thread.join();
    }
    event_free(m_stopEvent);
    m_stopEvent = nullptr;
    event_base_free(m_base);
    m_base = nullptr;
    m_port = 0;
}

void CInspector::onAccept(int fd)
{
    const bool counted = m_connectionCount.load() < kMaxConnections;
    if (!counted) {
        const size_t refused = m_connections.size() - m_connectionCount.load();
        if (refused >= kMaxRefusedLingering) {
            evutil_closesocket(fd);
            return;
        }
    }
    bufferevent* bev = bufferevent_socket_new(m_base, fd, BEV_OPT_CLOSE_ON_FREE);
    if (bev == nullptr) {
        evutil_closesocket(fd);
        return;
    }
    auto owned = std::make_unique<Connection>();
    Connection* c = owned.get();
    c->owner = this;
    c->bev = bev;
    c->counted = counted;
    m_connections.push_back(std::move(owned));
    if (counted) {
        ++m_connectionCount;
    }
    size_t largestBody = 0;
    for (const auto& route : m_routes) {
        largestBody = std::max(largestBody, route.maxBodyBytes);
    }
    // Reading stops while this much waits unread: a head and a body at most.
    bufferevent_setwatermark(bev, EV_READ, 0, kMaxHeadBytes + largestBody + 4096);
    bufferevent_setcb(bev, InspectorAccess::read, InspectorAccess::write, InspectorAccess::events, c);
    bufferevent_set_timeouts(bev, &kIdle, &kIdle);
    bufferevent_enable(bev, EV_READ | EV_WRITE);
    if (!counted) {
        spdlog::warn("inspector: {} connections already, a new one refused", kMaxConnections);
        refuse(c, 503);
    }
}

void CInspector::onRead(Connection* c)
{
    evbuffer* input = bufferevent_get_input(c->bev);
    if (c->closing || c->lingering) {
        evbuffer_drain(input, evbuffer_get_length(input));
        return;
    }
    if (c->waitingRoute != nullptr) {
        return;  // read on after the answer
    }
    serveNext(c);
}

void CInspector::onEvent(Connection* c, short what)
{
    if ((what & BEV_EVENT_EOF) != 0 && (what & BEV_EVENT_ERROR) == 0 && !c->lingering) {
        // A peer that only shut its side still gets what it asked for.
        c->peerDone = true;
        bufferevent_disable(c->bev, EV_READ);
        if (c->waitingRoute != nullptr) {
            return;
        }
        if (!c->closing) {
            serveNext(c);
        }
        if (c->waitingRoute == nullptr) {
            closeAfterWrite(c);
        }
        return;
    }
    drop(c);  // an error, the idle time-out, or the end of a lingering close
}

void CInspector::onWritten(Connection* c)
{
    if (!c->closing || c->lingering || evbuffer_get_length(bufferevent_get_output(c->bev)) != 0) {
        return;
    }
    if (c->peerDone) {
        drop(c);
        return;
    }
    c->lingering = true;
    ::shutdown(bufferevent_getfd(c->bev), SHUT_WR);
    c->lingerTimer = evtimer_new(m_base, InspectorAccess::linger, c);
    evtimer_add(c->lingerTimer, &kLinger);
    bufferevent_set_timeouts(c->bev, nullptr, nullptr);
    bufferevent_enable(c->bev, EV_READ);
}

void CInspector::closeAfterWrite(Connection* c)
{
    c->closing = true;
    onWritten(c);
}

void CInspector::drop(Connection* c)
{
    auto it = std::find_if(m_connections.begin(), m_connections.end(), [c](const auto& p) { return p.get() == c; });
    if (it == m_connections.end()) {
        return;
    }
    if (c->lingerTimer != nullptr) {
        event_free(c->lingerTimer);
    }
    bufferevent_free(c->bev);
    if (c->counted) {
        --m_connectionCount;
    }
    m_connections.erase(it);
}

const inspector::Route* CInspector::routeFor(const std::string& path) const
{
    const inspector::Route* best = nullptr;
    for (const auto& route : m_routes) {
        const bool matches = path == route.prefix ||
                             (route.prefix.size() > 1 && route.prefix.back() == '/' && path.rfind(route.prefix, 0) == 0);
        if (matches && (best == nullptr || route.prefix.size() > best->prefix.size())) {
            best = &route;
        }
    }
    return best;
}

const inspector::WaitingRoute* CInspector::waitingRouteFor(const std::string& path) const
{
    for (const auto& route : m_waitingRoutes) {
        if (route.path == path) {
            return &route;
        }
    }
    return nullptr;
}

void CInspector::serveNext(Connection* c)
{
    evbuffer* input = bufferevent_get_input(c->bev);
    while (!c->closing && c->waitingRoute == nullptr) {
        const size_t available = evbuffer_get_length(input);
        if (available == 0) {
            return;
        }
        std::string text(std::min(available, kMaxHeadBytes + 1), '\0');
        evbuffer_copyout(input, text.data(), text.size());
        const size_t end = text.find("\r\n\r\n");
        if (end == std::string::npos || end + 4 > kMaxHeadBytes) {
            if (end == std::string::npos && available <= kMaxHeadBytes) {
                if (c->peerDone) {
                    refuse(c, 400);
                }
                return;  // the rest of the head is still to come
            }
            spdlog::info("inspector: a request head over {} bytes refused", kMaxHeadBytes);
            refuse(c, 431);
            return;
        }
        const size_t headBytes = end + 4;
        Head head = parseHead(text.substr(0, end + 2));
        if (head.refusal != 0) {
            spdlog::info("inspector: a malformed request refused ({})", head.refusal);
            refuse(c, head.refusal);
            return;
        }
        inspector::Request& request = head.request;
        const auto host = request.headers.find("host");
        const std::string port = std::to_string(m_port.load());
        const std::string hostName = host == request.headers.end() ? std::string() : lowerCase(host->second);
        if (hostName != "127.0.0.1:" + port && hostName != "localhost:" + port) {
            spdlog::info("inspector: {} {} refused: Host \"{}\"", forLog(request.method), forLog(request.path),
                         host == request.headers.end() ? std::string() : forLog(host->second));
            refuse(c, 421);
            return;
        }
        const inspector::WaitingRoute* waiting = waitingRouteFor(request.path);
        const inspector::Route* route = waiting == nullptr ? routeFor(request.path) : nullptr;
        const bool bodyFollows = head.chunked || head.contentLength > 0;
        if (waiting == nullptr && route == nullptr) {
            spdlog::info("inspector: {} {} not found", forLog(request.method), forLog(request.path));
            refuse(c, 404, {}, request.method == "HEAD");
            if (bodyFollows) {
                closeAfterWrite(c);
            }
            continue;
        }
        std::vector<std::string> methods = waiting != nullptr ? std::vector<std::string>{"GET"} : route->methods;
        if (std::find(methods.begin(), methods.end(), "GET") != methods.end() &&
            std::find(methods.begin(), methods.end(), "HEAD") == methods.end()) {
            methods.push_back("HEAD");
        }
        if (std::find(methods.begin(), methods.end(), request.method) == methods.end()) {
            std::string allow;
            for (const auto& m : methods) {
                allow += (allow.empty() ? "" : ", ") + m;
            }
            spdlog::info("inspector: {} {} refused: not allowed", forLog(request.method), forLog(request.path));
            refuse(c, 405, {{"Allow", allow}}, request.method == "HEAD");
            if (bodyFollows) {
                closeAfterWrite(c);
            }
            continue;
        }
        if (head.chunked) {
            spdlog::info("inspector: {} {} refused: a body without a length", forLog(request.method), forLog(request.path));
            refuse(c, 411);
            return;
        }
        const size_t maxBody = waiting != nullptr ? 0 : route->maxBodyBytes;
        if (head.contentLength > maxBody) {
            spdlog::info("inspector: {} {} refused: a body of {} bytes, {} allowed", forLog(request.method),
                         forLog(request.path), head.contentLength, maxBody);
            refuse(c, 413);
            return;
        }
        if (available < headBytes + head.contentLength) {
            if (c->peerDone) {
                refuse(c, 400);
            }
            return;  // the body is still to come
        }
        evbuffer_drain(input, headBytes);
        request.body.resize(head.contentLength);
        if (head.contentLength > 0) {
            evbuffer_remove(input, request.body.data(), head.contentLength);
        }
        const bool headOnly = request.method == "HEAD";
        if (headOnly) {
            request.method = "GET";
        }
        const bool keepAlive = head.http11 && !c->peerDone &&
                               !hasToken(request.headers.count("connection") ? request.headers["connection"] : "", "close");
        inspector::Response response;
        if (waiting != nullptr) {
            std::optional<inspector::Response> now = waitingAnswer(*waiting, request, false, true);
            if (!now) {
                c->waitingRoute = waiting;
                c->waitingRequest = std::move(request);
                c->waitingHeadOnly = headOnly;
                c->waitingKeepAlive = keepAlive;
                c->deadline = std::chrono::steady_clock::now() + waiting->longest;
                // Waiting is not idling; a peer that leaves is still seen.
                bufferevent_set_timeouts(c->bev, nullptr, &kIdle);
                armWaitLook();
                return;
            }
            response = std::move(*now);
        } else {
            try {
                response = route->handler(request);
            } catch (const std::exception& e) {
                spdlog::error("inspector: {} {} failed: {}", forLog(request.method), forLog(request.path), e.what());
                response = kFailed;
            }
        }
        if (headOnly) {
            request.method = "HEAD";
        }
        c->closing = !keepAlive;
        answer(c, request, std::move(response));
        if (!keepAlive) {
            closeAfterWrite(c);
        }
    }
}

void CInspector::answer(Connection* c, const inspector::Request& request, inspector::Response response)
{
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + inspector::statusReason(response.status) + "\r\n";
    const bool noBody = response.status == 304 || response.status == 204;
    if (!noBody) {
        head += "Content-Type: " + response.contentType + "\r\n";
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    head += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    if (c->closing) {
        head += "Connection: close\r\n";
    }
    head += "\r\n";
    evbuffer* output = bufferevent_get_output(c->bev);
    evbuffer_add(output, head.data(), head.size());
    if (!noBody && request.method != "HEAD") {
        evbuffer_add(output, response.body.data(), response.body.size());
    }
}

void CInspector::refuse(Connection* c, int status, std::vector<std::pair<std::string, std::string>> headers,
                        bool headOnly)
{
    inspector::Response response;
    response.status = status;
    response.contentType = "text/plain";
    response.body = std::to_string(status) + " " + inspector::statusReason(status) + "\n";
    response.headers = std::move(headers);
    // 404 and 405 keep the connection; the other refusals end it.
    const bool keeps = status == 404 || status == 405;
    if (!keeps) {
        c->closing = true;
    }
    evbuffer* input = bufferevent_get_input(c->bev);
    if (!keeps) {
        evbuffer_drain(input, evbuffer_get_length(input));
    } else {
        // The refused request's head is taken off; the next one may follow.
        const size_t available = evbuffer_get_length(input);
        std::string text(std::min(available, kMaxHeadBytes + 1), '\0');
        evbuffer_copyout(input, text.data(), text.size());
        evbuffer_drain(input, text.find("\r\n\r\n") + 4);
    }
    inspector::Request none;
    none.method = headOnly ? "HEAD" : "GET";
    answer(c, none, std::move(response));
    if (c->closing) {
        closeAfterWrite(c);
    }
}

void CInspector::armWaitLook()
{
    if (!m_waitArmed) {
        m_waitArmed = true;
        event_add(m_waitEvent, &kWaitLookTv);
    }
}

void CInspector::onWaitLook()
{
    const auto now = std::chrono::steady_clock::now();
    bool anyWaiting = false;
    for (const auto& route : m_waitingRoutes) {
        std::vector<Connection*> waiting;
        for (const auto& c : m_connections) {
            if (c->waitingRoute == &route) {
                waiting.push_back(c.get());
            }
        }
        if (waiting.empty()) {
            continue;
        }
        bool refresh = true;  // once a look, before the first answer
        for (Connection* c : waiting) {
            const bool last = now >= c->deadline;
            std::optional<inspector::Response> response = waitingAnswer(route, c->waitingRequest, last, refresh);
            refresh = false;
            if (!response && !last) {
                anyWaiting = true;
                continue;
            }
            if (!response) {
                response = kFailed;
            }
            inspector::Request request = std::move(c->waitingRequest);
            c->waitingRoute = nullptr;
            if (c->waitingHeadOnly) {
                request.method = "HEAD";
            }
            if (!c->waitingKeepAlive) {
                c->closing = true;
            }
            answer(c, request, std::move(*response));
            bufferevent_set_timeouts(c->bev, &kIdle, &kIdle);
            if (c->closing || c->peerDone) {
                closeAfterWrite(c);
            } else {
                serveNext(c);
            }
        }
    }
    if (!anyWaiting) {
        for (const auto& c : m_connections) {
            anyWaiting = anyWaiting || c->waitingRoute != nullptr;
        }
    }
    if (!anyWaiting) {
        event_del(m_waitEvent);
        m_waitArmed = false;
    }
}
