/*
 * Starts real inspector servers on loopback ports and talks to them over raw sockets, so that
 * status, headers, body and the closing of a connection are checked as a client meets them. The
 * fixture registers small echo routes, a large one and a waiting one before the start, and its
 * atomic members let a test steer and count the handlers while the server runs. Tests that need
 * other limits build a server of their own. Timing is mostly settled by polling for a condition,
 * or by an answer on another connection which shows that earlier input has been read.
 */
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "inspector/Inspector.h"
#include "inspector/InspectorStart.h"
#include "inspector/HttpProbe.h"

namespace inspector_server_test {

using httpprobe::Answer;
using httpprobe::Socket;

// Only the first port to try: a server that finds it taken moves on to a higher one, so tests use
// what port() reports.
constexpr uint16_t kFirstPort = 39480;

// Each test gets a fresh server. The atomic members are declared before the inspector on purpose
// of order: members are destroyed in reverse, so the inspector goes while what its handlers use
// still exists.
class InspectorServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The number is the largest body the route takes, 0 for none. A path ending in a slash
        // also matches what lies below it, as /api/events/a/b does, but "/" matches the root alone
        // and any other path only itself.
        inspector.addRoute({"/api/echo", {"GET"}, 0, [](const inspector::Request& r) {
                                return inspector::Response{200, "text/plain", r.path + "?" + r.query, {}};
                            }});
        inspector.addRoute({"/api/events/", {"GET", "POST"}, 16, [](const inspector::Request& r) {
                                return inspector::Response{200, "text/plain", r.method + " " + r.path + " " + r.body, {}};
                            }});
        // Counts each answer as it is built, so a test can tell how many the server made even when
        // the client has read none of them.
        inspector.addRoute({"/api/big", {"GET"}, 0, [this](const inspector::Request& r) {
                                ++built;
                                return inspector::Response{200, "text/plain", bigBody(r.query), {}};
                            }});
        inspector.addRoute({"/", {"GET"}, 0, [](const inspector::Request&) {
                                return inspector::Response{200, "text/plain", "root", {}};
                            }});
        inspector::WaitingRoute waiting;
        waiting.path = "/api/wait";
        waiting.refresh = [this] { ++refreshes; };
        // Three outcomes: an answer once ready is set, a 304 on the last look, and otherwise
        // nothing, which leaves the request waiting. ready is tested first, so it wins even on the
        // last look.
        waiting.answer = [this](const inspector::Request&, bool last) -> std::optional<inspector::Response> {
            if (ready.load()) {
                return inspector::Response{200, "text/plain", "ready", {}};
            }
            if (last) {
                return inspector::Response{304, "text/plain", "", {}};
            }
            return std::nullopt;
        };
        // Bounds the wait, so a request for which nothing comes gets its 304 after about 400 ms.
        waiting.longest = std::chrono::milliseconds(400);
        inspector.addWaitingRoute(waiting);
        // The routes are in place by now, so no request can come before them. The port is read
        // after the start, as it may differ from kFirstPort.
        ASSERT_TRUE(inspector.start(kFirstPort));
        port = inspector.port();
    }

    std::string host() const { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }
    // The query goes at the end, so bodies of the same length differ in their tails and an answer
    // out of order shows.
    static std::string bigBody(const std::string& query) { return std::string(kBigBody, '.') + query; }

    static constexpr size_t kBigBody = 256 * 1024;
    std::atomic<bool> ready{false};
    std::atomic<int> refreshes{0};
    std::atomic<int> built{0};  // answers of /api/big
    CInspector inspector;
    uint16_t port = 0;
};

struct BoundCase {
    const char* name;
    std::string request;  // "{host}" stands for the right Host line
    int status;
    std::string allow;    // the Allow header expected, if any
    std::string body;     // the body expected, if given
};

namespace {

// The search resumes behind the inserted text, so that text is not scanned again and the loop
// ends. 6 is the length of "{host}"; a request may hold it twice, as the case with two hosts does.
std::string withHost(std::string request, const std::string& host)
{
    for (auto at = request.find("{host}"); at != std::string::npos; at = request.find("{host}", at + host.size())) {
        request.replace(at, 6, host);
    }
    return request;
}

}  // namespace

