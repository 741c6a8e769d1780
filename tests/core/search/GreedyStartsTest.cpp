// Matches of one length taken leftmost first among the places they may start, eight places a step:
// the same count and last match as taking them one by one, for lengths below, at and above a step and a
// word, over sparse, dense and full words, from and to places within words.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "GreedyStarts.h"

namespace zpeek::test {
namespace {

GreedyStarts::Taken oneByOne(const std::vector<std::uint64_t>& words, std::int64_t n, std::int64_t from,
                             std::int64_t to) {
    GreedyStarts::Taken t;
    for (std::int64_t p = from; p < to;) {
        if (words[static_cast<std::size_t>(p / 64)] >> (p % 64) & 1) {
            ++t.count;
            t.last = p;
            p += n;
        } else {
            ++p;
        }
    }
    return t;
}

TEST(GreedyStarts, TakesWhatOneByOneTakes) {
    std::mt19937_64 random(3);
    for (const std::int64_t n : {1, 2, 3, 7, 8, 9, 30, 63, 64}) {
        const GreedyStarts greedy(n);
        for (int round = 0; round < 200; ++round) {
            std::vector<std::uint64_t> words(40);
            for (auto& w : words) {
                switch (random() % 4) {
                    case 0:
                        w = 0;
                        break;
                    case 1:
                        w = ~std::uint64_t{0};
                        break;
                    case 2:
                        w = random() & random() & random();
                        break;  // sparse
                    default:
                        w = random() | random();
                        break;  // dense
                }
            }
            const auto from = static_cast<std::int64_t>(random() % 700);
            const auto to = from + static_cast<std::int64_t>(random() % (40 * 64 - from + 1));
            SCOPED_TRACE("n " + std::to_string(n) + " round " + std::to_string(round));
            const auto want = oneByOne(words, n, from, to);
            const auto got = greedy.take(words.data(), from, to);
            EXPECT_EQ(got.count, want.count);
            EXPECT_EQ(got.last, want.last);
        }
    }
}

}  // namespace
}  // namespace zpeek::test
