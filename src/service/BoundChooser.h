#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace libeventparts {

// A connection's turn while all hosts hold more than their bound
// (tagSTcpClientContext::boundTurn; loop thread).
enum class EBoundTurn : uint8_t {
    // Read as usual.
    Open,
    // Its reading waits in the list of held hosts.
    Held,
    // Chosen by a look: its next frame is handed in.
    Granted,
    // One frame was handed in past the bound; its next one waits until the
    // answer is seen taken (it holds nothing again).
    Serving,
};

// A held host that holds nothing, as the chooser sees it.
struct SBoundCandidate {
    // The caller's own reference.
    size_t id = 0;
    // Its kernel has acknowledged bytes.
    bool tookBytes = false;
    // Bytes of an answer its kernel takes whether its host reads or not:
    // the receive window it offers, up to a window.
    uint64_t takes = 0;
    // Its accept, and when it was held, on one clock.
    int64_t connectNs = 0;
    int64_t heldNs = 0;
};

// Who is read again past the bound, and the allowance of first answers.
//
// Past the bound, a host that holds nothing (no answer in its window or its
// socket, no request queued or in work) is read again, one frame at a time,
// while the total and one answer window (the estimate of a frame's
// answers) fit within the bound and its reserve: first the hosts whose
// kernel has taken no byte yet, while the allowance lasts, those whose
// kernel would take the most of an answer first (so would hold the least
// of it untaken), then the newest connection; then the others by the time
// they were held. A host that
// holds bytes waits: it holds its answer until it takes it. The last window
// of room goes only to a host whose kernel takes a whole window or took
// bytes: so a reader among new hosts that never read finds room also when
// their first answers have used the rest of the reserve.
//
// The allowance: first answers to hosts never seen taking take a window of
// it each and give back, once the answer is known, what the host does not
// hold of it, and the rest once the host holds nothing. It holds half the
// reserve and gets half the reserve again per idle time, the time by which
// the idle rule has closed a host that holds an answer and never takes it;
// one is given while it is above 0. So hosts that never read hold no more
// than the reserve over any idle time, and one such host holding a window
// comes every 2 x idle time x window / reserve (at 8 MiB 0.625 s, at the
// default 48 MiB 0.104 s; one holding a smaller answer more often).
class CBoundChooser {
public:
    // The reserve (bytes past the bound), the idle time and a window.
    void configure(uint64_t reserveBytes, int64_t idleNs, uint64_t windowBytes);
    // The hosts to read again, in order; each takes a window of room and,
    // when its kernel took no byte, of the allowance. Times on one clock.
    std::vector<size_t> choose(std::vector<SBoundCandidate> candidates, uint64_t room, int64_t nowNs);
    // One first answer given outside a look: true, and a window of the
    // allowance taken, while it is above 0.
    bool takeFirst(int64_t nowNs);
    // Bytes of a first answer's charge given back.
    void giveBack(uint64_t bytes);
    // The allowance now (it may be a window below 0); the most it holds.
    int64_t allowance(int64_t nowNs);
    uint64_t capacity() const { return m_capacity; }
    uint64_t window() const { return m_window; }

private:
    void refill(int64_t nowNs);

    uint64_t m_capacity = 0;
    uint64_t m_window = 1;
    int64_t m_idleNs = 1;
    int64_t m_level = 0;
    int64_t m_refilledNs = 0;
    bool m_started = false;
};

}  // namespace libeventparts
