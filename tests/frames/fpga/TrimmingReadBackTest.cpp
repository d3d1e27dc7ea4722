// Trimming factors read back from the simulated cards: the read commands go
// out on the desktop FPGA link, the cards answer with read-back replies in
// reports 0xEE, and the collector hands them to the reader in order.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "frames/fpga/ReportRoute.h"
#include "frames/output/OutputRoad.h"
#include "frames/output/ReadTrimmingFactor.h"
#include "frames/output/Rtaframe59.h"
#include "frames/output/TunnelChassis.h"
#include "hardware/CFpgaLinkSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputPortSimulator.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Answers = std::vector<Bytes>;

// Runs trimming reads end to end: read() sends commands through the output road to the simulated
// cards, and CRtaframe59 collects the replies until the reader picks them up. The fixture joins
// road and simulation, puts two cards on one port and counts the read commands that pass. Reader,
// collector and card simulator are singletons, so waiting times, card table and buffer are set up
// and put back around the tests. The last test leaves out the road and feeds hand-made reports to
// the collector.
class TrimmingReadBack : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        outputroad::connectSimulation(road, route);
        road.links.onSend = [this](const std::shared_ptr<_stFrameWrapper>& w) {
            // The two marks are bytes 23 and 28 behind the 32-byte raw header, at 55 and 60, hence
            // the size check first. The counter is atomic because the road sends from its own
            // threads.
            if (w->bufferSize > 60 && w->data[32 + 23] == 0x58 && w->data[32 + 28] == 0x44) {
                ++reads;
            }
            // Counting must not swallow the wrapper: the cards answer what reaches the link, and
            // without it each read would time out.
            outputroad::sendToFpgaLink(*w);
        };
        // Two cards on the first present port, none elsewhere.
        port = CTunnelChassis::presentPort();
        std::map<uint8_t, CFpgaLinkSimulator::SPortCards> table;
        for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
            for (COutputPortSimulator* net : board->getNetportSimulators()) {
                // Each net port gets an entry with no cards, so that the chosen port below is the
                // one place with an answer.
                table[net->GetPortIdx()] = {};
            }
        }
        table[static_cast<uint8_t>(port)].cards = 2;
        CFpgaLinkSimulator::getInstance()->setCardTable(table);
        // Replies left in the singleton collector would otherwise be counted as answers to this
        // test's first read.
        CRtaframe59::getInstance()->ClearRcvBuffer();
    }
    void TearDown() override
    {
        wide(false);
        CFpgaLinkSimulator::getInstance()->setCardTable({});
        frameroute::install(&road.route);
    }
    // Windows wide enough for a loaded machine, or the cards' own.
    static void wide(bool on)
    {
        // With the wide windows the reader's wait of 10000 ms is twice the collector's 5000 ms, so
        // the collector gives up first.
        CRtaframe59::getInstance()->setReplyWindow(on ? 5000 : CRtaframe59::kReplyWindowMs);
        CReadTrimmingFactorStdAysnc::getInstance()->setWakeWait(
            on ? std::chrono::milliseconds(10000) : CReadTrimmingFactorStdAysnc::kWakeWait);
    }
    static Answers read(uint16_t port, uint16_t card, uint16_t width, uint16_t height)
    {
        return CReadTrimmingFactorStdAysnc::getInstance()->read(port, card, 0, 0, width, height);
    }

    CTunnelChassis chassis;
    // Before the road: its output threads use them until it is gone.
    outputroad::CReportRoute route;
    outputroad::COutputRoad road;
    uint16_t port = 0;
    std::atomic<int> reads{0};
};

_stFrameWrapper* readBackReport(uint16_t slot, uint8_t boardType, uint16_t port, const Bytes& payload,
                                std::shared_ptr<_stFrameWrapper>& holder)
{
    // A report starts with 40 bytes of its own: slot low byte first in 1-2, board type in 6, port
    // in 21. The payload follows from byte 40.
    Bytes r(40, 0);
    r[1] = static_cast<uint8_t>(slot);
    r[2] = static_cast<uint8_t>(slot >> 8);
    r[6] = boardType;
    r[21] = static_cast<uint8_t>(port);
    r.insert(r.end(), payload.begin(), payload.end());
    holder = std::make_shared<_stFrameWrapper>();
    holder->setData(r.data(), static_cast<int64_t>(r.size()));
    // The pointer stays valid as long as the holder keeps the wrapper; the next call with the same
    // holder replaces it.
    return holder.get();
}

} // namespace

