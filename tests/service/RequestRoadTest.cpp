#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/EventWait.h"
#include "core/FakeClock.h"
#include "core/LogCapture.h"
#include "core/TaskWait.h"
#include "core/TestHome.h"
#include "service/libevent.h"
#include "miravo/CDealHtaFrame0002Thread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/RequestFrames.h"
#include "storage/StorageTestSupport.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace {

const auto& g_requestRoadHome = TestHome::path();

using requestframes::SPack;

std::vector<uint8_t> bytesOf(const FrameWrapperPtr& frame)
{
    return std::vector<uint8_t>(frame->data, frame->data + frame->bufferSize);
}

uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// Checks the shape every answer frame shares and returns its payload.
std::vector<uint8_t> roadPayloadOf(const FrameWrapperPtr& frame)
{
    std::vector<uint8_t> b = bytesOf(frame);
    EXPECT_GE(b.size(), 19u);
    EXPECT_EQ(b[0], 0xF6);
    EXPECT_EQ(u16(b, 3), b.size());
    EXPECT_EQ(b[8], 1);
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < b.size(); ++i) {
        sum = static_cast<uint8_t>(sum + b[i]);
    }
    EXPECT_EQ(b.back(), sum);
    return std::vector<uint8_t>(b.begin() + 18, b.end() - 1);
}

ResponseFrame::CSyncResponse syncOf(const FrameWrapperPtr& frame)
{
    std::vector<uint8_t> payload = roadPayloadOf(frame);
    ResponseFrame::CSyncResponse message;
    EXPECT_TRUE(message.ParseFromArray(payload.data(), static_cast<int>(payload.size())));
    return message;
}

CMiravoBase* base()
{
    (void)g_requestRoadHome;
    return CMiravoBase::getInstance();
}

// The dispatcher's answers to a request carried in one pack.
std::vector<FrameWrapperPtr> dispatch(uint8_t main, uint8_t sub, uint8_t grand, uint16_t serial,
                                      std::vector<uint8_t> payload = {})
{
    SPack pack{main, sub, grand, serial};
    pack.slice = std::move(payload);
    std::vector<uint8_t> frame = requestframes::bytes(pack);
    SPackData data;
    std::vector<char> copy(frame.begin() + 16, frame.end() - 1);
    data.pPackData = copy.data();
    data.length = static_cast<int>(copy.size());
    return base()->bufferReceived({&data}, nullptr);
}

std::vector<FrameWrapperPtr> fast(uint8_t main, uint8_t sub, uint8_t grand)
{
    SPack pack{main, sub, grand, 1};
    pack.slice = {0x08, 0x01};
    std::vector<uint8_t> frame = requestframes::bytes(pack);
    std::vector<char> copy(frame.begin() + 16, frame.end() - 1);
    SPackData data{copy.data(), static_cast<int>(copy.size())};
    return base()->preBufferReceived(&data, nullptr);
}

}  // namespace

TEST(AnswerFrames, SyncAnswerMatchesTheWorkedExample)
{
    SReturn ret;
    ret.op_result = 1;
    const int length = base()->SyncAnswer(4, 3, 0, 0x0102, ret);
    const std::vector<uint8_t> expected = {0xF6, 0x00, 0x00, 0x19, 0x00, 0x00, 0x00, 0x00, 0x01, 0x04, 0x03, 0x00, 0x02,
                                           0x01, 0x01, 0x00, 0x00, 0x00, 0x08, 0x04, 0x10, 0x03, 0x20, 0x01, 0x5B};
    ASSERT_EQ(length, 25);
    EXPECT_EQ(std::vector<uint8_t>(CMiravoBase::sendBuffer(), CMiravoBase::sendBuffer() + length), expected);
}

