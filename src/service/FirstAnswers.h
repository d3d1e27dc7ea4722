#pragma once

#include <cstdint>

namespace libeventparts {

// The first answers the bound's reserve may give to hosts whose kernel
// acknowledged no byte yet (new hosts, or hosts that never read): at most
// kAtOnce given and not seen taken, one more every everyNs (the caller's
// rate), and those of the kAtOnce no faster than one each kGapNs, so that
// hosts that come a moment after a crowd find some left. A first answer
// seen taken is allowed again at once, to a host the caller names as one
// that may have it (again). Times on one clock, in nanoseconds; the caller
// serialises the calls.
class CFirstAnswers {
public:
    static constexpr int kAtOnce = 16;
    static constexpr int64_t kGapNs = 20'000'000;

    bool take(int64_t nowNs, int64_t everyNs, bool again = true);
    void taken(int count);
    void reset();

private:
    // Allowed by the rate and the cap, given apart; allowed again by takes.
    int m_allowed = kAtOnce;
    int m_again = 0;
    int64_t m_addedNs = 0;
    int64_t m_lastGivenNs = 0;
    bool m_given = false;
};

}  // namespace libeventparts
