// bexon against a stand-in service: the request frames it cuts, the answers
// and notifications it reads back, its exit statuses and one-line faults.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "client/BexonCli.h"
#include "client/ClientFrames.h"
#include "client/FakeService.h"
#include "miravo/CDealHtaFrame0002Thread.h"
#include "miravo/RequestFrames.h"
#include "vprotocal/protobuf/DetectAnswer.pb.h"
#include "vprotocal/protobuf/ProjectOperate.GlobalColor.pb.h"
#include "vprotocal/protobuf/ProjectOperate.TestPattern.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace client_test {

namespace {

using fakeservice::CFakeService;
using fakeservice::SPack;

// What one run of the program leaves behind. status starts at -1, which none of the expected exit
// codes equals.
struct SRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program inside the test process, with string streams in place of the standard ones. The
// pointers in argv refer to the strings in args, so args must not change once they are taken.
SRun bexon(std::vector<std::string> args, const std::string& input = "")
{
    args.insert(args.begin(), "bexon");
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    SRun run;
    run.status = bexoncli::run(static_cast<int>(argv.size()), argv.data(), in, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Joins the slices in the order of arrival, which gives back the request body as long as the packs
// were sent in order.
std::string joined(const std::vector<SPack>& packs)
{
    std::string out;
    for (const SPack& p : packs) {
        out += p.slice;
    }
    return out;
}

// The answer repeats the three ids of the operation it belongs to, next to its result.
std::string sync(const uint8_t ids[3], int result)
{
    ResponseFrame::CSyncResponse m;
    m.set_original_op_mainframe(ids[0]);
    m.set_original_op_subframe(ids[1]);
    m.set_original_op_grandframe(ids[2]);
    m.set_op_result(result);
    return m.SerializeAsString();
}

// Answers the last pack of each request with op_result result.
CFakeService::Reply syncReply(int result, std::vector<uint8_t> before = {})
{
    // The service calls this after a pack with the packs received so far. Both values are captured
    // by copy, because the function outlives syncReply.
    return [result, before](const std::vector<SPack>& packs, bool&) {
        const SPack& p = packs.back();
        // An empty reply sends nothing, so a request in several packs is answered once, after its
        // last pack.
        if (p.index + 1 != p.count) {
            return std::vector<uint8_t>{};
        }
        // The bytes in before go out in front of the answer, so a notification placed there is
        // read first.
        std::vector<uint8_t> out = before;
        const auto frame = fakeservice::answer(answerframe::kAnswer, p.ids, p.serial, sync(p.ids, result));
        out.insert(out.end(), frame.begin(), frame.end());
        return out;
    };
}

}  // namespace

TEST(ClientFrames, ARequestIsCutIntoWellFormedPacksAsTheServiceReadsThem)
{
    const size_t slice = clientframes::maxSlice();
    // A pack may take 16384 bytes. 32 go to the header and one to the sum at the end, which leaves
    // 16351 for the slice.
    ASSERT_EQ(slice, 16384u - 33u);
    // The sizes sit on both sides of the cut: an empty body, a single byte, exactly one slice, one
    // byte more, and a last slice of 5 bytes.
    for (size_t size : {size_t{0}, size_t{1}, slice, slice + 1, 3 * slice + 5}) {
        SCOPED_TRACE(size);
        std::string body(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            body[i] = static_cast<char>(i * 7 + 3);
        }
        const auto frames = clientframes::requestFrames({5, 15, 12}, 0x1234, 1, body, slice);
        // Rounded up, so 3 x slice + 5 gives 4 packs. An empty body still needs one pack, or
        // nothing would be sent.
        const size_t count = size == 0 ? 1 : (size + slice - 1) / slice;
        ASSERT_EQ(frames.size(), count);
        std::string back;
        for (size_t i = 0; i < frames.size(); ++i) {
            const std::vector<uint8_t>& f = frames[i];
            EXPECT_LE(f.size(), 16384u);
            // The same bytes as the desktop application's frame.
            requestframes::SPack pack{.main = 5, .sub = 15, .grand = 12, .serial = 0x1234,
                                      .count = static_cast<uint16_t>(count), .index = static_cast<uint16_t>(i),
                                      .slice = std::vector<uint8_t>(f.begin() + 32, f.end() - 1), .mode = 1};
            std::vector<uint8_t> expected = requestframes::bytes(pack);
            // The two builders differ in bytes 7 and 8 alone. The last byte is a sum modulo 256,
            // so setting both from 0 to 0xFF adds 2 x 0xFF to it.
            expected[7] = expected[8] = 0xFF;
            expected.back() = static_cast<uint8_t>(expected.back() + 0xFF + 0xFF);
            EXPECT_EQ(f, expected) << "pack " << i;
            back.append(f.begin() + 32, f.end() - 1);
        }
        EXPECT_EQ(back, body);
    }
    // The pack count is 16 bits.
    EXPECT_EQ(clientframes::requestFrames({5, 7, 4}, 1, 2, std::string(0xFFFF, 'x'), 1).size(), 0xFFFFu);
    // One pack more than a 16-bit count can express gives no frames at all, not a wrapped count.
    EXPECT_TRUE(clientframes::requestFrames({5, 7, 4}, 1, 2, std::string(0x10000, 'x'), 1).empty());
    // The bound bexon checks before it connects.
    EXPECT_TRUE(clientframes::fitsOneRequest(0xFFFF * 10, 10));
    // 0xFFFF packs of 10 bytes hold 655350 bytes; a single byte more would need pack 65536.
    EXPECT_FALSE(clientframes::fitsOneRequest(0xFFFF * 10 + 1, 10));
    EXPECT_EQ(clientframes::maxBody(slice), 0xFFFFu * slice);
}

TEST(ClientFrames, TheReaderJoinsChunksSkipsHeartbeatsAndStopsAtWhatIsNoFrame)
{
    const uint8_t ids[3] = {1, 6, 0};
    const std::string big(70000, 'q');
    const uint8_t push[3] = {0x01, 0x08, 0x02};
    // The stream opens with the 8-byte heartbeat, which must be skipped without producing a
    // message.
    std::vector<uint8_t> stream(clientframes::kHeartbeat, clientframes::kHeartbeat + 8);
    // Chunks out of order, a notification between them.
    const size_t k = answerframe::kChunkSize;
    const std::vector<std::pair<uint16_t, std::string>> chunks = {
        {2, big.substr(2 * k)}, {0, big.substr(0, k)}, {1, big.substr(k, k)}};
    for (size_t i = 0; i < chunks.size(); ++i) {
        const auto f = fakeservice::answer(answerframe::kAnswer, ids, 9, chunks[i].second, 3, chunks[i].first);
        stream.insert(stream.end(), f.begin(), f.end());
        if (i == 0) {
            // Not part of the chunk sequence: the reader has to hand this over without losing the
            // chunk it already keeps.
            const auto n = fakeservice::answer(answerframe::kPush, push, 0, "\x08\x05");
            stream.insert(stream.end(), n.begin(), n.end());
        }
    }
    // Fed byte by byte and in sevens, headers are split between calls, so the reader must keep an
    // unfinished frame until the rest arrives.
    for (size_t piece : {size_t{1}, size_t{7}, stream.size()}) {
        SCOPED_TRACE(piece);
        clientframes::CStreamReader reader;
        std::vector<clientframes::SMessage> got;
        for (size_t at = 0; at < stream.size(); at += piece) {
            ASSERT_EQ(reader.feed(stream.data() + at, std::min(piece, stream.size() - at), got),
                      clientframes::CStreamReader::EStatus::Ok);
        }
        ASSERT_EQ(got.size(), 2u);
        // The notification comes out first because it is complete first; the answer has to wait
        // for its last chunk and is then joined by chunk index.
        EXPECT_EQ(got[0].kind, answerframe::kPush);
        EXPECT_EQ(got[0].notificationId(), 0x010802u);
        EXPECT_EQ(got[1].serial, 9);
        EXPECT_EQ(got[1].payload, big);
    }
    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto wrongSum = fakeservice::answer(answerframe::kAnswer, ids, 1, "abc");
    // One flipped bit in the final byte breaks the sum and leaves the rest of the frame well
    // formed.
    wrongSum.back() ^= 1;
    const Bad bad[] = {
        {"a wrong sum", wrongSum},
        {"a zero byte", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a heartbeat's first byte only", {0x99, 0x11, 0, 8, 0, 0, 0, 0}},
        {"a length below the overhead", {0xF6, 0, 0, 5, 0, 0, 0, 0, 0, 0}},
    };
    for (const Bad& b : bad) {
        clientframes::CStreamReader reader;
        std::vector<clientframes::SMessage> got;
        // Once the bytes cannot be a frame the reader reports it at once, hands out no message and
        // gives a reason.
        EXPECT_EQ(reader.feed(b.bytes.data(), b.bytes.size(), got), clientframes::CStreamReader::EStatus::NotFrame)
            << b.what;
        EXPECT_TRUE(got.empty()) << b.what;
        EXPECT_FALSE(reader.fault().empty()) << b.what;
    }
}

TEST(BexonCli, BadInputGetsOneLineAndStatusTwoBeforeAnyByteIsSent)
{
    // The service would answer with success if asked, so a request that slipped past the checks
    // would show up both in the status and in packs().
    CFakeService service(syncReply(1));
    const std::string port = std::to_string(service.port());
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    // Covers the ids, the name, the message fields and the options. 4294967296 is 2^32, one more
    // than an unsigned 32-bit field holds, and "5,9" is read with a last id of 0.
    const Case cases[] = {
        {{"call", "5,9,77"}, "no operation (5,9,77)"},
        {{"call", "9,1,0"}, "no operation (9,1,0); main frames are 1 to 7"},
        {{"call", "SetGlobalBrightnes"}, "nearest: CSetGlobalBrightness"},
        {{"call", "5,9,1", "{\"brightnes\": 1}"}, "brightnes"},
        {{"call", "5,9,1", "{\"brightness\": \"high\"}"}, "brightness"},
        {{"call", "5,9,1", "{\"brightness\": 4294967296}"}, "brightness"},
        {{"call", "5,9,1", "[750]"}, "not a JSON object"},
        {{"call", "5,9,1", "{\"brightness\": "}, "not JSON"},
        {{"call", "2,9,3", "{\"a\": 1}"}, "takes no message"},
        {{"call", "5,9"}, "no operation (5,9,0)"},
        {{"call", "5,x,1"}, "no operation named \"5,x,1\""},
        {{"listen", "--id", "0x999999"}, "no notification \"0x999999\""},
        {{"call", "5,9,1", "--mode", "3"}, "--mode"},
        {{"describe", "NoSuchMessage"}, "no operation, notification or message named"},
        {{"frobnicate"}, "bexon"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // A valid port is added to each command line, so that a missing port cannot be the cause
        // of the failure.
        args.insert(args.end(), {"--port", port});
        const SRun run = bexon(args);
        SCOPED_TRACE(c.said);
        EXPECT_EQ(run.status, bexoncli::kUsage) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // Exactly one line break: the fault has to fit on a single line, without a usage text
        // after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // A body read from standard input goes the same way.
    EXPECT_EQ(bexon({"call", "5,9,1", "-", "--port", port}, "{\"nope\": 1}").status, bexoncli::kUsage);
    // Checked after the whole table and the run with standard input, so it holds for the lot.
    EXPECT_TRUE(service.packs().empty());
}

TEST(BexonCli, AnswersAndNotificationsAsJsonWithTheirExitStatus)
{
    const uint8_t bright[3] = {0x01, 0x08, 0x02};
    ResponseFrame::CCurPrjBright note;
    note.set_brightness(750);
    const std::vector<uint8_t> push = fakeservice::answer(answerframe::kPush, bright, 0, note.SerializeAsString());
    struct Case {
        const char* what;
        int result;
        std::vector<std::string> extra;
        int status;
        const char* out;
        bool noticeOnStderr;
    };
    // The answer belongs on standard output and the notification on standard error, so scripts can
    // parse the first undisturbed. Results of 0 and -2 are both printed, yet end with the refused
    // status.
    const Case cases[] = {
        {"success", 1, {}, bexoncli::kOk, "{\"op_result\":1}\n", true},
        {"quiet", 1, {"--quiet"}, bexoncli::kOk, "{\"op_result\":1}\n", false},
        {"refused", 0, {}, bexoncli::kRefused, "{\"op_result\":0}\n", true},
        {"pack count differs", -2, {"--mode", "1"}, bexoncli::kRefused, "{\"op_result\":-2}\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh service per case, so that the count of one pack below speaks for this run alone.
        CFakeService service(syncReply(c.result, push));
        std::vector<std::string> args = {"call", "5,9,1", "{\"brightness\": 750}", "--port",
                                         std::to_string(service.port()), "--serial", "4321"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const SRun run = bexon(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        if (c.noticeOnStderr) {
            EXPECT_NE(run.err.find("\"id\":\"0x010802\",\"name\":\"CCurPrjBright\",\"fields\":{\"brightness\":750}"),
                      std::string::npos)
                << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
        ASSERT_EQ(service.packs().size(), 1u);
        const SPack& p = service.packs().front();
        EXPECT_EQ(p.serial, 4321);
        EXPECT_EQ(p.ids[0], 5);
        EXPECT_EQ(p.ids[1], 9);
        EXPECT_EQ(p.ids[2], 1);
        // The slice is parsed back as the message itself, which proves that the JSON body was
        // turned into protobuf before sending.
        ProjectOperate::GlobalColor::CSetGlobalBrightness sent;
        ASSERT_TRUE(sent.ParseFromString(p.slice));
        EXPECT_EQ(sent.brightness(), 750);
    }
}

TEST(BexonCli, AcknowledgedPacksWaitForEachAcknowledgementAndDataAnswersAreDecoded)
{
    // Mode 1: each pack but the last is answered 0 before the next is sent.
    CFakeService acked([](const std::vector<SPack>& packs, bool&) {
        const SPack& p = packs.back();
        // A result of 0 for an earlier pack means carry on, whereas 0 for the last one would be a
        // refusal.
        const bool last = p.index + 1 == p.count;
        return fakeservice::answer(answerframe::kAnswer, p.ids, p.serial, sync(p.ids, last ? 1 : 0));
    });
    // Base64 turns 4 characters into 3 bytes, so 40000 characters give 30000. That is more than
    // one slice of 16351 and less than two, hence two packs.
    std::string text = "{\"file_datas\": [\"" + std::string(40000, 'A') + "\"]}";
    SRun run = bexon({"call", "CImportPicture", "-", "--mode", "1", "--port", std::to_string(acked.port())}, text);
    EXPECT_EQ(run.status, bexoncli::kOk) << run.err;
    ASSERT_EQ(acked.packs().size(), 2u);
    ProjectOperate::TestPattern::CImportPicture sent;
    ASSERT_TRUE(sent.ParseFromString(joined(acked.packs())));
    EXPECT_EQ(sent.file_datas(0).size(), 30000u);

    // A data answer in two chunks, decoded by the operation's answer message.
    DetectAnswer::AnswerDetectBasicInfo basic;
    basic.set_preset_max_count(77);
    basic.add_canvas_support_list(5);
    // Declared before the service whose reply refers to it, so it is destroyed after that service.
    const std::string bytes = basic.SerializeAsString() + std::string();
    CFakeService data([&](const std::vector<SPack>& packs, bool&) {
        const SPack& p = packs.back();
        const std::string payload = bytes;
        // Cut after three bytes regardless of field borders: the chunks must be joined before the
        // message is parsed.
        auto a = fakeservice::answer(answerframe::kAnswer, p.ids, p.serial, payload.substr(0, 3), 2, 0);
        const auto b = fakeservice::answer(answerframe::kAnswer, p.ids, p.serial, payload.substr(3), 2, 1);
        a.insert(a.end(), b.begin(), b.end());
        return a;
    });
    run = bexon({"call", "1,1", "--port", std::to_string(data.port())});
    EXPECT_EQ(run.status, bexoncli::kOk) << run.err;
    EXPECT_NE(run.out.find("\"preset_max_count\":77"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"canvas_support_list\":[5]"), std::string::npos) << run.out;
}

TEST(BexonCli, AnOperationThatAnswersNoneEndsOnlyOnceTheWorkerAnsweredADetectionAfterIt)
{
    // Only the detection is answered; the request before it gets nothing.
    CFakeService service([](const std::vector<SPack>& packs, bool&) {
        const SPack& p = packs.back();
        // Silence for the request itself. The client can tell that it was handled only from the
        // answer to the detection sent behind it.
        if (p.ids[0] != 1) {
            return std::vector<uint8_t>{};
        }
        // Twenty zero bytes are no valid protobuf message, so the run also shows that the client
        // takes this answer as a sign and does not need to decode it.
        return fakeservice::answer(answerframe::kAnswer, p.ids, p.serial, std::string(20, '\0'));
    });
    const SRun run = bexon({"call", "5,15,7", "{}", "--serial", "9", "--port",
                            std::to_string(service.port())});
    EXPECT_EQ(run.status, bexoncli::kOk) << run.err;
    EXPECT_EQ(run.out, "{}\n");
    ASSERT_EQ(service.packs().size(), 2u);
    const SPack& probe = service.packs()[1];
    // The detection (1,1,0) reuses the serial of the request, here 9.
    EXPECT_EQ(std::vector<int>({probe.ids[0], probe.ids[1], probe.ids[2], probe.serial}),
              std::vector<int>({1, 1, 0, 9}));
    // Long enough that the fast path leaves it to the worker.
    EXPECT_GE(probe.slice.size() + 33, static_cast<size_t>(CDealHtaFrame0002Thread::kFastPathLimit));
}

TEST(BexonCli, NothingListeningAClosedConnectionOrNoFrameIsStatusThree)
{
    int free = -1;
    {
        // A port nobody listens on: bound, then closed.
        CFakeService gone([](const std::vector<SPack>&, bool&) { return std::vector<uint8_t>{}; });
        // Kept in a variable because the port is needed after the service has been destroyed at
        // the end of this block.
        free = gone.port();
    }
    SRun run = bexon({"call", "5,9,1", "{}", "--port", std::to_string(free)});
    EXPECT_EQ(run.status, bexoncli::kNoAnswer);
    EXPECT_NE(run.err.find("nothing listens on 127.0.0.1:" + std::to_string(free)), std::string::npos) << run.err;

    struct Case {
        const char* what;
        CFakeService::Reply reply;
        const char* said;
    };
    // The first reply closes the connection without an answer. The second sends the start of an
    // HTTP status line, as another kind of server might on this port.
    const Case cases[] = {
        {"closed", [](const std::vector<SPack>&, bool& close) { close = true; return std::vector<uint8_t>{}; },
         "closed the connection"},
        {"not a frame",
         [](const std::vector<SPack>&, bool&) { return std::vector<uint8_t>{'H', 'T', 'T', 'P', '/', '1', ' ', '4'}; },
         "not a frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeService service(c.reply);
        run = bexon({"call", "5,9,1", "{\"brightness\": 1}", "--port", std::to_string(service.port())});
        EXPECT_EQ(run.status, bexoncli::kNoAnswer);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // Nothing on standard output, so a caller cannot mistake a lost connection for an answer.
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace client_test