TEST_F(InspectorServer, EachRequestGetsTheAnswerItsBoundsGive)
{
    const std::string p = std::to_string(port);
    // Leaves 200 bytes for the rest of the head, which keeps it under 8192 bytes: the path is then
    // answered as unknown with 404 and not as too long with 431.
    const std::string longName(8192 - 200, 'a');
    const auto sized = [&](size_t total) {
        // A head of exactly total bytes, the final blank line included.
        std::string head = "GET /api/echo HTTP/1.1\r\n" + host() + "X-Pad: ";
        // All but the padding: what the head holds so far, and 4 bytes for the end of the padded
        // line and the blank line. sized(8192) thus fills the bound exactly, and sized(8193)
        // passes it by one.
        const size_t fixed = head.size() + 4;
        return head + std::string(total - fixed, 'p') + "\r\n\r\n";
    };
    // Some rows break two rules and so fix which check comes first: an unknown path on another
    // host gets 421, not 404, and a body past the bound gets 413 although the client asked for a
    // 100. An absolute target does not replace the check of the Host line: either one naming
    // another host leads to 421.
    const std::vector<BoundCase> cases = {
        {"a route", "GET /api/echo?x=1 HTTP/1.1\r\n{host}\r\n", 200, "", "/api/echo?x=1"},
        {"not a method of the route", "POST /api/echo HTTP/1.1\r\n{host}Content-Length: 0\r\n\r\n", 405, "GET, HEAD", ""},
        {"not a method of a posting route", "DELETE /api/events/x HTTP/1.1\r\n{host}\r\n", 405, "GET, POST, HEAD", ""},
        {"an unknown path", "GET /missing HTTP/1.1\r\n{host}\r\n", 404, "", ""},
        {"the root", "GET / HTTP/1.1\r\n{host}\r\n", 200, "", "root"},
        {"an unknown path posted beside the root", "POST /missing HTTP/1.1\r\n{host}Content-Length: 0\r\n\r\n", 404, "", ""},
        {"a path up the tree", "GET /api/echo/../../etc/passwd HTTP/1.1\r\n{host}\r\n", 404, "", ""},
        {"an exact route only matches itself", "GET /api/echoes HTTP/1.1\r\n{host}\r\n", 404, "", ""},
        {"below a prefix route", "GET /api/events/a/b HTTP/1.1\r\n{host}\r\n", 200, "", "GET /api/events/a/b "},
        {"a body the route takes", "POST /api/events/x HTTP/1.1\r\n{host}Content-Length: 16\r\n\r\n0123456789abcdef", 200, "",
         "POST /api/events/x 0123456789abcdef"},
        {"a body past the route's bound", "POST /api/events/x HTTP/1.1\r\n{host}Content-Length: 17\r\n\r\n0123456789abcdefg", 413, "", ""},
        {"a body on a route that takes none", "GET /api/echo HTTP/1.1\r\n{host}Content-Length: 1\r\n\r\nx", 413, "", ""},
        {"a body without a length", "POST /api/events/x HTTP/1.1\r\n{host}Transfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n", 411, "", ""},
        {"another host", "GET /api/echo HTTP/1.1\r\nHost: evil.example:" + p + "\r\n\r\n", 421, "", ""},
        {"another port", "GET /api/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port + 1) + "\r\n\r\n", 421, "", ""},
        {"no host", "GET /api/echo HTTP/1.1\r\n\r\n", 400, "", ""},
        {"no host in HTTP/1.0", "GET /api/echo HTTP/1.0\r\n\r\n", 400, "", ""},
        {"a host with a control character", "GET /api/echo HTTP/1.1\r\nHost: 127.0.0.1:\x01" + p + "\r\n\r\n", 400, "", ""},
        {"a host with a tab inside", "GET /api/echo HTTP/1.1\r\nHost: 127.0.0.1:\t" + p + "\r\n\r\n", 400, "", ""},
        {"an empty host", "GET /api/echo HTTP/1.1\r\nHost: \r\n\r\n", 421, "", ""},
        {"localhost", "GET /api/echo HTTP/1.1\r\nHost: localhost:" + p + "\r\n\r\n", 200, "", "/api/echo?"},
        {"a host name in capitals", "GET /api/echo HTTP/1.1\r\nHost: LocalHost:" + p + "\r\n\r\n", 200, "", "/api/echo?"},
        {"a host without its port", "GET /api/echo HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 421, "", ""},
        {"two hosts", "GET /api/echo HTTP/1.1\r\n{host}{host}\r\n", 400, "", ""},
        {"an unknown path on another host", "GET /missing HTTP/1.1\r\nHost: evil.example\r\n\r\n", 421, "", ""},
        {"a head of 8 KiB", sized(8192), 200, "", "/api/echo?"},
        {"a head one byte over", sized(8193), 431, "", ""},
        {"a request line over 8 KiB", "GET /" + std::string(9000, 'a'), 431, "", ""},
        {"a long path under the bound", "GET /" + longName + " HTTP/1.1\r\n{host}\r\n", 404, "", ""},
        {"not a request", "HELLO\r\n\r\n", 400, "", ""},
        {"a target neither a path nor absolute", "GET api/echo HTTP/1.1\r\n{host}\r\n", 400, "", ""},
        {"a bare LF in a field value", "GET /api/echo HTTP/1.1\r\n{host}X-A: a\nb\r\n\r\n", 400, "", ""},
        {"a bare CR in a field value", "GET /api/echo HTTP/1.1\r\n{host}X-A: a\rb\r\n\r\n", 400, "", ""},
        {"a NUL in a field value", "GET /api/echo HTTP/1.1\r\n{host}X-A: a" + std::string(1, '\0') + "b\r\n\r\n", 400, "", ""},
        {"an absolute target of the service", "GET http://127.0.0.1:" + p + "/api/echo?x=2 HTTP/1.1\r\n{host}\r\n", 200, "",
         "/api/echo?x=2"},
        {"an absolute target in capitals", "GET HTTP://LocalHost:" + p + "/api/echo HTTP/1.1\r\n{host}\r\n", 200, "", "/api/echo?"},
        {"an absolute target without a path", "GET http://127.0.0.1:" + p + " HTTP/1.1\r\n{host}\r\n", 200, "", "root"},
        {"an absolute target of another host", "GET http://evil.example:" + p + "/api/echo HTTP/1.1\r\n{host}\r\n", 421, "", ""},
        {"an absolute target of another port",
         "GET http://127.0.0.1:" + std::to_string(port + 1) + "/api/echo HTTP/1.1\r\n{host}\r\n", 421, "", ""},
        {"an absolute target of another scheme", "GET https://127.0.0.1:" + p + "/api/echo HTTP/1.1\r\n{host}\r\n", 421, "", ""},
        {"an absolute target beside another Host",
         "GET http://127.0.0.1:" + p + "/api/echo HTTP/1.1\r\nHost: evil.example\r\n\r\n", 421, "", ""},
        {"an expectation it cannot meet", "GET /api/echo HTTP/1.1\r\n{host}Expect: 200-ok\r\n\r\n", 417, "", ""},
        {"100-continue without a body", "GET /api/echo HTTP/1.1\r\n{host}Expect: 100-continue\r\n\r\n", 200, "", "/api/echo?"},
        {"100-continue on a body past the bound",
         "POST /api/events/x HTTP/1.1\r\n{host}Expect: 100-continue\r\nContent-Length: 17\r\n\r\n", 413, "", ""},
        {"another protocol", "GET /api/echo HTTP/2.0\r\n{host}\r\n", 505, "", ""},
        {"a version without its minor", "GET /api/echo HTTP/1\r\n{host}\r\n", 400, "", ""},
        {"a bare LF in the request line", "GET /api/echo HTTP/1.1\nX-A:b\r\n{host}\r\n", 400, "", ""},
        {"a bare CR in the request line", "GET /api/echo HTTP/1.1\rX-A:b\r\n{host}\r\n", 400, "", ""},
        {"a tab in the request line", "GET\t/api/echo HTTP/1.1\r\n{host}\r\n", 400, "", ""},
        {"a leading empty line", "\r\nGET /api/echo?x=3 HTTP/1.1\r\n{host}\r\n", 200, "", "/api/echo?x=3"},
        {"leading empty lines", "\r\n\r\n\r\nGET /api/echo?x=4 HTTP/1.1\r\n{host}\r\n", 200, "", "/api/echo?x=4"},
        {"a leading bare LF", "\nGET /api/echo HTTP/1.1\r\n{host}\r\n", 400, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A connection for each case, so one that the server closes after a refusal does not
        // disturb the next.
        const Answer answer = httpprobe::ask(port, withHost(c.request, host()));
        EXPECT_EQ(answer.status, c.status);
        // An empty allow means that the header is not looked at, not that it must be missing. The
        // body is compared on a 200 even when it is empty, and on other answers not at all.
        if (!c.allow.empty()) {
            EXPECT_EQ(answer.header("allow"), c.allow);
        }
        if (c.status == 200) {
            EXPECT_EQ(answer.body, c.body);
        }
    }
}

TEST_F(InspectorServer, HeadAnswersTheHeadOfGetWithoutItsBody)
{
    Socket socket(port);
    // Both requests go out together. The HEAD answer states the length that GET would have, 10 for
    // "/api/echo?", but sends no such bytes; read must be told so, or it would take them from the
    // answer that follows.
    ASSERT_TRUE(socket.send("HEAD /api/echo HTTP/1.1\r\n" + host() + "\r\n" + httpprobe::get("/api/echo?after", port)));
    const Answer head = socket.read(true);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("content-length"), std::to_string(std::string("/api/echo?").size()));
    EXPECT_EQ(head.body, "");
    // The next answer starts right after the head: no body came between.
    EXPECT_EQ(socket.read().body, "/api/echo?after");
}

TEST_F(InspectorServer, KeepsTheConnectionForPipelinedRequestsUntilAskedToClose)
{
    Socket socket(port);
    // Four requests in one send. The 404 in the middle must not end the connection; the third asks
    // for the close, with a fourth request already behind it.
    ASSERT_TRUE(socket.send(httpprobe::get("/api/echo?1", port) + httpprobe::get("/missing", port) +
                            httpprobe::get("/api/echo?3", port, "Connection: close\r\n") + httpprobe::get("/api/echo?4", port)));
    EXPECT_EQ(socket.read().body, "/api/echo?1");
    EXPECT_EQ(socket.read().status, 404);
    const Answer last = socket.read();
    EXPECT_EQ(last.body, "/api/echo?3");
    EXPECT_EQ(last.header("connection"), "close");
    EXPECT_TRUE(socket.closedByServer());
}

TEST_F(InspectorServer, RefusesConnectionsPastTheBoundWith503AndServesOnceOneLeaves)
{
    // Served, and quiet between their requests: none makes room.
    std::vector<std::unique_ptr<Socket>> held;
    for (size_t i = 0; i < CInspector::kMaxConnections; ++i) {
        held.push_back(std::make_unique<Socket>(port));
        // Each connection is answered before the next one opens, so by the time of the extra one
        // they have all been served.
        ASSERT_TRUE(held.back()->send(httpprobe::get("/api/echo", port)));
        ASSERT_EQ(held.back()->read().status, 200);
    }
    ASSERT_TRUE(eventwait::until([&] { return inspector.connectionCount() == CInspector::kMaxConnections; }));
    {
        Socket extra(port);
        // The refusal is an answer followed by a close, not a failed connect, so the send is
        // expected to succeed.
        ASSERT_TRUE(extra.send(httpprobe::get("/api/echo", port)));
        const Answer refused = extra.read();
        EXPECT_EQ(refused.status, 503);
        EXPECT_TRUE(extra.closedByServer());
    }
    // Those held are still served.
    ASSERT_TRUE(held.front()->send(httpprobe::get("/api/echo?held", port)));
    EXPECT_EQ(held.front()->read().body, "/api/echo?held");
    // Destroying the socket closes it, but the server notices this a little later. The count is
    // polled first, as the new request could otherwise still meet a full server.
    held.pop_back();
    ASSERT_TRUE(eventwait::until([&] { return inspector.connectionCount() == CInspector::kMaxConnections - 1; }));
    EXPECT_EQ(httpprobe::ask(port, httpprobe::get("/api/echo?new", port)).body, "/api/echo?new");
}

TEST_F(InspectorServer, ClosesAConnectionLeftIdle)
{
    // Three ways of being idle: nothing sent at all, half a head, and an answered request with
    // nothing after it.
    Socket silent(port);
    Socket halfway(port);
    ASSERT_TRUE(halfway.send("GET /api/echo HTTP/1.1\r\n"));
    Socket served(port);
    ASSERT_TRUE(served.send(httpprobe::get("/api/echo", port)));
    EXPECT_EQ(served.read().status, 200);
    // All three must be counted before the first close is awaited, so that what follows is the
    // idle limit at work on connections the server had taken.
    ASSERT_TRUE(eventwait::until([&] { return inspector.connectionCount() == 3; }));
    // closedByServer gives up at the time-out of eventwait, so the idle limit has to lie below it.
    EXPECT_TRUE(silent.closedByServer());
    EXPECT_TRUE(halfway.closedByServer());
    EXPECT_TRUE(served.closedByServer());
    EXPECT_TRUE(eventwait::until([&] { return inspector.connectionCount() == 0; }));
}

TEST_F(InspectorServer, AWaitingRequestIsAnsweredWhenItsAnswerComesAndOthersAreServedMeanwhile)
{
    // Nothing comes: the last look answers.
    EXPECT_EQ(httpprobe::ask(port, httpprobe::get("/api/wait", port)).status, 304);

    Socket waiting(port);
    ASSERT_TRUE(waiting.send(httpprobe::get("/api/wait", port)));
    // It waits through looks of its own, while another request is served.
    ASSERT_TRUE(eventwait::until([&] { return refreshes.load() >= 1; }));
    EXPECT_EQ(httpprobe::ask(port, httpprobe::get("/api/echo?meanwhile", port)).body, "/api/echo?meanwhile");
    // The next look finds the answer. Should the 400 ms run out first, the last look finds it as
    // well, since the handler tests ready before it tests last.
    ready = true;
    const Answer answer = waiting.read();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "ready");
    // The connection goes on.
    ASSERT_TRUE(waiting.send(httpprobe::get("/api/echo?next", port)));
    EXPECT_EQ(waiting.read().body, "/api/echo?next");
}

// A waiting request whose looks come an hour apart: the waker makes it look
// again at once, so its answer comes when it is ready, not at the next look.
// Woken before the start, with nobody waiting and after the stop, nothing
// happens.
TEST(InspectorWake, AWokenWaitingRequestLooksAgainAtOnce)
{
    CInspector::Limits limits;
    // With looks an hour apart and a longest wait of two hours, neither can fall due during the
    // test, so each look after the first must come from wake().
    limits.waitLook = std::chrono::hours(1);
    CInspector server(limits);
    std::atomic<bool> ready{false};
    std::atomic<int> looks{0};
    inspector::WaitingRoute waiting;
    waiting.path = "/api/wait";
    waiting.refresh = [&] { ++looks; };
    waiting.answer = [&](const inspector::Request&, bool last) -> std::optional<inspector::Response> {
        if (ready.load()) {
            return inspector::Response{200, "text/plain", "ready", {}};
        }
        // The optional is spelled out because a Response and nullopt have no common type for the
        // conditional operator.
        return last ? std::optional<inspector::Response>(inspector::Response{304, "text/plain", "", {}}) : std::nullopt;
    };
    waiting.longest = std::chrono::hours(2);
    server.addWaitingRoute(waiting);
    // Taken before the start and called until after the stop: one waker has to serve through all
    // of these states.
    const std::function<void()> wake = server.waker();
    wake();
    ASSERT_TRUE(server.start(kFirstPort));
    wake();
    Socket socket(server.port());
    ASSERT_TRUE(socket.send(httpprobe::get("/api/wait", server.port())));
    // Parked after its first look; a wake-up with nothing ready looks again.
    ASSERT_TRUE(eventwait::until([&] { return looks.load() >= 1; }));
    wake();
    ASSERT_TRUE(eventwait::until([&] { return looks.load() >= 2; }));
    // Set before the wake-up. The other way round, the look could come first, find nothing and
    // leave the request parked for an hour.
    ready = true;
    wake();
    const Answer answer = socket.read();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "ready");
    server.stop();
    wake();
}