TEST(AnswerFrames, DataAnswersAreCutIntoChunks)
{
    struct Case {
        int length;
        std::vector<size_t> sizes;
    };
    const Case cases[] = {{20, {39}}, {32768, {32768 + 19, 19}}, {32769, {32768 + 19, 20}}};
    const char header[16] = {5, 1, 2, 0x34, 0x12};
    for (const Case& c : cases) {
        std::vector<char> payload(static_cast<size_t>(c.length));
        for (size_t i = 0; i < payload.size(); ++i) {
            payload[i] = static_cast<char>(i * 7 + 3);
        }
        std::vector<FrameWrapperPtr> frames;
        base()->GetSendDataToHost(payload.data(), c.length, header, frames);
        ASSERT_EQ(frames.size(), c.sizes.size()) << c.length;
        std::vector<uint8_t> joined;
        for (size_t i = 0; i < frames.size(); ++i) {
            std::vector<uint8_t> b = bytesOf(frames[i]);
            EXPECT_EQ(b.size(), c.sizes[i]);
            EXPECT_EQ(std::vector<uint8_t>(b.begin() + 9, b.begin() + 14), (std::vector<uint8_t>{5, 1, 2, 0x34, 0x12}));
            EXPECT_EQ(u16(b, 14), frames.size());
            EXPECT_EQ(u16(b, 16), i);
            std::vector<uint8_t> part = roadPayloadOf(frames[i]);
            joined.insert(joined.end(), part.begin(), part.end());
        }
        EXPECT_EQ(joined, std::vector<uint8_t>(payload.begin(), payload.end()));
    }
    std::vector<FrameWrapperPtr> none;
    base()->GetSendDataToHost(nullptr, 0, header, none);
    EXPECT_TRUE(none.empty());
}

TEST(AnswerFrames, SimpleSyncAnswers)
{
    EXPECT_EQ(base()->DoSimpleSyncAnswer(0, 0, 0, 9, 0), nullptr);
    // Negative results travel as ten-byte varints.
    struct Case {
        int result;
        std::vector<uint8_t> tail;
    };
    const Case cases[] = {{-1, {0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
                          {-2, {0x20, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}}};
    for (const Case& c : cases) {
        FrameWrapperPtr frame = base()->DoSimpleSyncAnswer(2, 200, 3, 0x0304, c.result);
        ASSERT_NE(frame, nullptr);
        std::vector<uint8_t> b = bytesOf(frame);
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 9, b.begin() + 18),
                  (std::vector<uint8_t>{2, 200, 3, 0x04, 0x03, 1, 0, 0, 0}));
        std::vector<uint8_t> payload = roadPayloadOf(frame);
        // The frame thread's ids are unsigned: 200 stays 200.
        std::vector<uint8_t> head = {0x08, 0x02, 0x10, 0xC8, 0x01, 0x18, 0x03};
        head.insert(head.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(payload, head);
    }
}

TEST(Dispatcher, AnswersByOperationId)
{
    enum Expect { None, Sync0, Sync1, Empty, Data };
    struct Case {
        uint8_t main, sub, grand;
        std::vector<uint8_t> payload;
        Expect expect;
    };
    const Case cases[] = {
        {0, 1, 0, {0x08, 0x01}, None},   {8, 1, 0, {0x08, 0x01}, None},    {0x80, 1, 0, {0x08, 0x01}, None},
        {0xF0, 1, 1, {}, None},          {1, 0, 0, {}, Empty},             {1, 10, 0, {0x08, 0x01}, Empty},
        {1, 1, 0, {}, Data},             {1, 6, 0, {}, Empty},             {2, 9, 3, {}, Sync1},
        {2, 9, 3, {0x08, 0x01}, Sync1},  {2, 1, 0, {0x0A, 0x01, 0x41}, Sync1},
        {2, 12, 0, {}, Sync0},           {2, 9, 2, {}, None},              {2, 9, 9, {}, Sync0},
        {3, 11, 0, {}, Sync0},           {3, 6, 0, {}, Empty},             {4, 6, 0, {}, Sync0},
        {4, 4, 7, {}, Sync0},            {5, 6, 3, {0x08, 0x01}, Sync0},   {5, 1, 8, {0x08, 0x01}, None},
        {5, 1, 7, {0x08, 0x01}, Sync1},  {5, 1, 11, {0x08, 0x01}, Sync0},  {5, 16, 1, {}, None},
        {5, 20, 3, {}, None},
        {5, 21, 1, {}, Sync0},           {6, 1, 3, {}, Sync1},             {7, 4, 2, {}, None},
        {7, 5, 1, {}, None},             {7, 4, 1, {}, Empty},             {7, 9, 0, {}, Sync0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.main) << "," << int(c.sub) << "," << int(c.grand));
        std::vector<FrameWrapperPtr> answers = dispatch(c.main, c.sub, c.grand, 0x0A0B, c.payload);
        if (c.expect == None) {
            EXPECT_TRUE(answers.empty());
            continue;
        }
        ASSERT_EQ(answers.size(), 1u);
        std::vector<uint8_t> b = bytesOf(answers[0]);
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 9, b.begin() + 14),
                  (std::vector<uint8_t>{c.main, c.sub, c.grand, 0x0B, 0x0A}));
        if (c.expect == Data) {
            EXPECT_GT(roadPayloadOf(answers[0]).size(), 2u);
            EXPECT_NE(roadPayloadOf(answers[0]), std::vector<uint8_t>(20, 0));
            continue;
        }
        if (c.expect == Empty) {
            EXPECT_EQ(b.size(), 39u);
            EXPECT_EQ(roadPayloadOf(answers[0]), std::vector<uint8_t>(20, 0));
            continue;
        }
        ResponseFrame::CSyncResponse sync = syncOf(answers[0]);
        EXPECT_EQ(sync.op_result(), c.expect == Sync1 ? 1 : 0);
        EXPECT_EQ(sync.original_op_mainframe(), c.main);
        EXPECT_EQ(sync.original_op_subframe(), c.sub);
        EXPECT_EQ(sync.original_op_grandframe(), c.grand);
    }
}

