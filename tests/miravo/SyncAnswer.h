#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/frameWrapper.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

// Requests of main frame 5 straight to the dispatcher, and their answers.
namespace syncanswer {

// One request of a table and what it should leave in the device model.
struct SRow {
    const char* name;
    uint8_t sub;
    uint8_t grand;
    std::string payload;
    int answer;
    std::function<void(CDeviceBase&)> check;
    bool marks;
    // Whether the same request again marks the project too.
    bool marksAgain = false;
};

template <class Message, class Fill>
std::string encoded(Fill fill)
{
    Message m;
    fill(m);
    return m.SerializeAsString();
}

// One pack with this payload; the dispatcher's answers.
inline std::vector<FrameWrapperPtr> dispatch(uint8_t main, uint8_t sub, uint8_t grand, uint16_t serial,
                                             const std::string& payload)
{
    std::vector<char> pack(16 + payload.size(), 0);
    pack[0] = static_cast<char>(main);
    pack[1] = static_cast<char>(sub);
    pack[2] = static_cast<char>(grand);
    pack[3] = static_cast<char>(serial & 0xFF);
    pack[4] = static_cast<char>(serial >> 8);
    std::memcpy(pack.data() + 16, payload.data(), payload.size());
    SPackData data{pack.data(), static_cast<int>(pack.size())};
    return CMiravoBase::getInstance()->bufferReceived({&data}, nullptr);
}

// The one answer, a sync answer echoing main frame 5 and the sub frame.
inline ResponseFrame::CSyncResponse onlySync(const std::vector<FrameWrapperPtr>& answers, uint8_t sub)
{
    ResponseFrame::CSyncResponse sync;
    EXPECT_EQ(answers.size(), 1u);
    if (answers.empty()) {
        return sync;
    }
    const FrameWrapperPtr& frame = answers.front();
    EXPECT_TRUE(sync.ParseFromArray(frame->data + 18, static_cast<int>(frame->bufferSize) - 19));
    EXPECT_EQ(sync.original_op_mainframe(), 5);
    EXPECT_EQ(sync.original_op_subframe(), sub);
    return sync;
}

// What opResult gives when no frame came back.
constexpr int kNoAnswer = -1;

// The op_result of the one sync answer to (5, sub, grand), which must echo
// the grand frame and carry no extra results; kNoAnswer when none came.
inline int opResult(uint8_t sub, uint8_t grand, uint16_t serial, const std::string& payload)
{
    const std::vector<FrameWrapperPtr> answers = dispatch(5, sub, grand, serial, payload);
    if (answers.empty()) {
        return kNoAnswer;
    }
    const ResponseFrame::CSyncResponse sync = onlySync(answers, sub);
    EXPECT_EQ(sync.original_op_grandframe(), grand);
    EXPECT_EQ(sync.res_addtion_1() | sync.res_addtion_2() | sync.res_addtion_3() | sync.res_addtion_4(), 0);
    return sync.op_result();
}

// Sends each row twice through send(sub, grand, payload), which gives the
// op_result or a value for no answer: the same answer both times, the check
// after each, the project marked as the row says. before() runs ahead of
// every send.
template <class Send, class Before>
void runRows(CDeviceBase& d, const std::vector<SRow>& rows, Send send, Before before)
{
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        d.IsProjectModify(true);
        before();
        EXPECT_EQ(send(row.sub, row.grand, row.payload), row.answer);
        if (row.check) {
            row.check(d);
        }
        EXPECT_EQ(d.IsProjectModify(true), row.marks);
        before();
        EXPECT_EQ(send(row.sub, row.grand, row.payload), row.answer);
        if (row.check) {
            row.check(d);
        }
        EXPECT_EQ(d.IsProjectModify(true), row.marksAgain);
    }
}

template <class Send>
void runRows(CDeviceBase& d, const std::vector<SRow>& rows, Send send)
{
    runRows(d, rows, send, [] {});
}

}  // namespace syncanswer