TEST_F(InspectorServer, TakesTheNextFreePortAndStopsWhileConnectionsWait)
{
    CInspector second;
    second.addRoute({"/api/echo", {"GET"}, 0, [](const inspector::Request&) { return inspector::Response{}; }});
    // The port is held by the fixture's server, so the start must succeed on a higher one.
    ASSERT_TRUE(second.start(port));
    EXPECT_GT(second.port(), port);
    Socket waiting(port);
    ASSERT_TRUE(waiting.send(httpprobe::get("/api/wait", port)));
    ASSERT_TRUE(eventwait::until([&] { return refreshes.load() >= 1; }));
    // A request is still parked here. The stop must close its connection without waiting for an
    // answer to come, and port() goes back to 0.
    inspector.stop();
    EXPECT_EQ(inspector.port(), 0);
    EXPECT_TRUE(waiting.closedByServer());
    second.stop();
}

TEST_F(InspectorServer, AnswersExpectContinueBeforeTheBodyComes)
{
    Socket socket(port);
    ASSERT_TRUE(socket.send("POST /api/events/x HTTP/1.1\r\n" + host() + "Expect: 100-continue\r\nContent-Length: 4\r\n\r\n"));
    // The body is held back until this arrives. read treats the 100 as an answer of its own,
    // without a body because it states no length.
    EXPECT_EQ(socket.read().status, 100);
    ASSERT_TRUE(socket.send("abcd"));
    const Answer answer = socket.read();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "POST /api/events/x abcd");
    // The next request, with its body at once, gets no 100 of its own.
    ASSERT_TRUE(socket.send("POST /api/events/y HTTP/1.1\r\n" + host() + "Expect: 100-continue\r\nContent-Length: 2\r\n\r\nef"));
    // If a 100 did come first, read would return it with an empty body and this comparison would
    // fail.
    EXPECT_EQ(socket.read().body, "POST /api/events/y ef");
}

TEST_F(InspectorServer, EveryAnswerHonoursAClose)
{
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    // HTTP/1.1 keeps a connection unless told otherwise, so those rows ask for the close; the
    // HTTP/1.0 rows ask for nothing and are closed by default. "Keep-Alive, Close" demands that
    // the close is found inside a list and whatever its letter case.
    const std::vector<Case> cases = {
        {"404", "GET /missing HTTP/1.1\r\n{host}Connection: close\r\n\r\n", 404},
        {"405", "DELETE /api/echo HTTP/1.1\r\n{host}Connection: Keep-Alive, Close\r\n\r\n", 405},
        {"404 to HEAD", "HEAD /missing HTTP/1.1\r\n{host}Connection: close\r\n\r\n", 404},
        {"404 to HTTP/1.0", "GET /missing HTTP/1.0\r\n{host}\r\n", 404},
        {"405 to HTTP/1.0", "POST /api/echo HTTP/1.0\r\n{host}\r\n", 405},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Socket socket(port);
        ASSERT_TRUE(socket.send(withHost(c.request, host()) + httpprobe::get("/api/echo?after", port)));
        // rfind at position 0 tests whether the request starts with HEAD. That answer must be read
        // without a body, or read would wait for the length it states.
        const Answer refused = socket.read(c.request.rfind("HEAD", 0) == 0);
        EXPECT_EQ(refused.status, c.status);
        EXPECT_EQ(refused.header("connection"), "close");
        // The request after it is not answered.
        const Answer after = socket.read();
        // Status 0 with closed set means that the stream ended with no further answer; after a
        // mere time-out closed would be false.
        EXPECT_EQ(after.status, 0);
        EXPECT_TRUE(after.closed);
    }
}