TEST(Dispatcher, UnknownOperationCarriesOnlyItsIds)
{
    std::vector<FrameWrapperPtr> answers = dispatch(3, 11, 0, 7);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(roadPayloadOf(answers[0]), (std::vector<uint8_t>{0x08, 0x03, 0x10, 0x0B}));
    EXPECT_EQ(u16(bytesOf(answers[0]), 12), 7);
}

TEST(Dispatcher, IdsAreSignedBytes)
{
    std::vector<FrameWrapperPtr> answers = dispatch(2, 200, 0, 1);
    ASSERT_EQ(answers.size(), 1u);
    ResponseFrame::CSyncResponse sync = syncOf(answers[0]);
    EXPECT_EQ(sync.original_op_subframe(), -56);
    EXPECT_EQ(bytesOf(answers[0])[10], 200);
}

TEST(Dispatcher, PacksAreJoinedInListOrder)
{
    LogCapture log;
    spdlog::set_level(spdlog::level::debug);
    std::vector<std::vector<char>> packs(2);
    const size_t sizes[] = {100, 50};
    std::vector<SPackData> data(2);
    for (int i = 0; i < 2; ++i) {
        packs[i].assign(16 + sizes[i], 0);
        packs[i][0] = 5;
        packs[i][1] = 7;
        packs[i][2] = 1;
        data[i] = SPackData{packs[i].data(), static_cast<int>(packs[i].size())};
    }
    std::vector<FrameWrapperPtr> answers = base()->bufferReceived({&data[0], &data[1]}, nullptr);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(log.count("CMiravoBase/bufferReceived len 150 cmd 0x05 sub 0x07 third 0x01"), 1u);
    EXPECT_TRUE(base()->bufferReceived({}, nullptr).empty());
}

TEST(Dispatcher, FastPathTakesDetectionAndSettingsOnly)
{
    struct Case {
        uint8_t main, sub, grand;
        bool taken;
    };
    const Case cases[] = {{1, 1, 0, true},  {1, 6, 0, false}, {1, 0, 0, true},  {2, 1, 0, true},  {2, 9, 3, false},
                          {2, 9, 0, false}, {2, 12, 0, true}, {3, 1, 0, false}, {5, 1, 2, false}, {7, 4, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.main) << "," << int(c.sub));
        std::vector<FrameWrapperPtr> answers = fast(c.main, c.sub, c.grand);
        EXPECT_EQ(answers.size(), c.taken ? 1u : 0u);
    }
    EXPECT_TRUE(base()->preBufferReceived(nullptr, nullptr).empty());
}

