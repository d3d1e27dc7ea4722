// bexon, the command-line client, against the service process: a (1,5,0)
// from the command's start to its exit beside the service's own time for
// the request (goal: within 20 ms of it); a (5,15,12) of 10,000 cabinets
// sent and answered (goal: within 2 s); bexon listen taking 50
// notifications a second for 60 s (goal: none lost).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "BenchService.h"
#include "LoopbackPeers.h"

// Handed to posix_spawn below, so that bexon runs with the environment of the benchmark itself.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// One HTTP exchange with the inspector; the reply's body ("" on failure).
std::string http(int port, const std::string& method, const std::string& path, const std::string& token = "",
                 const std::string& body = "")
{
    const int fd = loopback::connectTo(static_cast<uint16_t>(port));
    if (fd < 0) {
        return "";
    }
    // The read loop below ends only when the peer closes the connection or an error comes, so the
    // request asks for the close; a connection kept open would hold recv.
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nConnection: close\r\n";
    if (!token.empty()) {
        request += "Authorization: Bearer " + token + "\r\nContent-Type: application/json\r\n";
    }
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char chunk[65536];
    ssize_t n = 0;
    while ((n = ::recv(fd, chunk, sizeof(chunk), 0)) > 0) {
        reply.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    // The status line is dropped with the headers and not looked at: an error reply's body comes
    // back like any other, and callers search it for the text they expect.
    const size_t at = reply.find("\r\n\r\n");
    return at == std::string::npos ? "" : reply.substr(at + 4);
}

// bexon with these arguments; stdin from a file when given, stdout to one.
pid_t spawnBexon(const std::vector<std::string>& args, const std::string& in, const std::string& out)
{
    // argv points into the strings of all, so all must be complete before the pointers are taken
    // and must live until the spawn has returned.
    std::vector<char*> argv;
    std::vector<std::string> all = {"bexon"};
    all.insert(all.end(), args.begin(), args.end());
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens happen in the child, on descriptors 0, 1 and 2; the benchmark's own streams stay
    // as they are. An output file left from before is emptied.
    posix_spawn_file_actions_addopen(&actions, 0, in.empty() ? "/dev/null" : in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, and leaves pid unspecified
    // when it fails, hence the reset to -1.
    if (posix_spawn(&pid, BEXON_BEXON_EXE, &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Blocks until the process has ended. An end by a signal gives -1, which no exit status (0 to 255)
// can be mistaken for.
int waitExit(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One service process with what a client needs to reach it: both ports and the token. The ports
// and the token are of use only after start() has returned true. dir is a folder of the rig's own,
// apart from the one CBenchService makes.
struct SRig {
    std::unique_ptr<CBenchService> service;
    int tcp = -1;
    int inspector = -1;
    std::string token;
    std::string dir;

    bool start()
    {
        char pattern[] = "/tmp/bexon-bench-client-XXXXXX";
        dir = ::mkdtemp(pattern);
        // The token file is placed in dir, so that start() knows where to read it and it goes away
        // with the rig.
        service = std::make_unique<CBenchService>(
            "9399", CBenchService::Env{{"BEXON_INSPECT_PORT", "9980"},
                                       {"BEXON_HARDWARE_TOKEN_FILE", dir + "/token"}},
            BEXON_SIMULATOR_DATA_DIR);
        // The order matters: the output is searched for the port and the token file is read only
        // after the service has reported the token.
        if (!service->waitReady() || !service->waitFor("hardware events: token in ")) {
            return false;
        }
        std::smatch m;
        const std::string out = service->output();
        // The inspector's port is taken from the printed address rather than assumed to be the one
        // asked for above.
        if (!std::regex_search(out, m, std::regex("inspector http://127\\.0\\.0\\.1:(\\d+)/"))) {
            return false;
        }
        inspector = std::stoi(m[1]);
        tcp = service->tcpPort();
        std::ifstream in(dir + "/token");
        in >> token;
        return tcp > 0 && !token.empty();
    }
    ~SRig()
    {
        // The service is killed and reaped before the folder that holds its token file is removed.
        // The error code keeps a failed removal from throwing out of the destructor.
        service.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::vector<std::string> portArgs() const
    {
        return {"--port", std::to_string(tcp), "--inspect-port", std::to_string(inspector)};
    }
    // The service's own time for the request of that serial, in ms; -1 when
    // the log does not have it.
    double tookMs(int main, int sub, int serial) const
    {
        // Parsing without exceptions turns the empty body of a failed exchange into a discarded
        // value, which is no object and so ends as -1.
        const nlohmann::json log = nlohmann::json::parse(http(inspector, "GET", "/api/log"), nullptr, false);
        if (!log.is_object()) {
            return -1;
        }
        for (const auto& e : log["entries"]) {
            // The defaults make an entry that lacks a field fail the comparison: a missing serial
            // reads as -1, while callers pass serials above 100. The first match wins, so a serial
            // must not be used twice on one service.
            if (e.value("kind", "") == "request" && e.value("main", 0) == main && e.value("sub", 0) == sub &&
                e.value("serial", -1) == serial) {
                return e.value("took_ms", -1.0);
            }
        }
        return -1;
    }
};

// Takes the wall time from before the spawn to the reaped exit and subtracts the service's own
// time: 14 ms of wall with 3 ms in the log counts as 11 ms beside the service.
void BM_BexonCallBesideTheServiceTime(benchmark::State& state)
{
    SRig rig;
    if (!rig.start()) {
        state.SkipWithError("the service did not start");
        return;
    }
    double worst = 0;
    double sum = 0;
    double serviceSum = 0;
    // Raised before each call, so the calls use 101, 102 and so on, and tookMs finds exactly the
    // call just made.
    int serial = 100;
    for (auto _ : state) {
        ++serial;
        std::vector<std::string> args = {"call", "1,5,0", "--quiet", "--serial", std::to_string(serial)};
        const auto ports = rig.portArgs();
        args.insert(args.end(), ports.begin(), ports.end());
        const auto start = Clock::now();
        const int status = waitExit(spawnBexon(args, "", ""));
        const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // Manual time is in seconds, so 14 ms is set as 0.014. The log request that follows is not
        // part of it.
        state.SetIterationTime(wall / 1000);
        const double took = rig.tookMs(1, 5, serial);
        if (status != 0 || took < 0) {
            // SkipWithError does not leave the function; without the return the loop body would go
            // on with a took of -1.
            state.SkipWithError("the call failed or is not in the log");
            return;
        }
        sum += wall - took;
        serviceSum += took;
        worst = std::max(worst, wall - took);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["beside_service_ms_mean"] = sum / n;
    state.counters["beside_service_ms_worst"] = worst;
    state.counters["service_ms_mean"] = serviceSum / n;
}
BENCHMARK(BM_BexonCallBesideTheServiceTime)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_BexonTenThousandCabinets(benchmark::State& state)
{
    SRig rig;
    if (!rig.start()) {
        state.SkipWithError("the service did not start");
        return;
    }
    // 10,000 cabinets as JSON, some 1.9 MB (some 1.4 MB serialized).
    nlohmann::json cabinets = nlohmann::json::array();
    for (int i = 0; i < 10000; ++i) {
        char id[64];
        // The index fills the last 12 hex digits, which keeps the ids distinct: 9999 ends in
        // 00000000270F.
        std::snprintf(id, sizeof(id), "0123ABCD-0000-1111-2222%012X", i);
        // Cabinets alternate between two ports and stand in rows of 100: i = 101 gets port 1,
        // string index 62 and position (128, 640).
        cabinets.push_back({{"cabinet_id", id},
                            {"port_index", i % 2},
                            {"string_index", 12 + i / 2},
                            {"type_id", 1810694657},
                            {"position_x", (i % 100) * 128},
                            {"position_y", 512 + (i / 100) * 128},
                            {"width", 128},
                            {"height", 128}});
    }
    const std::string body = rig.dir + "/cabinets.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // bexon opens it as its standard input.
    std::ofstream(body) << nlohmann::json{{"cabinets_infos", cabinets}}.dump();
    double worst = 0;
    for (auto _ : state) {
        std::vector<std::string> args = {"call", "5,15,12", "-", "--quiet", "--timeout", "60"};
        const auto ports = rig.portArgs();
        args.insert(args.end(), ports.begin(), ports.end());
        // The clock starts after the JSON is built and written; the time covers bexon's start, its
        // reading of the file, the exchange and its exit.
        const auto start = Clock::now();
        const int status = waitExit(spawnBexon(args, body, ""));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (status != 0) {
            state.SkipWithError("the call failed");
            return;
        }
        worst = std::max(worst, seconds);
    }
    state.counters["worst_s"] = worst;
}
BENCHMARK(BM_BexonTenThousandCabinets)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_BexonListenFiftyASecond(benchmark::State& state)
{
    SRig rig;
    if (!rig.start()) {
        state.SkipWithError("the service did not start");
        return;
    }
    const int seconds = static_cast<int>(state.range(0));
    const int rate = 50;
    // With the argument 60 this makes 3000 events.
    const int total = seconds * rate;
    for (auto _ : state) {
        const std::string heard = rig.dir + "/heard.jsonl";
        // The listener has to end by itself, since waitExit below waits without a limit. It is
        // given the full count and, for the case that some are lost, a time 30 s longer than the
        // sending.
        std::vector<std::string> args = {"listen", "--count", std::to_string(total), "--for",
                                         std::to_string(seconds + 30), "--id", "0x010301", "0x010302"};
        const auto ports = rig.portArgs();
        args.insert(args.end(), ports.begin(), ports.end());
        const pid_t listener = spawnBexon(args, "", heard);
        // Once it is connected, it hears the events' notifications.
        const auto until = Clock::now() + std::chrono::seconds(30);
        // An event sent before the listener is connected would show up as lost, so the state is
        // polled first. After 30 s the sending starts in either case.
        while (http(rig.inspector, "GET", "/api/state").find("\"frames_sent\"") == std::string::npos &&
               Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The input in slot 1 lost and back in turn, 50 events a second.
        const auto start = Clock::now();
        int sent = 0;
        for (int i = 0; i < total; ++i) {
            // Each event has a fixed due time, 20 ms after the one before, so a slow exchange does
            // not push back the later ones. The long long factor is needed: 2999 times 1000000
            // does not fit in 32 bits.
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * i / rate));
            const std::string body = std::string("{\"slot\": 1, \"port\": 0, \"present\": ") +
                                     (i % 2 == 0 ? "false" : "true") + "}";
            // Only a post that really changed the signal counts as sent; a failed exchange gives
            // an empty body and is left out, so it cannot pass for a lost notification.
            if (http(rig.inspector, "POST", "/api/hardware/input-signal", rig.token, body).find("\"changed\":true") !=
                std::string::npos) {
                ++sent;
            }
        }
        const double sending = std::chrono::duration<double>(Clock::now() - start).count();
        const int status = waitExit(listener);
        // Read only after the listener has exited, when nothing more is written to the file.
        std::ifstream in(heard);
        int lines = 0;
        for (std::string line; std::getline(in, line);) {
            ++lines;
        }
        // Only the sending is timed; the wait for the listener's exit is left out.
        state.SetIterationTime(sending);
        state.counters["events"] = sent;
        state.counters["heard"] = lines;
        // Lines are counted without a look at their content: 3000 events and 2998 lines give 2,
        // and more lines than events give a negative number.
        state.counters["lost"] = sent - lines;
        state.counters["listen_status"] = status;
        state.counters["events_per_s"] = sent / sending;
    }
}
// One iteration, because the counters are assigned rather than summed and a second round would
// overwrite the first.
BENCHMARK(BM_BexonListenFiftyASecond)->Arg(60)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