TEST_F(InspectorServer, ReadsAPipeliningClientNoFurtherWhileItLeavesItsAnswersUnread)
{
    constexpr int kRequests = 1000;
    // At most this many answers fit in the kernel's buffers of one
    // connection whose client does not read (4 MiB of sending buffer at
    // most, a receiving buffer fixed small), with one more queued.
    constexpr int kMostBuilt = 40;
    Socket client(port, 32 * 1024);
    // A thousand answers of 256 KiB would come to 250 MiB, while the 40 allowed come to 10 MiB, so
    // a server that read on regardless would far overshoot the bound.
    std::string pipeline;
    for (int i = 0; i < kRequests; ++i) {
        pipeline += httpprobe::get("/api/big?" + std::to_string(i), port);
    }
    ASSERT_TRUE(client.send(pipeline));
    // Once another connection is answered, the inspector has read what
    // the client sent before it. That answer starts as the one held does,
    // and shares its bytes.
    const Answer other = httpprobe::ask(port, httpprobe::get("/api/big?other", port));
    EXPECT_EQ(other.body, bigBody("other"));
    // One is the answer to the other connection and at least one more belongs to the pipeline;
    // without the lower bound the test would also pass if the pipeline had not been touched.
    EXPECT_GE(built.load(), 2);
    EXPECT_LE(built.load(), kMostBuilt);
    // Taking the answers lets the rest be read and answered, in order.
    for (int i = 0; i < kMostBuilt + 20; ++i) {
        // The loop takes 60 answers, 20 more than may have been built so far, so it can finish
        // only if the server takes up the pipeline again. The number in each body shows the order.
        const Answer answer = client.read();
        ASSERT_EQ(answer.status, 200);
        ASSERT_EQ(answer.body, bigBody(std::to_string(i)));
    }
    EXPECT_GT(built.load(), kMostBuilt);
}