// The reassembly run directly, answers returned rather than sent.
class Reassembly : public testing::Test {
protected:
    Reassembly()
    {
        base();
    }
    std::vector<FrameWrapperPtr> process(const SPack& pack, int64_t fd = 41)
    {
        return m_thread.process(requestframes::wrapper(pack, fd));
    }
    static int resultOf(const std::vector<FrameWrapperPtr>& answers)
    {
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? 99 : syncOf(answers[0]).op_result();
    }
    static uint64_t key(uint8_t main, uint8_t sub, uint8_t grand, uint16_t serial)
    {
        return (uint64_t(main) << 40) | (uint64_t(sub) << 32) | (uint64_t(grand) << 24) | serial;
    }

    CFakeClock m_clock;
    CDealHtaFrame0002Thread m_thread;
};

TEST_F(Reassembly, AcknowledgesPacksOnlyInModeOne)
{
    for (uint16_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        std::vector<int> results;
        for (uint16_t index = 0; index < 3; ++index) {
            SPack pack{5, 7, 1, 300, 3, index, {0x08, 0x01}, mode};
            std::vector<FrameWrapperPtr> answers = process(pack);
            if (mode == 2 && index < 2) {
                EXPECT_TRUE(answers.empty());
                continue;
            }
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0]->fd, 41);
            EXPECT_EQ(answers[0]->channelType, FrameChannelType_HTA_LAN);
            results.push_back(syncOf(answers[0]).op_result());
        }
        // Acknowledgements 0, then the test-pattern format's op_result 1.
        EXPECT_EQ(results, mode == 1 ? std::vector<int>({0, 0, 1}) : std::vector<int>({1}));
        EXPECT_EQ(m_thread.pendingCount(), 0u);
    }
}

TEST_F(Reassembly, WrongPackCountsAnswerMinusTwo)
{
    // Second pack twice.
    EXPECT_EQ(resultOf(process({5, 7, 1, 1, 3, 0, {1}, 1})), 0);
    EXPECT_EQ(resultOf(process({5, 7, 1, 1, 3, 1, {1}, 1})), 0);
    EXPECT_EQ(resultOf(process({5, 7, 1, 1, 3, 1, {1}, 1})), 0);
    EXPECT_EQ(resultOf(process({5, 7, 1, 1, 3, 2, {1}, 2})), -2);
    EXPECT_EQ(m_thread.pendingCount(), 0u);
    // Last pack first; the packs that follow stay pending.
    EXPECT_EQ(resultOf(process({5, 7, 1, 2, 3, 2, {1}, 2})), -2);
    EXPECT_TRUE(process({5, 7, 1, 2, 3, 0, {1}, 2}).empty());
    EXPECT_EQ(m_thread.pendingPacks(key(5, 7, 1, 2)), 1u);
    // A pack count of 0 never completes.
    EXPECT_EQ(resultOf(process({5, 7, 1, 3, 0, 0xFFFF, {1}, 1})), 0);
    EXPECT_EQ(m_thread.pendingPacks(key(5, 7, 1, 3)), 1u);
}

TEST_F(Reassembly, BadFramesAreDropped)
{
    LogCapture log;
    for (uint16_t mode : {1, 2}) {
        SPack pack{5, 7, 1, 4, 1, 0, {1, 2}, mode};
        pack.sumDelta = 1;
        EXPECT_TRUE(process(pack).empty());
        EXPECT_TRUE(m_thread.preProcess(requestframes::wrapper(pack)).empty());
    }
    EXPECT_EQ(log.count("CDealHtaFrame0002Thread cb != checkbyte"), 4u);
    EXPECT_TRUE(process({5, 7, 1, 4, 1, 0, {1}, 3}).empty());
    EXPECT_TRUE(m_thread.process(requestframes::wrapper(std::vector<uint8_t>{1, 2, 3})).empty());
    // A pack length one more than the frame holds.
    SPack longer{5, 7, 1, 4, 1, 0, {1, 2}, 1};
    longer.lengthDelta = 1;
    EXPECT_EQ(resultOf(process(longer)), -1);
    longer.mode = 2;
    EXPECT_TRUE(process(longer).empty());
    EXPECT_EQ(m_thread.pendingCount(), 0u);
}

