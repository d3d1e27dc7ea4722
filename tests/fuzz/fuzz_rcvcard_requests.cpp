// Fuzz target: random receiving-card (6,x,x) and seam correction (7,x,x)
// requests through the dispatcher onto the real device model. Input: records
// of a main-frame byte (even: 6, odd: 7), a sub-frame byte (cut to 0..6), a
// grand-frame byte and a two-byte length followed by that many payload
// bytes. Every answer must be whole and echo the request; the rows that send
// nothing never answer; pushed notifications are taken and dropped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "AnswerCheck.h"
#include "DispatcherHarness.h"
#include "FuzzTarget.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"

namespace {

SPushDispatcherHarness& harness()
{
    static SPushDispatcherHarness instance{"/tmp/bexon-fuzz-rcvcard-XXXXXX"};
    return instance;
}

bool silent(uint8_t main, uint8_t sub, uint8_t grand)
{
    if (main != 7) {
        return false;
    }
    if (sub == 4) {
        return grand == 2 || grand == 3 || grand == 6 || grand == 7 || grand == 8;
    }
    return sub == 5 && grand == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SPushDispatcherHarness& h = harness();
    size_t at = 0;
    while (at + 5 <= size) {
        const uint8_t main = (data[at] & 1) != 0 ? 7 : 6;
        const uint8_t sub = static_cast<uint8_t>(data[at + 1] % 7);
        const uint8_t grand = data[at + 2];
        size_t length = static_cast<size_t>(data[at + 3] | (data[at + 4] << 8));
        at += 5;
        length = std::min(length, size - at);
        const std::string payload(reinterpret_cast<const char*>(data + at), length);
        at += length;
        const std::vector<FrameWrapperPtr> answers = h.dispatch(main, sub, grand, payload);
        if (answers.size() != (silent(main, sub, grand) ? 0u : 1u)) {
            std::abort();
        }
        for (const auto& answer : answers) {
            checkAnswerTo(answer, main, sub, grand);
        }
        (void)h.push.getPushFrames();
    }
    return 0;
}
