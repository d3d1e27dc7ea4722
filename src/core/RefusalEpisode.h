#pragma once

#include <cstdint>
#include <utility>

// The refusals of a byte-bounded queue, counted by episode: one starts with
// a refusal and ends once the queue has drained to half its bound, so a
// queue that drains and refills at its bound warns once, not at every
// refusal. Not locked: the owner calls it under its queue mutex.
class CRefusalEpisode {
public:
    // Counts a refusal; true when it starts an episode.
    bool refuse() { return m_refused++ == 0; }
    // After the held bytes went down: the refusals of the episode that this
    // ends, else 0.
    uint64_t drained(uint64_t held, uint64_t bound)
    {
        if (m_refused == 0 || held > bound / 2) {
            return 0;
        }
        return std::exchange(m_refused, 0);
    }

private:
    uint64_t m_refused = 0;
};