TEST_F(InspectorServer, ANewRequestIsServedWhileEverySlotHoldsAnUnfinishedHead)
{
    // The first connection in, between its requests, is not a head.
    Socket quiet(port);
    // Once it is answered, the inspector has read what came before.
    const auto barrier = [&] { return quiet.send(httpprobe::get("/api/echo?quiet", port)) && quiet.read().status == 200; };
    // Answered before any slow head connects, which makes quiet the oldest connection. If age
    // alone decided, it would be the one to go.
    ASSERT_TRUE(barrier());
    std::vector<std::unique_ptr<Socket>> slow;
    // One slot is already taken by quiet, so the loop stops one short of the bound and the server
    // is then exactly full.
    for (size_t i = 0; i + 1 < CInspector::kMaxConnections; ++i) {
        slow.push_back(std::make_unique<Socket>(port));
        ASSERT_TRUE(slow.back()->send("GET /api/echo?slow"));
        // Without waiting here, several heads could reach the server together and it would be open
        // which of them began first.
        if (i == 0) {
            ASSERT_TRUE(barrier());  // this head began first
        }
    }
    ASSERT_TRUE(barrier());
    ASSERT_EQ(inspector.connectionCount(), CInspector::kMaxConnections);
    EXPECT_EQ(httpprobe::ask(port, httpprobe::get("/api/echo?new", port)).body, "/api/echo?new");
    // The head that began first made room; the others go on.
    EXPECT_TRUE(slow.front()->closedByServer());
    // Completes the request line that was left at "?slow". The answer shows that this connection
    // was kept with the part it had already sent.
    ASSERT_TRUE(slow[1]->send(" HTTP/1.1\r\n" + host() + "\r\n"));
    EXPECT_EQ(slow[1]->read().body, "/api/echo?slow");
    EXPECT_TRUE(barrier());
}

TEST_F(InspectorServer, RefusalLinesShowNoHeaderValueButTheHostRefused)
{
    LogCapture log;
    const std::string secret = "X-Token: zq-secret\r\n";
    const std::string p = std::to_string(port);
    // These are refused at different stages, and the secret sits in an ordinary field, in
    // Transfer-Encoding, in Expect, before a bare LF and in a head past 8 KiB. The Host values are
    // the exception: they may be logged, but cut and with control characters replaced.
    const std::vector<std::string> requests = {
        "GET /missing HTTP/1.1\r\n{host}" + secret + "\r\n",
        "DELETE /api/echo HTTP/1.1\r\n{host}" + secret + "\r\n",
        "GET /api/echo HTTP/1.1\r\n{host}" + secret + "Content-Length: 1\r\n\r\nx",
        "POST /api/events/x HTTP/1.1\r\n{host}" + secret + "Transfer-Encoding: zq-secret\r\n\r\n",
        "GET /api/echo HTTP/1.1\r\n{host}Expect: zq-secret\r\n\r\n",
        "GET /api/echo HTTP/1.1\r\n{host}X-Token: zq-secret\n\r\n\r\n",
        "GET /api/echo HTTP/1.1\r\n{host}X-Pad: zq-secret" + std::string(9000, 'p') + "\r\n\r\n",
        "GET /api/echo HTTP/1.1\r\nHost: evil\x01.example:1\r\n" + secret + "\r\n",
        "GET /api/echo HTTP/1.1\r\nHost: " + std::string(1000, 'h') + "\r\n\r\n",
        "GET http://zq.example:" + p + "/api/echo HTTP/1.1\r\n{host}" + secret + "\r\n",
    };
    for (const auto& request : requests) {
        EXPECT_GE(httpprobe::ask(port, withHost(request, host())).status, 400);
    }
    const std::vector<std::string> lines = log.lines();
    // Without this, an empty log would pass the searches below and prove nothing.
    EXPECT_GE(lines.size(), requests.size());
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("zq-secret"), std::string::npos) << line;
        // Of the 1000 letters in that Host, 200 may be shown; 201 in a row would mean that it was
        // not cut there.
        EXPECT_EQ(line.find(std::string(201, 'h')), std::string::npos) << line;
    }
    // The byte 0x01 must come out as a question mark, so that a Host cannot put a raw control
    // character into the log.
    EXPECT_EQ(log.count("Host \"evil?.example:1\""), 1u);
    EXPECT_EQ(log.count("Host \"" + std::string(200, 'h') + "\""), 1u);
    EXPECT_EQ(log.count("zq.example:" + p), 1u);
}

