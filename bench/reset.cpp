// POST /api/reset against the service process, with a desktop connection
// that takes what it is sent.
// BM_Reset/cabinets:0: the default project; /cabinets:10000: a start
// project (BEXON_START_PROJECT) of 10,000 cabinets, which each reset loads
// again. The manual time is one reset's answer; reset_p50_ms and
// reset_max_ms over the iterations (the goal: within 1 s); cabinets_after:
// the cabinets of the wall the resets left.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchProject.h"
#include "BenchService.h"
#include "inspector/HttpProbe.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kInspectPort = 9981;
const SUUID kProject("AAAAAAAA-0000-0000-0000000000000002");

std::string resetRequest(const std::string& token)
{
    return "POST /api/reset HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(kInspectPort) +
           "\r\nAuthorization: Bearer " + token + "\r\nContent-Length: 2\r\n\r\n{}";
}

void BM_Reset(benchmark::State& state)
{
    const int cabinets = static_cast<int>(state.range(0));
    const fs::path folder = fs::temp_directory_path() / ("bexon-bench-reset-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string archive = (folder / "start.prjz").string();
    const std::string tokenFile = (folder / "token").string();
    CBenchService::Env env{{"BEXON_INSPECT_PORT", std::to_string(kInspectPort)},
                           {"BEXON_HARDWARE_TOKEN_FILE", tokenFile}};
    if (cabinets > 0) {
        if (!writeBenchProject(archive, cabinets, kProject)) {
            state.SkipWithError("the start project was not written");
            fs::remove_all(folder);
            return;
        }
        env.emplace_back("BEXON_START_PROJECT", archive);
    }
    std::vector<double> resets;
    {
        CBenchService service("9187", env, BEXON_SIMULATOR_DATA_DIR);
        if (!service.waitReady() || !service.waitFor("inspector http://127.0.0.1:")) {
            state.SkipWithError("the service did not get ready");
            fs::remove_all(folder);
            return;
        }
        std::string token;
        std::ifstream(tokenFile) >> token;
        CDesktop desktop(service.tcpPort());
        httpprobe::Socket http(kInspectPort);
        if (!desktop.ok() || !http.ok() || token.empty()) {
            state.SkipWithError("no desktop connection, inspector or token");
            fs::remove_all(folder);
            return;
        }
        for (auto _ : state) {
            desktop.heartbeat();
            const auto start = Clock::now();
            http.send(resetRequest(token));
            const httpprobe::Answer answer = http.read();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (answer.status != 200) {
                state.SkipWithError("the reset was not answered 200");
                break;
            }
            state.SetIterationTime(seconds);
            resets.push_back(seconds * 1000.0);
        }
        // The wall the resets left, as the drawing counts it.
        http.send(httpprobe::get("/wall.svg", kInspectPort));
        const std::string svg = http.read().body;
        const size_t at = svg.find("data-cabinets=\"");
        state.counters["cabinets_after"] = at == std::string::npos ? -1 : std::atof(svg.c_str() + at + 15);
    }
    fs::remove_all(folder);
    if (!resets.empty()) {
        std::sort(resets.begin(), resets.end());
        state.counters["reset_p50_ms"] = resets[resets.size() / 2];
        state.counters["reset_max_ms"] = resets.back();
    }
}
BENCHMARK(BM_Reset)->ArgName("cabinets")->Arg(0)->Arg(10000)->Iterations(10)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace
