#include "inspector/Inspector.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <csignal>
#include <cstring>
#include <mutex>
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
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

// The parsed head of a request, or the status that refuses it.
struct ParsedHead {
    int refusal = 0;
    inspector::Request request;
    bool http11 = false;
    bool hasLength = false;
    size_t contentLength = 0;
    bool chunked = false;
    // The scheme and authority of an absolute-form target, in lower case;
    // empty for a path.
    std::string scheme;
    std::string authority;
};

// A long body in pages of its own, apart from the heap that the building of
// documents reuses: held long by clients that do not read, it would pin
// that heap and make it grow.
struct LongBody {
    explicit LongBody(const std::string& text)
    {
        void* pages = ::mmap(nullptr, text.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages != MAP_FAILED) {
            m_data = static_cast<char*>(pages);
            m_size = text.size();
            std::memcpy(m_data, text.data(), m_size);
        }
    }
    ~LongBody()
    {
        if (m_data != nullptr) {
            ::munmap(m_data, m_size);
        }
    }
    LongBody(const LongBody&) = delete;
    LongBody& operator=(const LongBody&) = delete;
    const char* data() const { return m_data; }
    // 0 when no pages could be had.
    size_t size() const { return m_size; }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
};

} // namespace inspector

namespace {

using Head = inspector::ParsedHead;

// Refused connections past the bound that may still be finishing their 503
// at once; past them a new one is closed without an answer.
constexpr size_t kMaxRefusedLingering = 64;
// A connection being closed reads (and drops) what its peer still sends
// this long, so that the answer is not lost to a reset.
constexpr timeval kLinger{2, 0};
constexpr timeval kIdle{CInspector::kIdleTimeout.count(), 0};
// A body at least this long shares the bytes it starts with in common with
// the last such body still queued.
constexpr size_t kShareAtLeast = 64 * 1024;
// Room for an answer's head.
constexpr size_t kHeadChain = 2048;
constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

timeval timevalOf(std::chrono::milliseconds span)
{
    return {static_cast<time_t>(span.count() / 1000), static_cast<suseconds_t>((span.count() % 1000) * 1000)};
}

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

bool isScheme(const std::string& text)
{
    if (text.empty() || std::isalpha(static_cast<unsigned char>(text[0])) == 0) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](unsigned char ch) {
        return std::isalnum(ch) != 0 || ch == '+' || ch == '-' || ch == '.';
    });
}

// Takes the scheme and authority off an absolute-form target, leaving its
// path and query; false when the target is neither a path nor one.
bool originForm(std::string& target, Head& head)
{
    if (!target.empty() && target[0] == '/') {
        return true;
    }
    const size_t schemeEnd = target.find("://");
    if (schemeEnd == std::string::npos || !isScheme(target.substr(0, schemeEnd))) {
        return false;
    }
    const size_t start = schemeEnd + 3;
    const size_t rest = target.find_first_of("/?", start);
    head.scheme = lowerCase(target.substr(0, schemeEnd));
    head.authority = lowerCase(target.substr(start, rest - start));
    target = rest == std::string::npos ? "/" : target.substr(rest);
    if (target[0] == '?') {
        target.insert(0, "/");
    }
    return true;
}

// Whether text holds a control character (tab included) or DEL.
bool hasControl(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](unsigned char ch) { return ch < 0x20 || ch == 0x7f; });
}

// "HTTP/" DIGIT "." DIGIT.
bool isHttpVersion(const std::string& text)
{
    return text.size() == 8 && text.rfind("HTTP/", 0) == 0 && std::isdigit(static_cast<unsigned char>(text[5])) != 0 &&
           text[6] == '.' && std::isdigit(static_cast<unsigned char>(text[7])) != 0;
}

