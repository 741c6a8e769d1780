#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zpeek {

// Matches of one length n, taken leftmost first without overlapping, among the places they may start:
// the first place, then the first one n or more further on, and so on. Counted eight places at a time
// from a table, so that dense starts cost no branch each.
class GreedyStarts {
public:
    explicit GreedyStarts(std::int64_t n);

    struct Taken {
        std::int64_t count = 0;
        std::int64_t last = -1;  // where the last one taken starts; -1: none
    };
    // The matches among places from to to (bit k of words[w] is place 64w + k) when from is free to start
    // one (no match taken before it overlaps it).
    Taken take(const std::uint64_t* words, std::int64_t from, std::int64_t to) const;

private:
    // take, and take compiled for a processor that counts bits in one step.
    Taken takeAll(const std::uint64_t* words, std::int64_t from, std::int64_t to) const;
    Taken takeCounting(const std::uint64_t* words, std::int64_t from, std::int64_t to) const;
    // take for matches of two bytes, a word at a time.
    static Taken pairs(const std::uint64_t* words, std::int64_t from, std::int64_t to);
    struct Step {
        std::uint8_t count = 0;
        std::int8_t last = -1;  // the last bit taken, -1: none
    };
    std::int64_t m_n;
    // By the places still covered (below eight) and the eight places' bits.
    std::vector<std::array<Step, 256>> m_steps;
};

}  // namespace zpeek