TEST_F(Reassembly, FastPathForShortFramesOnly)
{
    SPack name{2, 1, 0, 5, 1, 0, {0x0A, 0x01, 0x41}, 2};
    std::vector<FrameWrapperPtr> answers = m_thread.preProcess(requestframes::wrapper(name, 77));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->fd, 77);
    // The same request in a frame of 2049 bytes waits for the worker.
    name.slice.resize(2049 - 33, 0);
    ASSERT_EQ(requestframes::bytes(name).size(), 2049u);
    EXPECT_TRUE(m_thread.preProcess(requestframes::wrapper(name)).empty());
    EXPECT_EQ(resultOf(process(name)), 1);
    // Main frame 5 goes to the worker too.
    EXPECT_TRUE(m_thread.preProcess(requestframes::wrapper(SPack{5, 1, 2, 5, 1, 0, {8, 1}, 2})).empty());
}

TEST_F(Reassembly, UploadEndPurgesPartialTransfers)
{
    // An upload end files its own pack after the purge, so it goes first.
    const SPack partial[] = {{2, 9, 3, 4, 3, 0, {1}, 2}, {2, 9, 0, 1, 3, 0, {1}, 2}, {2, 11, 0, 2, 3, 0, {1}, 2},
                             {3, 9, 0, 3, 3, 0, {1}, 2}, {5, 1, 2, 5, 3, 0, {1}, 2}};
    for (const SPack& pack : partial) {
        EXPECT_TRUE(process(pack).empty());
    }
    EXPECT_EQ(m_thread.pendingCount(), 5u);
    // The trigger's own key is purged too, so its one pack completes.
    EXPECT_EQ(resultOf(process({2, 9, 3, 4, 1, 0, {}, 2})), 1);
    EXPECT_EQ(m_thread.pendingCount(), 1u);
    EXPECT_EQ(m_thread.pendingPacks(key(5, 1, 2, 5)), 1u);
}

TEST_F(Reassembly, IdleRequestsTimeOut)
{
    LogCapture log;
    EXPECT_TRUE(process({5, 7, 1, 9, 3, 0, {1}, 2}).empty());
    m_clock.advance(std::chrono::seconds(29));
    m_thread.dropIdle(m_clock.now());
    EXPECT_EQ(m_thread.pendingCount(), 1u);
    m_clock.advance(std::chrono::seconds(1));
    m_thread.dropIdle(m_clock.now());
    EXPECT_EQ(m_thread.pendingCount(), 0u);
    EXPECT_EQ(log.count("dropped: no pack for 30 s"), 1u);
    // The key and serial work again: a whole new request is not -2.
    EXPECT_TRUE(process({5, 7, 1, 9, 2, 0, {1}, 2}).empty());
    m_clock.advance(std::chrono::seconds(20));
    EXPECT_TRUE(process({5, 7, 1, 9, 2, 0, {1}, 2}).empty());
    // A pack in between keeps it alive; the stale one is dropped on the next frame.
    m_clock.advance(std::chrono::seconds(30));
    // The single-pack request is carried out (op_result 1, not -2).
    EXPECT_EQ(resultOf(process({5, 7, 1, 9, 1, 0, {1}, 2})), 1);
    EXPECT_EQ(m_thread.pendingCount(), 0u);
}

TEST_F(Reassembly, AtMostSixtyFourPending)
{
    LogCapture log;
    for (uint16_t serial = 0; serial < 66; ++serial) {
        m_clock.advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(process({5, 7, 1, serial, 2, 0, {1}, 2}).empty());
    }
    EXPECT_EQ(m_thread.pendingCount(), 64u);
    EXPECT_EQ(m_thread.pendingPacks(key(5, 7, 1, 0)), 0u);
    EXPECT_EQ(m_thread.pendingPacks(key(5, 7, 1, 1)), 0u);
    EXPECT_EQ(m_thread.pendingPacks(key(5, 7, 1, 65)), 1u);
    EXPECT_EQ(log.count("more than 64 requests pending"), 2u);
    // A new pack makes a request the most recent one.
    m_clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(process({5, 7, 1, 2, 2, 0, {1}, 2}).empty());
    EXPECT_TRUE(process({5, 7, 1, 100, 2, 0, {1}, 2}).empty());
    EXPECT_EQ(m_thread.pendingPacks(key(5, 7, 1, 2)), 2u);
    EXPECT_EQ(m_thread.pendingPacks(key(5, 7, 1, 3)), 0u);
}

