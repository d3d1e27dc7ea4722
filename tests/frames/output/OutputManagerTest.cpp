/*
 * Checks the way of a frame from submission to the links: the manager filters it, stamps its
 * wrappers and picks an output thread by channel, and that thread orders and paces the sends.
 * Tests of the manager submit through the road's manager and wait on the recorded links, because
 * sending happens on other threads. Tests of a single thread use one of their own, started with
 * initThread when it must send and left unstarted when the test reads its queue or calls send
 * itself. The sequence counter is shared by the whole program, so the tests compare with the next
 * number instead of fixed values.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <spdlog/spdlog.h>

#include "core/LogCapture.h"
#include "core/Usart.h"
#include "frames/output/OutputRoad.h"
#include "upgrade/UpgradeRequests.h"

namespace output_manager_test {

using outputroad::COutputRoad;
using outputroad::wrapperOf;

namespace {

// Read before any frame of this program is stamped.
const uint64_t kSequenceAtStart = COutputManager::nextSequence();

// Debug lines of the scheduler, for the life of the object.
struct SDebugLevel {
    // The old level is read in the initialiser, before the body changes it, so the destructor can
    // put it back.
    SDebugLevel() : previous(spdlog::default_logger()->level()) { spdlog::set_level(spdlog::level::debug); }
    ~SDebugLevel() { spdlog::set_level(previous); }
    spdlog::level::level_enum previous;
};

// Stands in for the upgrade manager's front-panel query.
class CFakeUpgrades : public IUpgradeRequests {
public:
    void setUpgradeType(int) override {}
    void upgrade(const std::string&, const std::vector<SRkUpgradeProcessor>&,
                 std::shared_ptr<_stFrameWrapper>) override
    {
    }
    bool isFontPanelUpgrading() const override { return frontPanel.load(); }
    // Atomic, so the test can flip it while another thread asks. It starts as true: an upgrade is
    // under way from the moment the object is published.
    std::atomic<bool> frontPanel{true};
};

// Makes the fake reachable through currentinstance for one scope. It keeps a plain pointer and
// does not own the fake, which must outlive it.
struct SPublishedUpgrades {
    explicit SPublishedUpgrades(CFakeUpgrades* upgrades) : m_upgrades(upgrades)
    {
        currentinstance::publish<IUpgradeRequests>(upgrades);
    }
    ~SPublishedUpgrades() { currentinstance::withdraw<IUpgradeRequests>(m_upgrades); }
    CFakeUpgrades* m_upgrades;
};

OutputFramePtr rawOf(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    return std::make_shared<COutputRawFrame>(wrapper);
}

} // namespace

TEST(OutputManager, StampingCompletesTheTransportFields)
{
    COutputRoad road;
    struct SCase {
        const char* what;
        int32_t channel;
        size_t bytes;
        uint16_t slot;
        uint32_t interval;
        int64_t fd;
        uint32_t wantInterval;
        int64_t wantFd;
    };
    // An interval of 3 is filled in when an ATF_LAN frame has 48 bytes, goes to a single slot and
    // brings no interval: 47 bytes or slot 0xF1 leave 0, and an own interval of 5 stays 5. On the
    // front-panel channel a descriptor of 0 is replaced by the one CUsart holds, while 17 is kept.
    const SCase cases[] = {
        {"48 bytes to slot 2", FrameChannelType_ATF_LAN, 48, 2, 0, 0, 3, 0},
        {"47 bytes", FrameChannelType_ATF_LAN, 47, 2, 0, 0, 0, 0},
        {"all boards", FrameChannelType_ATF_LAN, 48, 0xF1, 0, 0, 0, 0},
        {"own interval", FrameChannelType_ATF_LAN, 48, 2, 5, 0, 5, 0},
        {"host frame", FrameChannelType_HTA_LAN, 48, 2, 0, 0, 0, 0},
        {"SPI frame", FrameChannelType_ATF_SPI, 48, 2, 0, 0, 0, 0},
        {"front panel with its line", FrameChannelType_ATFA_RS232, 48, 0, 0, 17, 0, 17},
        {"front panel without", FrameChannelType_ATFA_RS232, 48, 0, 0, 0, 0,
         CUsart::getInstance()->GetFrontPanelUsartFd()},
        {"front panel input channel", FrameChannelType_FATA_RS232, 48, 0, 0, 23, 0, 23},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto wrapper = wrapperOf(c.channel, c.bytes, c.slot, 0x20, c.interval);
        wrapper->fd = c.fd;
        // Reads the coming number without using it up; otherwise the stamp compared below would be
        // one higher.
        const uint64_t next = COutputManager::nextSequence();
        road.manager->setOutputBaseFrame(rawOf(wrapper));
        EXPECT_EQ(wrapper->interval, c.wantInterval);
        EXPECT_EQ(wrapper->fd, c.wantFd);
        EXPECT_EQ(wrapper->tm, next);
    }
    // Every case must also reach the links, whatever was filled in.
    ASSERT_TRUE(road.links.waitFor(std::size(cases)));
}

TEST(OutputManager, SequenceStartsAtZeroAndFollowsSubmission)
{
    // Compared through a constant read during static initialisation, because earlier tests in the
    // same program may already have moved the counter on.
    EXPECT_EQ(kSequenceAtStart, 0u);
    COutputRoad road;
    std::vector<std::shared_ptr<_stFrameWrapper>> wrappers;
    for (int i = 0; i < 3; ++i) {
        wrappers.push_back(wrapperOf(FrameChannelType_HTA_LAN, 8));
    }
    const uint64_t first = COutputManager::nextSequence();
    road.manager->setOutputBaseFrame(std::make_shared<COutputSerialFrame>(wrappers));
    // A batch is numbered wrapper by wrapper in list order, so a first number of 20 would give 20,
    // 21 and 22.
    EXPECT_EQ(wrappers[0]->tm, first);
    EXPECT_EQ(wrappers[1]->tm, first + 1);
    EXPECT_EQ(wrappers[2]->tm, first + 2);
    EXPECT_GT(wrappers[0]->time + 1, 0u);
    ASSERT_TRUE(road.links.waitFor(3));
    const auto sent = road.links.sent();
    for (size_t i = 0; i < 3; ++i) {
        // Compares pointers: the very wrapper submitted has to reach the links, not a copy.
        EXPECT_EQ(sent[i].wrapper, wrappers[i]);
    }
}

TEST(OutputManager, ChannelMapAndChannelsWithoutThread)
{
    COutputRoad road;
    struct SCase {
        int channel;
        const char* thread;
    };
    const SCase mapped[] = {{0, "CBaseOutputThread"},  {1, "CBaseOutputThread"},  {4, "CBaseOutputThread"},
                            {8, "CBaseOutputThread"},  {9, "CBaseOutputThread"},  {10, "CBaseOutputThread"},
                            {11, "CBaseOutputThread"}, {6, "CFpgaSpiOutputThread"}, {7, "CFpgaLanOutputThread"}};
    for (const SCase& c : mapped) {
        CBaseOutputThread* thread = road.manager->getOutputThread(c.channel);
        ASSERT_NE(thread, nullptr) << c.channel;
        // Both FPGA threads derive from CBaseOutputThread, so the base name is what remains when
        // neither cast succeeds.
        const bool spi = dynamic_cast<CFpgaSpiOutputThread*>(thread) != nullptr;
        const bool lan = dynamic_cast<CFpgaLanOutputThread*>(thread) != nullptr;
        const std::string name = spi ? "CFpgaSpiOutputThread" : lan ? "CFpgaLanOutputThread" : "CBaseOutputThread";
        EXPECT_EQ(name, c.thread) << c.channel;
    }
    // These channels have no thread: the frame is logged and goes nowhere, and the manager must go
    // on working for the frame sent afterwards.
    for (int channel : {5, 2, 3, -1, 12}) {
        SCOPED_TRACE(channel);
        LogCapture log;
        road.manager->setOutputBaseFrame(rawOf(wrapperOf(channel, 8)));
        EXPECT_GE(log.count("OutputThread not exist: " + std::to_string(channel)), 1u);
    }
    // Anchored on a frame sent after them: none of those went out.
    auto anchor = wrapperOf(FrameChannelType_HTA_LAN, 8);
    road.manager->setOutputBaseFrame(rawOf(anchor));
    ASSERT_TRUE(road.links.waitFor(1));
    const auto sent = road.links.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wrapper, anchor);
}

// Other front-panel frames are dropped while the panel is upgraded.
TEST(OutputManager, FrontPanelUpgradeLetsOnlyItsOwnFrontPanelFramesPass)
{
    COutputRoad road;
    CFakeUpgrades upgrades;
    // Declared after upgrades and so destroyed before it, which withdraws the pointer while the
    // fake still exists.
    SPublishedUpgrades published(&upgrades);
    SDebugLevel debug;
    LogCapture log;

    auto detect = wrapperOf(FrameChannelType_ATFA_RS232, 8);
    detect->controlType = FrameControlType_DETECTRCV_AUTOMATIC;
    // The refusal comes back to the caller as false; nothing is kept for a later try.
    EXPECT_FALSE(road.manager->setOutputBaseFrame(rawOf(detect)));
    EXPECT_EQ(log.count("COutputManager/setOutputBaseFrame isOutputFrameThrough false"), 1u);

    auto own = wrapperOf(FrameChannelType_ATFA_RS232, 8);
    own->controlType = FrameControlType_UPGRADE_ATFA_RS232;
    // An answer to the host is on another channel, so the panel's upgrade must not hold it up.
    auto answer = wrapperOf(FrameChannelType_HTA_LAN, 8);
    answer->priority = 4;
    EXPECT_TRUE(road.manager->setOutputBaseFrame(rawOf(own)));
    EXPECT_TRUE(road.manager->setOutputBaseFrame(rawOf(answer)));
    ASSERT_TRUE(road.links.waitFor(2));
    EXPECT_EQ(log.count("isOutputFrameThrough false"), 1u);

    // After the upgrade the dropped frame does not come back; the next goes.
    upgrades.frontPanel = false;
    auto later = wrapperOf(FrameChannelType_ATFA_RS232, 8);
    later->controlType = FrameControlType_DETECTRCV_AUTOMATIC;
    road.manager->setOutputBaseFrame(rawOf(later));
    // The first two frames have already arrived, so a third arrival can only be the later frame,
    // or the dropped one if it had been kept.
    ASSERT_TRUE(road.links.waitFor(3));
    std::vector<std::shared_ptr<_stFrameWrapper>> sent;
    for (const auto& s : road.links.sent()) {
        sent.push_back(s.wrapper);
    }
    ASSERT_EQ(sent.size(), 3u);
    // Looked up by count because the order of these two is not fixed: the answer has a higher
    // priority and may overtake.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), own), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), answer), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), detect), 0) << "dropped while the panel is upgraded";
    EXPECT_EQ(sent[2], later);
}

TEST(OutputThread, DrainPutsAnswersFirstBothInArrivalOrder)
{
    CBaseOutputThread thread; // not started: the test drains it
    // Priority 4 marks an answer. Frames 1 and 3 therefore come out ahead of 0 and 2, and neither
    // group is reordered within itself.
    const int priorities[] = {1, 4, 1, 4};
    std::vector<OutputFramePtr> frames;
    for (int priority : priorities) {
        auto wrapper = wrapperOf(FrameChannelType_HTA_LAN, 8);
        wrapper->priority = priority;
        frames.push_back(rawOf(wrapper));
        thread.setOutputFrame(frames.back());
    }
    const OutputFrameList drained = thread.getFrames();
    EXPECT_EQ(std::vector<OutputFramePtr>(drained.begin(), drained.end()),
              (std::vector<OutputFramePtr>{frames[1], frames[3], frames[0], frames[2]}));
    // The drain took everything, and asking an empty queue of an unstarted thread gives null.
    EXPECT_EQ(thread.getOutputFrame(), nullptr);
}

TEST(OutputThread, SerialFramePacesByTheFrameSentLast)
{
    COutputRoad road;
    struct SCase {
        uint32_t firstInterval;
        uint64_t minGapMicros;
    };
    for (const SCase& c : {SCase{5, 5000}, SCase{10, 10000}, SCase{0, 0}}) {
        SCOPED_TRACE(c.firstInterval);
        // The road serves all three cases, so the records of the previous one must go before the
        // next wait counts.
        road.links.clear();
        auto first = wrapperOf(FrameChannelType_HTA_LAN, 8);
        // The interval belongs to the frame that was sent and delays the one after it: 5 ms on the
        // first means at least 5000 microseconds until the second.
        first->interval = c.firstInterval;
        auto second = wrapperOf(FrameChannelType_HTA_LAN, 8);
        auto serial = std::make_shared<COutputSerialFrame>(OutputWrapperList{first, second});
        road.manager->setOutputBaseFrame(serial);
        ASSERT_TRUE(road.links.waitFor(2));
        const auto sent = road.links.sent();
        EXPECT_EQ(sent[0].wrapper, first);
        EXPECT_EQ(sent[1].wrapper, second);
        // Only a lower bound is checked, since a busy machine can stretch the gap at will.
        EXPECT_GE(sent[1].at - sent[0].at, c.minGapMicros);
        EXPECT_EQ(serial->toString(), "COutputSerialFrame: 0");
    }
}

TEST(OutputThread, SerialDebugTextAndReleaseAmidPacing)
{
    COutputRoad road(false);
    CBaseOutputThread thread;
    thread.initThread();
    std::vector<std::shared_ptr<_stFrameWrapper>> wrappers;
    for (uint64_t tm : {7, 8, 9}) {
        wrappers.push_back(wrapperOf(FrameChannelType_HTA_LAN, 8));
        // Stamped by hand, since these wrappers go straight to the thread and pass no manager.
        wrappers.back()->tm = tm;
    }
    // The first owes a pause far longer than the test: the rest wait.
    wrappers[0]->interval = 600000;
    auto serial = std::make_shared<COutputSerialFrame>(wrappers);
    // Read before the frame is handed over, because sending takes wrappers out of it.
    EXPECT_EQ(serial->getDebugString(), "serial:  tm - 7 tm - 8 tm - 9");
    thread.setOutputFrame(serial);
    // Makes sure the pass has begun, so the release meets a thread that is waiting out the pause
    // of 600000 ms.
    ASSERT_TRUE(road.links.waitFor(1));
    thread.releaseThread();
    // A second release must return at once and leave the state at 0.
    thread.releaseThread();
    EXPECT_EQ(thread.getOutputState(), 0);
    const auto sent = road.links.sent();
    // The two wrappers behind the pause are dropped at the release, not sent in a hurry.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wrapper, wrappers[0]);

    // An idle thread waiting on its empty queue is released as well.
    CBaseOutputThread idle;
    idle.initThread();
    EXPECT_EQ(idle.getOutputState(), 1);
    idle.releaseThread();
    EXPECT_EQ(idle.getOutputState(), 0);
}

TEST(OutputThread, EmptyWrapperIsNotSent)
{
    COutputRoad road(false);
    CBaseOutputThread thread;
    LogCapture log;
    // Called directly on an unstarted thread: a null wrapper must end in one log line before
    // anything reaches the links.
    thread.send(nullptr);
    EXPECT_EQ(log.count("CBaseOutputThread/send sfw not valid"), 1u);
    EXPECT_EQ(road.links.count(), 0u);
}

}  // namespace output_manager_test