TEST_F(TrimmingReadBack, EveryPieceIsAnsweredByTheCard)
{
    wide(true);
    // 64 by 64 is read in four pieces of 1024 bytes, while the 32 by 32 read further down takes
    // one. Each piece costs one command, hence four counted reads.
    const Answers answers = read(port, 1, 64, 64);
    ASSERT_EQ(answers.size(), 4u);
    for (const Bytes& a : answers) {
        EXPECT_EQ(a.size(), 1024u);
    }
    EXPECT_EQ(reads.load(), 4);
    EXPECT_TRUE(CRtaframe59::getInstance()->GetRcvBuffer().empty()) << "the collector is emptied";
}

TEST_F(TrimmingReadBack, AnUnansweredPieceEmptiesTheResult)
{
    LogCapture log;
    // The port has two cards, 0 and 1, so card 7 stays silent. The short default windows are kept
    // here because the test has to wait for the timeout. The 0/1 in the log means no answer out of
    // one expected.
    const Answers answers = read(port, 7, 16, 16);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(log.count("CRtaframe59 detecting time out"), 1u);
    EXPECT_EQ(log.count("CReadTrimmingFactorStdAysnc return size not as expected: 0/1"), 1u);
    const auto lines = log.lines();
    const auto at = [&](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    // Compares positions in the log: the collector has to report its timeout before the reader
    // judges the number of answers.
    EXPECT_LT(at("detecting time out"), at("return size not as expected"));
}

TEST_F(TrimmingReadBack, ASecondCallerWaitsForTheFirst)
{
    wide(true);
    std::promise<void> firstSent;
    std::atomic<bool> signalled{false};
    road.links.onSend = [&](const std::shared_ptr<_stFrameWrapper>& w) {
        // The hook runs for each wrapper, but a promise can be set just once and throws the second
        // time; exchange() lets the first one through.
        if (!signalled.exchange(true)) {
            firstSent.set_value();
        }
        outputroad::sendToFpgaLink(*w);
    };
    auto first = std::async(std::launch::async, [&] { return read(port, 0, 64, 64); });
    // Waits until the first reader has sent something, so the second call surely starts while the
    // first is under way.
    firstSent.get_future().wait();
    const Answers second = read(port, 1, 32, 32);
    const Answers one = first.get();
    EXPECT_EQ(one.size(), 4u);
    // The two reads differ in their number of pieces, four against one, so answers that reached
    // the wrong caller would show.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].size(), 1024u);
}

TEST(RtaFrame59, PayloadsAreKeptInArrivalOrderFromKnownBoardsOnly)
{
    CTunnelChassis chassis;
    auto board = CDeviceSimulator::getInstance()->getOutputBoardSimulators(1).front();
    const uint16_t slot = board->GetSlot();
    const uint8_t type = board->GetBoardType();
    CRtaframe59* collector = CRtaframe59::getInstance();
    collector->ClearRcvBuffer();
    std::shared_ptr<_stFrameWrapper> holder;
    // The payloads differ in length and content, and b is fed before a, so a sorted buffer or one
    // with a wrong payload would not match.
    const Bytes b = {2, 2}, a = {1, 1, 1}, late = {9};
    for (const auto& [s, t, p, payload] : std::vector<std::tuple<uint16_t, uint8_t, uint16_t, Bytes>>{
             {slot, type, 0, b},
             {slot, type, 200, late},      // beyond the board's net ports
             {3, type, 0, late},           // no such board
             {slot, type, 1, a}}) {
        readBackReport(s, t, p, payload, holder);
        collector->setFrameWrapper(holder);
        collector->process();
    }
    // Ports 0 and 1 of the known board are kept; the reports with port 200 and with slot 3 leave
    // no trace, not even an empty entry.
    EXPECT_EQ(collector->GetRcvBuffer(), (Answers{b, a}));
    collector->ClearRcvBuffer();
}