// Packs of 60,016 bytes (pack header and slice) against a byte bound of
// 1 MiB: seventeen fit.
TEST(ReassemblyBytes, IdlestGoesFirstPastTheByteBound)
{
    base();
    storage_test::CScopedEnv bound("BEXON_PENDING_REQUEST_MAX_BYTES", "1048576");
    CDealHtaFrame0002Thread thread;
    ASSERT_EQ(thread.maxPendingBytes(), 1048576u);
    CFakeClock clock;
    // A whole message (field 1 = 1, then an unknown field of filler) per pack.
    std::vector<uint8_t> slice = {0x08, 0x01, 0x7A, 0xDA, 0xD4, 0x03};
    slice.resize(60000, 0x55);
    const auto send = [&](uint16_t serial, uint16_t count, uint16_t index) {
        clock.advance(std::chrono::milliseconds(1));
        return thread.process(requestframes::wrapper(SPack{5, 7, 1, serial, count, index, slice, 2}, 41));
    };
    const auto packs = [&](uint16_t serial) {
        return thread.pendingPacks((uint64_t(5) << 40) | (uint64_t(7) << 32) | (uint64_t(1) << 24) | serial);
    };
    LogCapture log;
    for (uint16_t index = 0; index < 8; ++index) {
        EXPECT_TRUE(send(1, 9, index).empty());
        EXPECT_TRUE(send(2, 9, index).empty());
    }
    EXPECT_TRUE(send(3, 30, 0).empty());
    EXPECT_EQ(thread.pendingBytes(), 17u * 60016u);
    EXPECT_EQ(log.count("dropped"), 0u);
    // The eighteenth pack passes the bound: request 1, the idlest, goes.
    EXPECT_TRUE(send(3, 30, 1).empty());
    EXPECT_EQ(packs(1), 0u);
    EXPECT_EQ(packs(2), 8u);
    EXPECT_EQ(packs(3), 2u);
    EXPECT_EQ(log.count("request 0x50701000001 dropped: more than 1048576 bytes pending, 8 packs held"), 1u);
    // Request 2 still completes.
    const std::vector<FrameWrapperPtr> done = send(2, 9, 8);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(syncOf(done[0]).op_result(), 1);
    EXPECT_EQ(thread.pendingBytes(), 2u * 60016u);
    // A request that alone passes the bound goes too, after the others.
    for (uint16_t index = 0; index < 18; ++index)
        EXPECT_TRUE(send(4, 30, index).empty());
    EXPECT_EQ(packs(3), 0u);
    EXPECT_EQ(packs(4), 0u);
    EXPECT_EQ(thread.pendingCount(), 0u);
    EXPECT_EQ(thread.pendingBytes(), 0u);
    EXPECT_EQ(log.count("bytes pending"), 3u);
}

// In transfer mode 1 a request dropped alone for its size is not
// acknowledged as stored: it cannot complete as sent.
TEST(ReassemblyBytes, RequestDroppedAloneIsAnsweredMinusTwo)
{
    base();
    storage_test::CScopedEnv bound("BEXON_PENDING_REQUEST_MAX_BYTES", "1048576");
    CDealHtaFrame0002Thread thread;
    std::vector<uint8_t> slice = {0x08, 0x01, 0x7A, 0xDA, 0xD4, 0x03};
    slice.resize(60000, 0x55);
    std::vector<int> results;
    for (uint16_t index = 0; index < 18; ++index) {
        const std::vector<FrameWrapperPtr> answers =
            thread.process(requestframes::wrapper(SPack{5, 7, 1, 8, 30, index, slice, 1}, 41));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0]->fd, 41);
        results.push_back(syncOf(answers[0]).op_result());
    }
    std::vector<int> expected(17, 0);
    expected.push_back(-2);
    EXPECT_EQ(results, expected);
    EXPECT_EQ(thread.pendingCount(), 0u);
}

