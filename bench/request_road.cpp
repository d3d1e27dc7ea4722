// The request road: one-pack requests answered over loopback by the running
// service, and the joining and dispatch of a 64-pack request in process.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "BenchService.h"
#include "miravo/CDealHtaFrame0002Thread.h"
#include "miravo/CMiravoBase.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> requestFrame(uint8_t main, uint8_t sub, uint8_t grand, uint16_t serial, uint16_t count,
                                  uint16_t index, size_t payload)
{
    const size_t n = 33 + payload;
    std::vector<uint8_t> b(n, 0);
    b[0] = 0x02;
    b[3] = static_cast<uint8_t>(n);
    b[4] = static_cast<uint8_t>(n >> 8);
    b[14] = 2;
    b[16] = main;
    b[17] = sub;
    b[18] = grand;
    b[19] = static_cast<uint8_t>(serial);
    b[20] = static_cast<uint8_t>(serial >> 8);
    b[24] = static_cast<uint8_t>(count);
    b[25] = static_cast<uint8_t>(count >> 8);
    b[26] = static_cast<uint8_t>(index);
    b[27] = static_cast<uint8_t>(index >> 8);
    b[28] = static_cast<uint8_t>((16 + payload) & 0xFF);
    b[29] = static_cast<uint8_t>((16 + payload) >> 8);
    for (size_t i = 0; i < payload; ++i) {
        b[32 + i] = static_cast<uint8_t>(i);
    }
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        sum = static_cast<uint8_t>(sum + b[i]);
    }
    b[n - 1] = sum;
    return b;
}

// The dispatcher in process, its folders below a temporary HOME.
CMiravoBase* dispatcher()
{
    static std::string home;
    if (home.empty()) {
        char pattern[] = "/tmp/bexon-bench-road-home-XXXXXX";
        home = mkdtemp(pattern);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        std::atexit([] {
            CMiravoBase::releaseInstance();
            std::error_code ec;
            fs::remove_all(home, ec);
        });
    }
    return CMiravoBase::getInstance();
}

bool readAll(int fd, uint8_t* out, size_t n)
{
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::recv(fd, out + got, n - got, 0);
        if (r <= 0) {
            return false;
        }
        got += static_cast<size_t>(r);
    }
    return true;
}

// One-pack requests (3,11,0), each answered with a 23-byte sync answer.
void BM_OnePackRoundTrip(benchmark::State& state)
{
    CBenchService service("9187");
    if (!service.waitReady()) {
        state.SkipWithError("service did not reach its second stage");
        return;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(9999);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        state.SkipWithError("cannot connect");
        return;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    const std::vector<uint8_t> frame = requestFrame(3, 11, 0, 7, 1, 0, 0);
    uint8_t answer[23];
    for (auto _ : state) {
        if (::send(fd, frame.data(), frame.size(), 0) != static_cast<ssize_t>(frame.size()) ||
            !readAll(fd, answer, sizeof(answer))) {
            state.SkipWithError("connection lost");
            break;
        }
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OnePackRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

// The dispatcher joins 64 packs of 1024 payload bytes and answers.
void BM_JoinAndDispatch64(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::warn);
    CMiravoBase* base = dispatcher();
    std::vector<std::vector<char>> bytes;
    std::vector<SPackData> packs(64);
    std::vector<SPackData*> pointers;
    for (uint16_t i = 0; i < 64; ++i) {
        std::vector<uint8_t> frame = requestFrame(5, 7, 1, 3, 64, i, 1024);
        bytes.emplace_back(frame.begin() + 16, frame.end() - 1);
    }
    for (size_t i = 0; i < packs.size(); ++i) {
        packs[i] = SPackData{bytes[i].data(), static_cast<int>(bytes[i].size())};
        pointers.push_back(&packs[i]);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(base->bufferReceived(pointers, nullptr));
    }
}
BENCHMARK(BM_JoinAndDispatch64)->Unit(benchmark::kMicrosecond);

// The same request as 64 frames through the reassembly worker's checks.
void BM_Reassemble64(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::warn);
    dispatcher();
    CDealHtaFrame0002Thread thread;
    std::vector<FrameWrapperPtr> frames;
    for (uint16_t i = 0; i < 64; ++i) {
        std::vector<uint8_t> frame = requestFrame(5, 7, 1, 3, 64, i, 1024);
        auto wrapper = std::make_shared<_stFrameWrapper>();
        wrapper->setData(frame.data(), static_cast<int64_t>(frame.size()));
        frames.push_back(wrapper);
    }
    for (auto _ : state) {
        size_t answers = 0;
        for (const auto& frame : frames) {
            answers += thread.process(frame).size();
        }
        benchmark::DoNotOptimize(answers);
    }
}
BENCHMARK(BM_Reassemble64)->Unit(benchmark::kMicrosecond);

}  // namespace
