// Heartbeat round trips per second over loopback: the service's TCP server
// against a minimal echo server on the same libevent base.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <iostream>
#include <thread>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>

#include <spdlog/spdlog.h>

#include "core/libevent.h"

namespace {

constexpr uint8_t kHeartbeat[8] = {0x99, 0x99, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04};

void echoRead(bufferevent* bev, void*)
{
    evbuffer_add_buffer(bufferevent_get_output(bev), bufferevent_get_input(bev));
}

void echoEvent(bufferevent* bev, short, void*) { bufferevent_free(bev); }

void echoAccept(evconnlistener* listener, evutil_socket_t fd, sockaddr*, int, void*)
{
    bufferevent* bev = bufferevent_socket_new(evconnlistener_get_base(listener), fd,
                                              BEV_OPT_CLOSE_ON_FREE | BEV_OPT_THREADSAFE);
    bufferevent_setcb(bev, echoRead, nullptr, echoEvent, nullptr);
    bufferevent_enable(bev, EV_READ | EV_WRITE);
}

int connectTo(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return fd;
}

bool roundTrip(int fd)
{
    if (::send(fd, kHeartbeat, sizeof(kHeartbeat), 0) != sizeof(kHeartbeat)) {
        return false;
    }
    uint8_t answer[8];
    size_t got = 0;
    while (got < sizeof(answer)) {
        ssize_t n = ::recv(fd, answer + got, sizeof(answer) - got, 0);
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

struct SServers {
    std::thread loop;
    evconnlistener* echo = nullptr;
    uint16_t servicePort = 0;
    uint16_t echoPort = 0;
    bool ok = false;
};

SServers& servers()
{
    static SServers s;
    static bool started = false;
    if (started) {
        return s;
    }
    started = true;
    spdlog::set_level(spdlog::level::warn);
    CLibevent* service = CLibevent::getInstance();
    s.loop = std::thread([service] { service->run(9999, 9099); });
    for (int i = 0; i < 500 && service->getEventBase() == nullptr; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    event_base* base = service->getEventBase();
    if (base == nullptr) {
        return s;
    }
    s.servicePort = static_cast<uint16_t>(service->getTcpPort());
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    s.echo = evconnlistener_new_bind(base, echoAccept, nullptr, LEV_OPT_CLOSE_ON_FREE | LEV_OPT_REUSEABLE | LEV_OPT_THREADSAFE,
                                     16, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    if (s.echo == nullptr) {
        return s;
    }
    sockaddr_in bound{};
    socklen_t len = sizeof(bound);
    getsockname(evconnlistener_get_fd(s.echo), reinterpret_cast<sockaddr*>(&bound), &len);
    s.echoPort = ntohs(bound.sin_port);
    s.ok = true;
    return s;
}

void BM_HeartbeatVsEcho(benchmark::State& state)
{
    SServers& s = servers();
    if (!s.ok) {
        state.SkipWithError("servers not started");
        return;
    }
    int service = connectTo(s.servicePort);
    int echo = connectTo(s.echoPort);
    if (service < 0 || echo < 0) {
        state.SkipWithError("connect failed");
        return;
    }
    using clock = std::chrono::steady_clock;
    clock::duration serviceTime{};
    clock::duration echoTime{};
    int64_t trips = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        if (!roundTrip(service)) {
            state.SkipWithError("heartbeat not answered");
            break;
        }
        auto t1 = clock::now();
        if (!roundTrip(echo)) {
            state.SkipWithError("echo not answered");
            break;
        }
        auto t2 = clock::now();
        serviceTime += t1 - t0;
        echoTime += t2 - t1;
        ++trips;
    }
    ::close(service);
    ::close(echo);
    const double serviceRate = trips / std::chrono::duration<double>(serviceTime).count();
    const double echoRate = trips / std::chrono::duration<double>(echoTime).count();
    state.counters["service_rt_per_s"] = serviceRate;
    state.counters["echo_rt_per_s"] = echoRate;
    state.counters["service_to_echo"] = serviceRate / echoRate;
}
BENCHMARK(BM_HeartbeatVsEcho)->Iterations(20000)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The service writes a "." per heartbeat on standard output; the report
    // goes to standard error.
    int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        ::dup2(devNull, STDOUT_FILENO);
        ::close(devNull);
    }
    // Whatever the service writes below the home folder stays in a scratch one.
    char tmpl[] = "/tmp/bexon-bench-XXXXXX";
    const std::string home = ::mkdtemp(tmpl) != nullptr ? tmpl : "";
    if (home.empty()) {
        return 1;
    }
    ::setenv("HOME", home.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    SServers& s = servers();
    if (s.echo != nullptr) {
        evconnlistener_free(s.echo);
    }
    if (s.loop.joinable()) {
        ::kill(::getpid(), SIGINT);
        s.loop.join();
    }
    std::filesystem::remove_all(home);
    std::_Exit(0);
}
