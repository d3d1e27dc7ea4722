// From a hardware event sent to the inspector to its notification on the
// desktop application's connection: an input's signal lost and locked
// again (the board report goes out at once after the event), and a board's
// temperature (taken from every fifth report).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchService.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns a connected loopback socket that the caller must close, or -1, in which case nothing is
// left open.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    // Turns off Nagle's algorithm, so a small request is not held back for an acknowledgement and
    // the delay does not enter the measured time.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return fd;
}

bool sendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer
        // an error return here instead of a SIGPIPE that would end the program.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The service with the inspector, its token and a desktop connection.
struct SRig {
    std::unique_ptr<CBenchService> service;
    int http = -1;
    std::string token;
    int desktop = -1;
    // Bytes received from the desktop connection but not yet cut into frames; they carry over from
    // one waitNote call to the next.
    std::string buffer;

    // Learns the inspector's port and the token file's path from what the service prints, so both
    // waits come before the output is read. A return before the last step leaves desktop at -1,
    // which is what measure() checks.
    bool start()
    {
        service = std::make_unique<CBenchService>("9299", CBenchService::Env{{"BEXON_INSPECT_PORT", "9980"}});
        if (!service->waitReady() || !service->waitFor("hardware events: token in ")) {
            return false;
        }
        // Held in a named string because the match results point into it and are read after the
        // search.
        const std::string out = service->output();
        std::smatch m;
        if (!std::regex_search(out, m, std::regex("inspector http://127\\.0\\.0\\.1:(\\d+)/"))) {
            return false;
        }
        http = std::stoi(m[1]);
        if (!std::regex_search(out, m, std::regex("hardware events: token in (\\S+)"))) {
            return false;
        }
        std::ifstream in(m[1].str());
        in >> token;
        desktop = connectTo(service->tcpPort());
        return desktop >= 0 && !token.empty();
    }

    // The body runs before the members are destroyed, so the connection is closed before the
    // service object goes.
    ~SRig()
    {
        if (desktop >= 0) {
            ::close(desktop);
        }
    }

    // Uses a new connection for each event and returns true only for status 200.
    bool post(const std::string& kind, const std::string& body) const
    {
        const int fd = connectTo(http);
        if (fd < 0) {
            return false;
        }
        const std::string request = "POST /api/hardware/" + kind + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                    std::to_string(http) + "\r\nAuthorization: Bearer " + token +
                                    "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body;
        const bool sent = sendAll(fd, request);
        char reply[512];
        const ssize_t n = sent ? ::recv(fd, reply, sizeof(reply), 0) : -1;
        ::close(fd);
        // "HTTP/1.1 200" is 12 characters long, so a shorter first read counts as a failure.
        return n > 12 && std::string(reply, 12) == "HTTP/1.1 200";
    }

    // Until a notification of that id arrives (a heartbeat keeps the
    // connection alive); false after the bench service's long wait.
    bool waitNote(uint32_t id)
    {
        const auto end = Clock::now() + CBenchService::kWait;
        // The explicit length of 8 is needed because the literal contains zero bytes; without it
        // the string would end after the first two.
        sendAll(desktop, std::string("\x99\x99\x00\x08\x00\x00\x00\x00", 8));
        while (Clock::now() < end) {
            // Five bytes are enough to read the length, which is in bytes 3 and 4 with the low
            // byte first: 2C 01 means 300.
            while (buffer.size() >= 5) {
                const size_t length = static_cast<uint8_t>(buffer[3]) | (static_cast<uint8_t>(buffer[4]) << 8);
                const bool heartbeat = static_cast<uint8_t>(buffer[0]) == 0x99;
                const size_t take = heartbeat ? 8 : length;
                // An incomplete frame stays in the buffer until more bytes come. A length of 0
                // must stop here too, since erasing nothing would repeat this loop forever.
                if (take == 0 || buffer.size() < take) {
                    break;
                }
                const std::string frame = buffer.substr(0, take);
                buffer.erase(0, take);
                if (!heartbeat && frame.size() > 12 && frame[8] == 3) {
                    // The id is in three bytes, high byte first: 01 03 02 gives 0x010302.
                    // Notifications with another id are dropped, and bytes after the matching
                    // frame stay for the next call.
                    const uint32_t got = (static_cast<uint8_t>(frame[9]) << 16) |
                                         (static_cast<uint8_t>(frame[10]) << 8) | static_cast<uint8_t>(frame[11]);
                    if (got == id) {
                        return true;
                    }
                }
            }
            pollfd p{desktop, POLLIN, 0};
            // The short timeout lets the outer loop look at its deadline about every 100 ms even
            // when nothing arrives.
            if (::poll(&p, 1, 100) > 0) {
                char chunk[65536];
                const ssize_t n = ::recv(desktop, chunk, sizeof(chunk), 0);
                if (n <= 0) {
                    return false;
                }
                buffer.append(chunk, static_cast<size_t>(n));
            }
        }
        return false;
    }
};

SRig& rig()
{
    static SRig r;
    // The static makes start() run once for both benchmarks; a failed start is not tried again.
    static const bool started = r.start();
    (void)started;
    return r;
}

// One event to post and the id of the notification that must follow it.
struct SStep {
    const char* kind;
    std::string body;
    uint32_t note;
};

// Goes through the steps in turn, one per iteration, and wraps round: 20 iterations over two steps
// run each of them ten times.
void measure(benchmark::State& state, const std::vector<SStep>& steps)
{
    SRig& r = rig();
    if (r.desktop < 0) {
        state.SkipWithError("the service did not start with its inspector");
        return;
    }
    double worst = 0;
    size_t i = 0;
    for (auto _ : state) {
        const SStep& step = steps[i++ % steps.size()];
        // The clock starts before the POST, so the time covers the HTTP request and its reply as
        // well as the wait for the notification.
        const auto start = Clock::now();
        if (!r.post(step.kind, step.body) || !r.waitNote(step.note)) {
            state.SkipWithError("no notification");
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_s"] = worst;
}

void BM_SignalLostToNotification(benchmark::State& state)
{
    // Lost and locked alternate, so each event reverses the one before it, and each has its own id
    // to wait for.
    measure(state, {{"input-signal", R"({"slot": 1, "port": 0, "present": false})", 0x010302},
                    {"input-signal", R"({"slot": 1, "port": 0, "present": true})", 0x010301}});
}
BENCHMARK(BM_SignalLostToNotification)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BoardTemperatureToNotification(benchmark::State& state)
{
    // Both steps wait for the same id; the readings alternate between 60 and 65, so no event
    // repeats the previous value.
    measure(state, {{"board-temperature", R"({"slot": 7, "celsius": 60})", 0x010202},
                    {"board-temperature", R"({"slot": 7, "celsius": 65})", 0x010202}});
}
BENCHMARK(BM_BoardTemperatureToNotification)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
