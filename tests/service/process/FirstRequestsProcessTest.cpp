#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include "core/TestRegex.h"
#include <string>
#include <vector>

#include "core/EventWait.h"
#include "miravo/RequestFrames.h"
#include "service/process/ServiceLink.h"
#include "service/process/ServiceRun.h"

namespace fs = std::filesystem;
using proctest::ServiceRun;

namespace {

constexpr uint16_t kUdpPort = 9183;
const std::string kDroppedBeforeReady = "request frames dropped before the device parameters were ready";
const std::string kNeverReady = "request frames dropped: the device parameters were never ready";
const std::string kMarkerLine = "CMiravoHelper/InitFinished ready marker";

bool sendDetections(int fd, uint16_t first, uint16_t count)
{
    std::vector<uint8_t> bytes;
    for (uint16_t serial = first; serial < first + count; ++serial) {
        requestframes::SPack detection;
        detection.main = 1;
        detection.sub = 1;
        detection.serial = serial;
        const std::vector<uint8_t> one = requestframes::bytes(detection);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return proctest::sendAll(fd, bytes.data(), bytes.size(), std::chrono::steady_clock::now() + eventwait::kTimeout);
}

// The serials of the detection answers read off fd up to and with the
// answer of last; false when that one does not come.
bool detectionAnswersUpTo(int fd, uint16_t last, std::vector<uint16_t>& serials)
{
    const auto deadline = std::chrono::steady_clock::now() + eventwait::kTimeout;
    std::vector<uint8_t> frame;
    while (proctest::nextFrame(fd, frame, deadline)) {
        // An answer (kind 1) of request (1,1,0); pushes and heartbeat answers pass.
        if (frame.size() < 14 || frame[0] != 0xF6 || frame[8] != 1 || frame[9] != 1 || frame[10] != 1) {
            continue;
        }
        const uint16_t serial = static_cast<uint16_t>(frame[12] | (frame[13] << 8));
        serials.push_back(serial);
        if (serial == last) {
            return true;
        }
    }
    return false;
}

// The count in the one line of the run that says how many request frames
// went unanswered; 0 when there is none, -1 when there are several.
long droppedCount(const std::string& out, const std::string& line)
{
    std::regex pattern("(\\d+) " + line);
    auto begin = std::sregex_iterator(out.begin(), out.end(), pattern);
    const auto found = std::distance(begin, std::sregex_iterator());
    if (found == 0) {
        return 0;
    }
    return found == 1 ? std::stol((*begin)[1].str()) : -1;
}

}  // namespace

// A client that asks as soon as the console shows the TCP port: what comes
// before the device parameters are ready goes unanswered, and one line
// counts it; once the ready marker is there, every request is answered.
TEST(FirstRequests, BeforeReadyCountedOnceAndAnsweredOnceTheMarkerIsThere)
{
    ServiceRun run;
    fs::create_directories(run.dir() / "test");
    fs::copy_file(BEXON_SHIPPED_FPGAINFO, run.dir() / "test/fpgainfo");
    run.start({std::to_string(kUdpPort)});
    ASSERT_TRUE(run.waitFor("tcp port = ")) << run.output();
    const int fd = proctest::connectTo(proctest::tcpPortOf(run), 5000);
    ASSERT_GE(fd, 0);
    constexpr uint16_t kEarly = 3;
    ASSERT_TRUE(sendDetections(fd, 1, kEarly));
    ASSERT_TRUE(eventwait::until([&] { return fs::exists(run.readyMarker(kUdpPort)); })) << run.output();
    // Answered in the order asked: once the last one is, any early one
    // that came after the parameters were ready has been too.
    ASSERT_TRUE(sendDetections(fd, kEarly + 1, 1));
    std::vector<uint16_t> serials;
    ASSERT_TRUE(detectionAnswersUpTo(fd, kEarly + 1, serials)) << run.output();
    ::close(fd);
    const long answeredEarly = static_cast<long>(serials.size()) - 1;
    // The board report comes a second after the start: some early request
    // came before it.
    ASSERT_LT(answeredEarly, kEarly) << run.output();
    // The console lines are written by the log's own thread.
    ASSERT_TRUE(run.waitFor(kDroppedBeforeReady)) << run.output();
    ASSERT_TRUE(run.waitFor(kMarkerLine)) << run.output();
    const std::string out = run.output();
    EXPECT_EQ(droppedCount(out, kDroppedBeforeReady), kEarly - answeredEarly) << out;
    EXPECT_EQ(out.find(kNeverReady), std::string::npos);
    // The line comes with the readiness it speaks of, before the marker.
    EXPECT_LT(out.find("SetDeviceParamReady ready"), out.find(kDroppedBeforeReady));
    EXPECT_LT(out.find(kDroppedBeforeReady), out.find(kMarkerLine));
    run.interrupt();
    EXPECT_EQ(run.waitExit(), 0);
    EXPECT_EQ(droppedCount(run.output(), kNeverReady), 0);
}

// Without a board report the parameters are never ready: every request is
// dropped, and the stop counts them, once.
TEST(FirstRequests, NeverReadyCountedAtTheStop)
{
    ServiceRun run;
    run.start({std::to_string(kUdpPort)});
    ASSERT_TRUE(run.waitFor("tcp port = ")) << run.output();
    const int fd = proctest::connectTo(proctest::tcpPortOf(run), 5000);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendDetections(fd, 1, 2));
    // Read in order on the loop: once the heartbeat is answered, both
    // requests have been handed in.
    ASSERT_TRUE(proctest::heartbeatOn(fd, std::chrono::steady_clock::now() + eventwait::kTimeout));
    ASSERT_TRUE(sendDetections(fd, 3, 1));
    ASSERT_TRUE(proctest::heartbeatOn(fd, std::chrono::steady_clock::now() + eventwait::kTimeout));
    ::close(fd);
    EXPECT_EQ(droppedCount(run.output(), kNeverReady), 0) << "counted before the stop";
    run.interrupt();
    ASSERT_EQ(run.waitExit(), 0) << run.output();
    const std::string out = run.output();
    EXPECT_EQ(droppedCount(out, kNeverReady), 3) << out;
    EXPECT_EQ(out.find(kDroppedBeforeReady), std::string::npos);
    EXPECT_FALSE(fs::exists(run.readyMarker(kUdpPort)));
}