// The byte bounds of the reassembly: the pending packs, the queue and each
// source's share of it.
TEST(ReassemblyBytes, BoundSettings)
{
    struct SCase {
        const char* setting;
        std::string text;
        uint64_t expected;
        uint64_t fallback = 64u << 20;
    };
    const std::vector<SCase> cases = {
        {"BEXON_PENDING_REQUEST_MAX_BYTES", "", 64u << 20},
        {"BEXON_PENDING_REQUEST_MAX_BYTES", "1048576", 1048576},
        {"BEXON_PENDING_REQUEST_MAX_BYTES", "1048575", 64u << 20},
        {"BEXON_PENDING_REQUEST_MAX_BYTES", "64M", 64u << 20},
        {"BEXON_REQUEST_QUEUE_MAX_BYTES", "", 64u << 20},
        {"BEXON_REQUEST_QUEUE_MAX_BYTES", "65536", 65536},
        {"BEXON_REQUEST_QUEUE_MAX_BYTES", "65535", 64u << 20},
        {"BEXON_REQUEST_QUEUE_MAX_BYTES", "1G", 64u << 20},
        {"BEXON_REQUEST_QUEUE_MAX_BYTES", "-1", 64u << 20},
        {"BEXON_REQUEST_SOURCE_MAX_BYTES", "", 1u << 20, 1u << 20},
        {"BEXON_REQUEST_SOURCE_MAX_BYTES", "65536", 65536, 1u << 20},
        {"BEXON_REQUEST_SOURCE_MAX_BYTES", "65535", 1u << 20, 1u << 20},
        {"BEXON_REQUEST_SOURCE_MAX_BYTES", "8388608", 8388608, 1u << 20},
        {"BEXON_REQUEST_SOURCE_MAX_BYTES", "1M", 1u << 20, 1u << 20},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + "=" + c.text);
        storage_test::CScopedEnv bound(c.setting, c.text);
        LogCapture log;
        CDealHtaFrame0002Thread thread;
        const std::string setting = c.setting;
        const uint64_t read = setting == "BEXON_PENDING_REQUEST_MAX_BYTES" ? thread.maxPendingBytes()
                              : setting == "BEXON_REQUEST_QUEUE_MAX_BYTES" ? thread.maxQueuedBytes()
                                                                           : thread.maxSourceBytes();
        EXPECT_EQ(read, c.expected);
        EXPECT_EQ(log.count(c.setting), c.text.empty() || c.expected != c.fallback ? 0u : 1u);
    }
}

TEST(ReassemblyThread, WorkerAnswersThroughItsSink)
{
    base();
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<FrameWrapperPtr> sent;
    {
        CDealHtaFrame0002Thread thread;
        thread.setAnswerSink([&](const FrameWrapperPtr& answer) {
            std::lock_guard<std::mutex> lock(mutex);
            sent.push_back(answer);
            cond.notify_all();
        });
        thread.Start();
        thread.setFrameWrapper(requestframes::wrapper(SPack{5, 1, 2, 6, 2, 0, {8}, 1}, 5));
        thread.setFrameWrapper(requestframes::wrapper(SPack{5, 1, 2, 6, 2, 1, {1}, 1}, 5));
        thread.setFrameWrapper(requestframes::wrapper(SPack{2, 1, 0, 6, 1, 0, {}, 1}, 5));
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(cond.wait_for(lock, eventwait::kTimeout, [&] { return sent.size() == 3; }));
    }
    for (const auto& answer : sent) {
        EXPECT_EQ(answer->priority, 4);
        EXPECT_EQ(answer->fd, 5);
    }
}

TEST(ReassemblyThread, StopEndsTheTakeBetweenRequests)
{
    base();
    LogCapture log;
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<FrameWrapperPtr> sent;
    bool open = false;
    {
        CDealHtaFrame0002Thread thread;
        // The first answer is held in the sink until the stop is asked for.
        thread.setAnswerSink([&](const FrameWrapperPtr& answer) {
            std::unique_lock<std::mutex> lock(mutex);
            sent.push_back(answer);
            cond.notify_all();
            cond.wait(lock, [&] { return open; });
        });
        // Five packs of a ten-pack request, each acknowledged: one take.
        for (uint16_t index = 0; index < 5; ++index) {
            thread.setFrameWrapper(requestframes::wrapper(SPack{5, 1, 2, 6, 10, index, {1}, 1}, 5));
        }
        thread.Start();
        {
            std::unique_lock<std::mutex> lock(mutex);
            ASSERT_TRUE(cond.wait_for(lock, eventwait::kTimeout, [&] { return !sent.empty(); }));
        }
        thread.SetExit();
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
            cond.notify_all();
        }
        ASSERT_TRUE(eventwait::returns([&thread] { thread.Stop(); }));
        thread.setFrameWrapper(requestframes::wrapper(SPack{5, 1, 2, 6, 10, 5, {1}, 1}, 5));
    }
    EXPECT_EQ(sent.size(), 1u) << "requests were processed after the stop";
    EXPECT_EQ(log.count("CDealHtaFrame0002Thread/Deal stopped: 5 request frames not processed, dropped"), 1u);
}