Head parseHead(const std::string& text)
{
    Head head;
    // Every line of text ends with CRLF.
    size_t lineEnd = text.find("\r\n");
    const std::string requestLine = text.substr(0, lineEnd);
    if (hasControl(requestLine)) {
        head.refusal = 400;  // a bare LF or CR among them
        return head;
    }
    const size_t sp1 = requestLine.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? std::string::npos : requestLine.find(' ', sp1 + 1);
    if (sp2 == std::string::npos || requestLine.find(' ', sp2 + 1) != std::string::npos) {
        head.refusal = 400;
        return head;
    }
    head.request.method = requestLine.substr(0, sp1);
    std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string version = requestLine.substr(sp2 + 1);
    if (!isToken(head.request.method) || !originForm(target, head) || !isHttpVersion(version)) {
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
        if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
            head.refusal = 400;
            return head;
        }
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

std::string headerOf(const inspector::Request& request, const std::string& name)
{
    const auto it = request.headers.find(name);
    return it == request.headers.end() ? std::string() : it->second;
}

template <typename Bytes>
void releaseShared(const void*, size_t, void* holder)
{
    delete static_cast<std::shared_ptr<const Bytes>*>(holder);
}

// Queues the first length bytes by reference; they live while they wait.
template <typename Bytes>
void addShared(evbuffer* output, const std::shared_ptr<const Bytes>& bytes, size_t length)
{
    auto* holder = new std::shared_ptr<const Bytes>(bytes);
    if (evbuffer_add_reference(output, bytes->data(), length, releaseShared<Bytes>, holder) != 0) {
        delete holder;
        evbuffer_add(output, bytes->data(), length);
    }
}

// Whether bytes of the connection's answers are still to go: in its output,
// or in the kernel's queue, not yet sent for want of room at the peer (bytes
// sent and not yet acknowledged do not count: a reader acknowledges late).
bool answerUnsent(bufferevent* bev)
{
    int unsent = 0;
    return evbuffer_get_length(bufferevent_get_output(bev)) != 0 ||
           (::ioctl(bufferevent_getfd(bev), SIOCOUTQNSD, &unsent) == 0 && unsent > 0);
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
    // Its last answer is unsent: it is read no further until it is.
    bool held = false;
    // Some byte came since the accept.
    bool heardFrom = false;
    // The part of a request begun and not whole yet, and the timer that
    // ends the connection when it takes too long.
    Part unfinished = Part::None;
    event* deadlineTimer = nullptr;
    // When the answers still to go began to wait: the first one queued
    // while nothing else was on its way to the peer.
    std::chrono::steady_clock::time_point unsentSince;
    // 100 Continue went out for the request whose body is awaited.
    bool continueSent = false;
};

// A request being taken off a connection's input.
struct CInspector::Incoming {
    Head head;
    size_t headBytes = 0;
    const inspector::WaitingRoute* waiting = nullptr;
    const inspector::Route* route = nullptr;
    bool expectsContinue = false;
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
    static void deadline(evutil_socket_t, short, void* arg)
    {
        auto* c = static_cast<CInspector::Connection*>(arg);
        owner(c)->onDeadline(c);
    }
    static void accept(evconnlistener*, evutil_socket_t fd, sockaddr*, int, void* arg)
    {
        static_cast<CInspector*>(arg)->onAccept(fd);
    }
    static void waitLook(evutil_socket_t, short, void* arg) { static_cast<CInspector*>(arg)->onWaitLook(); }
    static void wake(evutil_socket_t, short, void* arg) { static_cast<CInspector*>(arg)->onWake(); }
    static void stop(evutil_socket_t, short, void* arg) { event_base_loopbreak(static_cast<event_base*>(arg)); }
    static CInspector* owner(CInspector::Connection* c) { return c->owner; }
};

CInspector::CInspector() : CInspector(Limits{}) {}

// The wake-up's event while the server runs; null before and after.
struct CInspector::Wake {
    std::mutex mutex;
    ::event* active = nullptr;
};

CInspector::CInspector(Limits limits) : m_wake(std::make_shared<Wake>()), m_limits(limits) {}

CInspector::~CInspector() { stop(); }

void CInspector::addRoute(inspector::Route route) { m_routes.push_back(std::move(route)); }

void CInspector::addWaitingRoute(inspector::WaitingRoute route) { m_waitingRoutes.push_back(std::move(route)); }

bool CInspector::start(uint16_t port)
{
    if (m_base != nullptr || port == 0) {
        return false;
    }
    // A write to a client that has gone fails with EPIPE instead of ending
    // the process; the inspector may start before the event loop does so.
    std::signal(SIGPIPE, SIG_IGN);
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
    m_wakeEvent = event_new(m_base, -1, 0, InspectorAccess::wake, this);
    {
        std::lock_guard<std::mutex> lock(m_wake->mutex);
        m_wake->active = m_wakeEvent;
    }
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
    event_free(m_wakeEvent);
    m_wakeEvent = nullptr;
}

void CInspector::stop()
{
    if (m_base == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_wake->mutex);
        m_wake->active = nullptr;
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
    if (m_connectionCount.load() >= kMaxConnections) {
        makeRoom();
    }
    const bool counted = m_connectionCount.load() < kMaxConnections;
    if (!counted) {
        const size_t refused = m_connections.size() - m_connectionCount.load();
        if (refused >= kMaxRefusedLingering) {
            evutil_closesocket(fd);
            return;
        }
    }
    // An answer's last segment goes at once, not after the client's
    // delayed acknowledgement of the one before.
    const int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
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
    c->heardFrom = c->heardFrom || evbuffer_get_length(input) != 0;
    if (c->waitingRoute != nullptr || c->held) {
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
        if (c->waitingRoute == nullptr && !c->closing && !c->held) {
            serveNext(c);
        }
        endIfPeerDone(c);
        return;
    }
    drop(c);  // an error, the idle time-out, or the end of a lingering close
}

void CInspector::onWritten(Connection* c)
{
    if (c->lingering || evbuffer_get_length(bufferevent_get_output(c->bev)) != 0) {
        return;
    }
    if (c->held) {
        // The client took the last answer: the next request may be read.
        c->held = false;
        if (!c->peerDone) {
            bufferevent_enable(c->bev, EV_READ);
        }
        serveNext(c);
        endIfPeerDone(c);
        return;
    }
    if (!c->closing) {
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

void CInspector::hold(Connection* c)
{
    c->held = true;
    bufferevent_disable(c->bev, EV_READ);
}

void CInspector::endIfPeerDone(Connection* c)
{
    if (c->peerDone && !c->closing && !c->held && c->waitingRoute == nullptr) {
        closeAfterWrite(c);
    }
}

void CInspector::closeAfterWrite(Connection* c)
{
    c->closing = true;
    disarmDeadline(c, Part::None);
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
    if (c->deadlineTimer != nullptr) {
        event_free(c->deadlineTimer);
    }
    bufferevent_free(c->bev);
    if (c->counted) {
        --m_connectionCount;
    }
    m_connections.erase(it);
}

void CInspector::armDeadline(Connection* c, Part part)
{
    if (c->unfinished == part) {
        return;
    }
    if (c->deadlineTimer == nullptr) {
        c->deadlineTimer = evtimer_new(m_base, InspectorAccess::deadline, c);
    }
    c->unfinished = part;
    const timeval span = timevalOf(part == Part::Head ? m_limits.headDeadline : m_limits.bodyDeadline);
    evtimer_add(c->deadlineTimer, &span);
}

void CInspector::disarmDeadline(Connection* c, Part part)
{
    if (c->unfinished != Part::None && (part == Part::None || part == c->unfinished)) {
        c->unfinished = Part::None;
        evtimer_del(c->deadlineTimer);
    }
}

void CInspector::onDeadline(Connection* c)
{
    if (c->unfinished == Part::Head) {
        spdlog::info("inspector: a request head not whole {} ms after its first byte, closed",
                     m_limits.headDeadline.count());
    } else {
        spdlog::info("inspector: a request body not whole {} ms after its head, closed", m_limits.bodyDeadline.count());
    }
    drop(c);
}

bool CInspector::makeRoom()
{
    const auto now = std::chrono::steady_clock::now();
    // Why a connection holds its slot without being served; null when it is
    // served (between requests, answering, waiting).
    const auto unserved = [&](const Connection& c) -> const char* {
        if (c.unfinished == Part::Head) {
            return "its head unfinished";
        }
        if (c.unfinished == Part::Body) {
            return "its body unfinished";
        }
        if (c.lingering) {
            return "its answer sent, closing";
        }
        if (!c.heardFrom) {
            return "nothing sent since its accept";
        }
        if (now - c.unsentSince >= m_limits.unsentBound && answerUnsent(c.bev)) {
            return "its answer unsent too long";
        }
        return nullptr;
    };
    // In the order of their accepts: the first found is the oldest.
    for (const auto& c : m_connections) {
        const char* why = c->counted ? unserved(*c) : nullptr;
        if (why != nullptr) {
            spdlog::info("inspector: {} connections already, the oldest not being served closed ({})", kMaxConnections,
                         why);
            drop(c.get());
            return true;
        }
    }
    return false;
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
    evbuffer* output = bufferevent_get_output(c->bev);
    while (!c->closing && c->waitingRoute == nullptr) {
        // What a connection may queue: one answer. The next request is not
        // read, nor its answer built, until the client has taken it.
        if (evbuffer_get_length(output) != 0) {
            hold(c);
            return;
        }
        Incoming in;
        Step step = takeHead(c, in);
        if (step == Step::Ready) {
            step = checkRequest(c, in);
        }
        if (step == Step::Wait) {
            return;
        }
        if (step == Step::Ready) {
            dispatch(c, in);
        }
    }
}

CInspector::Step CInspector::takeHead(Connection* c, Incoming& in)
{
    evbuffer* input = bufferevent_get_input(c->bev);
    const size_t available = evbuffer_get_length(input);
    if (available == 0) {
        return Step::Wait;
    }
    std::string text(std::min(available, kMaxHeadBytes + 1), '\0');
    evbuffer_copyout(input, text.data(), text.size());
    // Empty lines before a request line are skipped; they begin a head.
    size_t empty = 0;
    while (text.compare(empty, 2, "\r\n") == 0) {
        empty += 2;
    }
    if (empty > 0) {
        evbuffer_drain(input, empty);
        armDeadline(c, Part::Head);
        return takeHead(c, in);
    }
    const size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos && available <= kMaxHeadBytes) {
        if (c->peerDone) {
            refuse(c, 400);
            return Step::Answered;
        }
        armDeadline(c, Part::Head);
        return Step::Wait;  // the rest of the head is still to come
    }
    disarmDeadline(c, Part::Head);
    if (end == std::string::npos || end + 4 > kMaxHeadBytes) {
        spdlog::info("inspector: a request head over {} bytes refused", kMaxHeadBytes);
        refuse(c, 431);
        return Step::Answered;
    }
    in.headBytes = end + 4;
    in.head = parseHead(text.substr(0, end + 2));
    if (in.head.refusal != 0) {
        spdlog::info("inspector: a malformed request refused ({})", in.head.refusal);
        refuse(c, in.head.refusal);
        return Step::Answered;
    }
    return Step::Ready;
}

namespace {

// Whether the connection goes on after the answer to head, whose request
// takes requestBytes of the input; a peer that shut its side is answered
// "close" on the last request it sent.
bool keepsAlive(const Head& head, bool peerDone, size_t inputBytes, size_t requestBytes)
{
    return head.http11 && !(peerDone && inputBytes <= requestBytes) &&
           !hasToken(headerOf(head.request, "connection"), "close");
}

} // namespace

CInspector::Step CInspector::checkRequest(Connection* c, Incoming& in)
{
    const inspector::Request& request = in.head.request;
    const std::string method = forLog(request.method);
    const std::string path = forLog(request.path);
    const std::string port = std::to_string(m_port.load());
    const auto ours = [&port](const std::string& host) { return host == "127.0.0.1:" + port || host == "localhost:" + port; };
    const std::string host = headerOf(request, "host");
    if (request.headers.count("host") == 0 || hasControl(host)) {
        spdlog::info("inspector: {} {} refused: Host \"{}\"", method, path, forLog(host));
        refuse(c, 400);
        return Step::Answered;
    }
    if (!ours(lowerCase(host))) {
        spdlog::info("inspector: {} {} refused: Host \"{}\"", method, path, forLog(host));
        refuse(c, 421);
        return Step::Answered;
    }
    if (!in.head.scheme.empty() && (in.head.scheme != "http" || !ours(in.head.authority))) {
        spdlog::info("inspector: {} {} refused: target \"{}://{}\"", method, path, forLog(in.head.scheme),
                     forLog(in.head.authority));
        refuse(c, 421);
        return Step::Answered;
    }
    const std::string expect = lowerCase(headerOf(request, "expect"));
    if (!expect.empty() && expect != "100-continue") {
        spdlog::info("inspector: {} {} refused: an expectation not met", method, path);
        refuse(c, 417);
        return Step::Answered;
    }
    // An HTTP/1.0 client does not wait for 100 Continue.
    in.expectsContinue = in.head.http11 && !expect.empty();

    evbuffer* input = bufferevent_get_input(c->bev);
    const size_t available = evbuffer_get_length(input);
    in.waiting = waitingRouteFor(request.path);
    in.route = in.waiting == nullptr ? routeFor(request.path) : nullptr;
    // 404 and 405 keep a connection that goes on when no body follows.
    const bool bodyFollows = in.head.chunked || in.head.contentLength > 0;
    const size_t keepBytes =
        !bodyFollows && keepsAlive(in.head, c->peerDone, available, in.headBytes) ? in.headBytes : 0;
    const bool headOnly = request.method == "HEAD";
    if (in.waiting == nullptr && in.route == nullptr) {
        spdlog::info("inspector: {} {} not found", method, path);
        refuse(c, 404, {}, headOnly, keepBytes);
        return Step::Answered;
    }
    std::vector<std::string> methods = in.waiting != nullptr ? std::vector<std::string>{"GET"} : in.route->methods;
    if (std::find(methods.begin(), methods.end(), "GET") != methods.end() &&
        std::find(methods.begin(), methods.end(), "HEAD") == methods.end()) {
        methods.push_back("HEAD");
    }
    if (std::find(methods.begin(), methods.end(), request.method) == methods.end()) {
        std::string allow;
        for (const auto& m : methods) {
            allow += (allow.empty() ? "" : ", ") + m;
        }
        spdlog::info("inspector: {} {} refused: not allowed", method, path);
        refuse(c, 405, {{"Allow", allow}}, headOnly, keepBytes);
        return Step::Answered;
    }
    if (in.head.chunked) {
        spdlog::info("inspector: {} {} refused: a body without a length", method, path);
        refuse(c, 411);
        return Step::Answered;
    }
    const size_t maxBody = in.waiting != nullptr ? 0 : in.route->maxBodyBytes;
    if (in.head.contentLength > maxBody) {
        spdlog::info("inspector: {} {} refused: a body of {} bytes, {} allowed", method, path, in.head.contentLength,
                     maxBody);
        refuse(c, 413);
        return Step::Answered;
    }
    if (available < in.headBytes + in.head.contentLength) {
        if (c->peerDone) {
            refuse(c, 400);
            return Step::Answered;
        }
        if (in.expectsContinue && !c->continueSent) {
            noteQueued(c);
            evbuffer_add(bufferevent_get_output(c->bev), kContinue, sizeof(kContinue) - 1);
            c->continueSent = true;
        }
        armDeadline(c, Part::Body);
        return Step::Wait;  // the body is still to come
    }
    return Step::Ready;
}

void CInspector::dispatch(Connection* c, Incoming& in)
{
    evbuffer* input = bufferevent_get_input(c->bev);
    inspector::Request& request = in.head.request;
    const size_t bodyBytes = in.head.contentLength;
    const bool keepAlive = keepsAlive(in.head, c->peerDone, evbuffer_get_length(input), in.headBytes + bodyBytes);
    disarmDeadline(c, Part::Body);
    evbuffer_drain(input, in.headBytes);
    request.body.resize(bodyBytes);
    if (bodyBytes > 0) {
        evbuffer_remove(input, request.body.data(), bodyBytes);
    }
    c->continueSent = false;
    const bool headOnly = request.method == "HEAD";
    if (headOnly) {
        request.method = "GET";
    }
    // The answer's head gets its chain before the body is built, so that
    // the bytes a held answer keeps are not left amid the building's, which
    // would scatter the free heap the next building needs whole.
    evbuffer_expand(bufferevent_get_output(c->bev), kHeadChain);
    inspector::Response response;
    if (in.waiting != nullptr) {
        std::optional<inspector::Response> now = waitingAnswer(*in.waiting, request, false, true);
        if (!now) {
            c->waitingRoute = in.waiting;
            c->waitingRequest = std::move(request);
            c->waitingHeadOnly = headOnly;
            c->waitingKeepAlive = keepAlive;
            c->deadline = std::chrono::steady_clock::now() + in.waiting->longest;
            // Waiting is not idling; a peer that leaves is still seen.
            bufferevent_set_timeouts(c->bev, nullptr, &kIdle);
            armWaitLook();
            return;
        }
        response = std::move(*now);
    } else {
        try {
            response = in.route->handler(request);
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
    noteQueued(c);
    evbuffer* output = bufferevent_get_output(c->bev);
    evbuffer_add(output, head.data(), head.size());
    if (!noBody && request.method != "HEAD") {
        addBody(output, std::move(response.body));
    }
}

void CInspector::noteQueued(Connection* c)
{
    if (!answerUnsent(c->bev)) {
        c->unsentSince = std::chrono::steady_clock::now();
    }
}

void CInspector::addBody(evbuffer* output, std::string body)
{
    if (body.size() < kShareAtLeast) {
        evbuffer_add(output, body.data(), body.size());
        return;
    }
    // Connections that do not read hold one copy of a large document: a
    // body that starts as the last long one queued shares those bytes.
    std::shared_ptr<const inspector::LongBody> last = m_lastLongBody.lock();
    size_t common = 0;
    if (last) {
        const size_t most = std::min(last->size(), body.size());
        common = static_cast<size_t>(
            std::mismatch(last->data(), last->data() + most, body.data()).first - last->data());
    }
    if (common < kShareAtLeast) {
        last = std::make_shared<const inspector::LongBody>(body);
        if (last->size() != body.size()) {
            evbuffer_add(output, body.data(), body.size());
            return;
        }
        m_lastLongBody = last;
        addShared(output, last, last->size());
        return;
    }
    addShared(output, last, common);
    // A chain of its own: one added after a reference is sized after it.
    const auto tail = std::make_shared<const std::string>(body, common);
    addShared(output, tail, tail->size());
}

void CInspector::refuse(Connection* c, int status, std::vector<std::pair<std::string, std::string>> headers,
                        bool headOnly, size_t takeBytes)
{
    inspector::Response response;
    response.status = status;
    response.contentType = "text/plain";
    response.body = std::to_string(status) + " " + inspector::statusReason(status) + "\n";
    response.headers = std::move(headers);
    evbuffer* input = bufferevent_get_input(c->bev);
    if (takeBytes == 0) {
        c->closing = true;
        evbuffer_drain(input, evbuffer_get_length(input));
    } else {
        evbuffer_drain(input, takeBytes);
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
        const timeval look = timevalOf(m_limits.waitLook);
        event_add(m_waitEvent, &look);
    }
}

std::function<void()> CInspector::waker() const
{
    return [wake = m_wake] {
        std::lock_guard<std::mutex> lock(wake->mutex);
        if (wake->active != nullptr) {
            event_active(wake->active, EV_TIMEOUT, 1);
        }
    };
}

void CInspector::onWake()
{
    if (!m_waitArmed) {
        return;  // nobody waits; the first look comes with the next waiting request
    }
    const auto next = m_lastLook + kWakeGap;
    const auto now = std::chrono::steady_clock::now();
    if (now >= next) {
        onWaitLook();
    } else if (!event_pending(m_wakeEvent, EV_TIMEOUT, nullptr)) {
        const timeval rest = timevalOf(std::chrono::duration_cast<std::chrono::milliseconds>(next - now) + std::chrono::milliseconds(1));
        event_add(m_wakeEvent, &rest);
    }
}

void CInspector::onWaitLook()
{
    const auto now = std::chrono::steady_clock::now();
    m_lastLook = now;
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
            if (c->closing) {
                closeAfterWrite(c);
            } else {
                serveNext(c);
                endIfPeerDone(c);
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
