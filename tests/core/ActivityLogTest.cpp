#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "core/ActivityLog.h"

namespace activity_log_test {
namespace {

CActivityLog::SEntry eventEntry(const std::string& name)
{
    CActivityLog::SEntry entry;
    entry.kind = CActivityLog::EKind::HardwareEvent;
    entry.event = name;
    return entry;
}

std::vector<uint64_t> seqs(const CActivityLog::SPage& page)
{
    std::vector<uint64_t> out;
    for (const auto& entry : page.entries) {
        out.push_back(entry.seq);
    }
    return out;
}

// The change hook runs once per append, after the entry is kept and
// outside the store's lock (it may read the log), and no more once removed.
TEST(ActivityLog, TheChangeHookSeesEachAppendedEntryUntilRemoved)
{
    CActivityLog& log = CActivityLog::instance();
    std::vector<std::string> seen;
    log.setChangeHook([&] {
        const CActivityLog::SPage page = log.since(log.lastSeq() - 1);
        seen.push_back(page.entries.empty() ? std::string("(none)") : page.entries.back().event);
    });
    log.append(eventEntry("first"));
    log.append(eventEntry("second"));
    log.setChangeHook({});
    log.append(eventEntry("third"));
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

// The newest kKept stay, oldest first; what fell off is counted; since
// gives what came after it.
TEST(ActivityLog, KeepsTheNewestAndCountsWhatFellOff)
{
    CActivityLog& log = CActivityLog::instance();
    log.clear();
    const uint64_t start = log.lastSeq();
    const size_t extra = 5;
    for (size_t i = 0; i < CActivityLog::kKept + extra; ++i) {
        EXPECT_EQ(log.append(eventEntry(std::to_string(i))), start + i + 1);
    }
    const CActivityLog::SPage all = log.since(0);
    ASSERT_EQ(all.entries.size(), CActivityLog::kKept);
    EXPECT_EQ(all.dropped, extra);
    EXPECT_EQ(all.firstSeq, start + extra + 1);
    EXPECT_EQ(all.lastSeq, start + CActivityLog::kKept + extra);
    EXPECT_EQ(all.entries.front().event, std::to_string(extra));
    EXPECT_EQ(all.entries.back().event, std::to_string(CActivityLog::kKept + extra - 1));
    EXPECT_TRUE(std::is_sorted(all.entries.begin(), all.entries.end(),
                               [](const auto& a, const auto& b) { return a.seq < b.seq; }));
    EXPECT_LE(all.entries.front().t_s, all.entries.back().t_s);

    struct SCase {
        uint64_t since;
        size_t count;
    };
    const SCase cases[] = {
        {all.lastSeq, 0},      // nothing newer
        {all.lastSeq - 3, 3},  // the last three
        {all.firstSeq, CActivityLog::kKept - 1},
        {start, CActivityLog::kKept},  // older than the oldest kept: all kept
    };
    for (const SCase& c : cases) {
        const CActivityLog::SPage page = log.since(c.since);
        EXPECT_EQ(page.entries.size(), c.count) << "since " << c.since;
        EXPECT_EQ(page.lastSeq, all.lastSeq);
        if (!page.entries.empty()) {
            EXPECT_EQ(page.entries.back().seq, all.lastSeq);
            EXPECT_GT(page.entries.front().seq, c.since);
        }
    }
}

// A clear empties the entries and the count of dropped ones; seq goes on.
TEST(ActivityLog, ClearKeepsTheSeqGrowing)
{
    CActivityLog& log = CActivityLog::instance();
    for (size_t i = 0; i < CActivityLog::kKept + 2; ++i) {
        log.append(eventEntry("before"));
    }
    const uint64_t last = log.lastSeq();
    log.clear();
    const CActivityLog::SPage empty = log.since(0);
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_EQ(empty.firstSeq, 0u);
    EXPECT_EQ(empty.dropped, 0u);
    EXPECT_EQ(empty.lastSeq, last);
    EXPECT_EQ(log.append(eventEntry("after")), last + 1);
    const CActivityLog::SPage page = log.since(last);
    ASSERT_EQ(page.entries.size(), 1u);
    EXPECT_EQ(page.entries[0].event, "after");
    EXPECT_EQ(page.firstSeq, last + 1);
}

// Appends from several threads get distinct, gapless seqs.
TEST(ActivityLog, ConcurrentAppendsTakeEachSeqOnce)
{
    CActivityLog& log = CActivityLog::instance();
    log.clear();
    const uint64_t start = log.lastSeq();
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kEach; ++i) {
                log.append(eventEntry(std::to_string(t)));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const std::vector<uint64_t> got = seqs(log.since(start));
    ASSERT_EQ(got.size(), static_cast<size_t>(kThreads * kEach));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], start + i + 1);
    }
}

}  // namespace
}  // namespace activity_log_test