// Nothing queued and no request partly received: the worker waits without
// a time-out; a pending request brings back the look for idle ones.
TEST(ReassemblyThread, IdleWorkerWaitsWithoutATimeOut)
{
    base();
    const std::set<pid_t> before = taskwait::tasks();
    CDealHtaFrame0002Thread thread;
    thread.setAnswerSink([](const FrameWrapperPtr&) {});
    thread.Start();
    const std::set<pid_t> worker = taskwait::added(before, taskwait::tasks());
    ASSERT_EQ(worker.size(), 1u);
    EXPECT_TRUE(eventwait::until([&] { return taskwait::allWaitForever(worker); }));
    thread.setFrameWrapper(requestframes::wrapper(SPack{5, 1, 2, 6, 10, 0, {1}, 1}, 5));
    EXPECT_TRUE(eventwait::until([&] { return taskwait::waitOf(*worker.begin()) == taskwait::EWait::Timed; }));
}

TEST(MiravoHelper, NoMarkerWithoutBoundPortAndRunFolderRemoved)
{
    base();
    LogCapture log;
    std::string runFolder;
    {
        CMiravoHelper helper;
        runFolder = helper.GetSimulatorPath();
        ASSERT_FALSE(runFolder.empty());
        EXPECT_EQ(runFolder.find(g_requestRoadHome.string()), 0u);
        EXPECT_EQ(runFolder.substr(runFolder.size() - 36), helper.GetPrcUUID() + "/");
        EXPECT_EQ(helper.GetCurrentProjectID(), "00000000-0000-0000-0000000000000000");
        std::filesystem::create_directories(runFolder + "Projects/sub");
        helper.InitFinished(0);
        helper.InitFinished(1);
        EXPECT_EQ(log.count("no UDP port bound: no ready marker"), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(runFolder));
    const std::filesystem::path root = std::filesystem::path(runFolder).parent_path().parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        ADD_FAILURE() << "left in the simulator root: " << entry.path();
    }
}

TEST(MiravoHelper, MarkerNamedAfterTheBoundPortForEitherOrder)
{
    base();
    CLibevent::getInstance()->createUdpDiscover();
    eventwait::until([] { return CLibevent::getInstance()->getUdpBoundPort() != 0; });
    const uint16_t port = CLibevent::getInstance()->getUdpBoundPort();
    ASSERT_NE(port, 0);
    const std::string marker = CMiravoHelper::readyMarkerPath();
    EXPECT_EQ(std::filesystem::path(marker).filename().string(), std::to_string(port));
    for (const std::vector<int>& order : {std::vector<int>{0, 1}, std::vector<int>{1, 0}}) {
        CMiravoHelper helper;
        std::filesystem::remove(marker);
        helper.InitFinished(order[0]);
        helper.InitFinished(7);
        EXPECT_FALSE(std::filesystem::exists(marker));
        helper.InitFinished(order[1]);
        ASSERT_TRUE(std::filesystem::exists(marker));
        EXPECT_EQ(std::filesystem::file_size(marker), 0u);
        // Later reports, of any stage, write it again.
        std::filesystem::remove(marker);
        helper.InitFinished(5);
        EXPECT_TRUE(std::filesystem::exists(marker));
    }
    // The run folder goes with the helper, the marker stays.
    EXPECT_TRUE(std::filesystem::exists(marker));
    std::filesystem::remove(marker);
    CLibevent::getInstance()->destroyUdpDiscover();
}