// An inspector of limits of its own: /api/echo answers its query,
// /api/post takes a body of up to 1 KiB, /api/kilo answers 1 KiB (counted
// by query).
class LimitedInspector {
public:
    explicit LimitedInspector(CInspector::Limits limits) : inspector(limits)
    {
        inspector.addRoute({"/api/echo", {"GET"}, 0, [](const inspector::Request& r) {
                                return inspector::Response{200, "text/plain", r.query, {}};
                            }});
        inspector.addRoute({"/api/post", {"POST"}, 1024, [](const inspector::Request& r) {
                                return inspector::Response{200, "text/plain", r.body, {}};
                            }});
        inspector.addRoute({"/api/kilo", {"GET"}, 0, [this](const inspector::Request& r) {
                                // The handler runs while the test polls built(), so both take the
                                // lock before they touch the map.
                                const std::lock_guard<std::mutex> lock(m_mutex);
                                ++m_built[r.query];
                                return inspector::Response{200, "text/plain", std::string(1024, 'k'), {}};
                            }});
        // Kept for the test to check, as the ASSERT macros cannot be used in a constructor.
        started = inspector.start(kFirstPort);
    }
    // The stop has to be explicit: the mutex and the map are declared after the inspector and so
    // are destroyed before it, and a handler still running would use them.
    ~LimitedInspector() { inspector.stop(); }

    uint16_t port() const { return inspector.port(); }
    int built(const std::string& query)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // A query not seen yet is inserted with 0, so a test may poll before the first answer is
        // built.
        return m_built[query];
    }

    CInspector inspector;
    bool started = false;

private:
    std::mutex m_mutex;
    std::map<std::string, int> m_built;
};

TEST(InspectorRequestDeadline, ClosesAHeadOrBodyNotWholeInTimeHoweverItTrickles)
{
    // The log texts expected below spell out 300 ms, so they have to change along with this value.
    constexpr std::chrono::milliseconds kDeadline{300};
    struct Case {
        const char* name;
        CInspector::Limits limits;
        std::string opening;  // "{port}" stands for the port
        const char* logged;
    };
    // Each row shortens the one limit it is about. The first head is left open inside a field
    // value, the second has not got past empty lines, and the body promises 1024 bytes.
    const std::vector<Case> cases = {
        {"a head", {.headDeadline = kDeadline}, "GET /api/echo HTTP/1.1\r\nX-Slow: ", "a request head not whole 300 ms"},
        {"empty lines before a head", {.headDeadline = kDeadline}, "\r\n", "a request head not whole 300 ms"},
        {"a body", {.bodyDeadline = kDeadline},
         "POST /api/post HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Length: 1024\r\n\r\n",
         "a request body not whole 300 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        LimitedInspector quick(c.limits);
        ASSERT_TRUE(quick.started);
        const uint16_t port = quick.port();
        Socket served(port);
        ASSERT_TRUE(served.send(httpprobe::get("/api/echo?first", port)));
        EXPECT_EQ(served.read().body, "first");

        Socket trickle(port);
        const auto start = std::chrono::steady_clock::now();
        std::string opening = c.opening;
        if (const auto at = opening.find("{port}"); at != std::string::npos) {
            opening.replace(at, 6, std::to_string(port));
        }
        ASSERT_TRUE(trickle.send(opening));
        // Each drip must leave the request unfinished: another empty line before the head, or one
        // more byte of the field value or body.
        const std::string drip = opening == "\r\n" ? "\r\n" : "a";
        bool closed = false;
        // A drip every 20 ms, far within the idle time-out, for 10 s at
        // most (a body of 500 bytes, short of its length).
        for (int i = 0; i < 500 && !closed; ++i) {
            // A send that fails also means that the server has closed. closedWithin paces the
            // drips and, at the same time, watches for the end of the stream.
            closed = !trickle.send(drip) || trickle.closedWithin(20);
        }
        EXPECT_TRUE(closed);
        // Not before the deadline (less the timer's own slack).
        EXPECT_GE(std::chrono::steady_clock::now() - start, kDeadline / 2);
        // The line may be written after the client has seen the close, hence the polling. The
        // capture is new for each case, so one line is the whole count.
        EXPECT_TRUE(eventwait::until([&] { return log.count(c.logged) == 1; }));
        // A connection quiet between its requests all that time is kept.
        ASSERT_TRUE(served.send(httpprobe::get("/api/echo?second", port)));
        EXPECT_EQ(served.read().body, "second");
    }
}

TEST(InspectorRoom, AllSlotsTakenTheOldestNotBeingServedMakesRoom)
{
    constexpr size_t kKind = 2;  // connections of the case's kind, the newest
    // A bound that cannot pass while the test runs.
    const std::chrono::milliseconds kLong = std::chrono::hours(1);
    struct Case {
        const char* name;
        CInspector::Limits limits;
        // Readies one connection of the kind, named by its text; true once
        // sent.
        std::function<bool(Socket&, uint16_t, const std::string&)> ready;
        bool pipelines;  // its answers overflow what its client's buffer takes
        bool makesRoom;
        const char* logged;
    };
    // Asks for a 100 so that a case can wait for it: once it has come, the server has read the
    // head and the body really is the part left unfinished.
    const auto post = [](uint16_t port) {
        return "POST /api/post HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
               "\r\nExpect: 100-continue\r\nContent-Length: 1024\r\n\r\n";
    };
    // 200 KiB of answers, never read.
    const auto pipeline = [](Socket& s, uint16_t port, const std::string& name) {
        std::string requests;
        for (int i = 0; i < 200; ++i) {
            requests += httpprobe::get("/api/kilo?" + name, port);
        }
        return s.send(requests);
    };
    // The first three kinds give up a connection, the last does not. A bound of 0 makes an unsent
    // answer overdue at once, one of an hour keeps it within its time, and the pipeline itself is
    // the same in both. The unfinished body has 3 of its 1024 bytes.
    const std::vector<Case> cases = {
        {"nothing sent since the accept", {}, [](Socket& s, uint16_t, const std::string&) { return s.ok(); }, false,
         true, "nothing sent since its accept"},
        {"a body unfinished", {},
         [&](Socket& s, uint16_t port, const std::string&) { return s.send(post(port) + "abc") && s.read().status == 100; },
         false, true, "its body unfinished"},
        {"answers unsent past the bound", {.unsentBound = std::chrono::milliseconds(0)}, pipeline, true, true,
         "its answer unsent too long"},
        {"answers unsent within the bound", {.unsentBound = kLong}, pipeline, true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        LimitedInspector room(c.limits);
        ASSERT_TRUE(room.started);
        const uint16_t port = room.port();
        // The oldest: served, quiet between their requests.
        std::vector<std::unique_ptr<Socket>> served;
        // Leaves kKind slots free, which the connections of the kind then fill. As the served ones
        // came first, being the oldest must not be enough to be closed.
        for (size_t i = 0; i + kKind < CInspector::kMaxConnections; ++i) {
            served.push_back(std::make_unique<Socket>(port));
            ASSERT_TRUE(served.back()->send(httpprobe::get("/api/echo?served", port)));
            ASSERT_EQ(served.back()->read().body, "served");
        }
        std::vector<std::unique_ptr<Socket>> kind;
        for (size_t i = 0; i < kKind; ++i) {
            // Not read from: a small buffer fills at once.
            kind.push_back(std::make_unique<Socket>(port, 4096));
            // Goes into the query, which keeps the counts of the two connections apart in built().
            const std::string name = std::to_string(i);
            ASSERT_TRUE(c.ready(*kind.back(), port, name));
            // 100 KiB of answers: more than its buffer takes.
            ASSERT_TRUE(!c.pipelines || eventwait::until([&] { return room.built(name) >= 100; }));
        }
        ASSERT_TRUE(eventwait::until([&] { return room.inspector.connectionCount() == CInspector::kMaxConnections; }));
        // Once a served one is answered again, what came before was seen.
        ASSERT_TRUE(served.front()->send(httpprobe::get("/api/echo?again", port)));
        ASSERT_EQ(served.front()->read().body, "again");

        const Answer fresh = httpprobe::ask(port, httpprobe::get("/api/echo?new", port));
        if (c.makesRoom) {
            EXPECT_EQ(fresh.body, "new");
            // The front one is the older of the two. A single log line for the reason shows that
            // one was given up for the new request, not both.
            EXPECT_TRUE(kind.front()->closedByServer());
            EXPECT_EQ(log.count(c.logged), 1u);
        } else {
            EXPECT_EQ(fresh.status, 503);
        }
        // The served are never the ones closed.
        for (auto& socket : served) {
            ASSERT_TRUE(socket->send(httpprobe::get("/api/echo?kept", port)));
            EXPECT_EQ(socket->read().body, "kept");
        }
    }
}

TEST(InspectorSetting, TakesAPortOrLeavesTheInspectorOff)
{
    struct Case {
        const char* text;
        uint16_t port;
    };
    // 0 means that the inspector stays off, and whatever is not a whole number from 1 to 65535
    // leads to it. -1 must not wrap round to 65535, and neither letters after the number nor a
    // blank before it are let through.
    const std::vector<Case> cases = {{nullptr, 0}, {"", 0},      {"0", 0},     {"9980", 9980}, {"65535", 65535},
                                     {"65536", 0}, {"-1", 0},    {"99x", 0},   {" 9980", 0},   {"off", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "unset" : c.text);
        EXPECT_EQ(inspectPortSetting(c.text), c.port);
    }
}

}  // namespace inspector_server_test
