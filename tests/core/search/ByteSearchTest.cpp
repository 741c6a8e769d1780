#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "ByteSearch.h"
#include "SearchPattern.h"

namespace zpeek::test {
namespace {

// Needles checked whole with memcmp once their pair's two bytes pass.
struct Needles {
    std::vector<std::vector<std::uint8_t>> n;
    static bool check(const void* context, const std::uint8_t* data, std::size_t b, int k) {
        const auto& needle = static_cast<const Needles*>(context)->n[static_cast<std::size_t>(k)];
        return std::memcmp(data + b, needle.data(), needle.size()) == 0;
    }
};

BytePair endsOf(const std::vector<std::uint8_t>& needle) {
    return {0, needle.size() - 1, needle.front(), 0xFF, needle.back(), 0xFF};
}

// The first start (then needle) where one of the needles lies whole before end, the slow way.
std::pair<std::size_t, int> naive(const std::vector<std::uint8_t>& hay, std::size_t end,
                                  const Needles& needles) {
    for (std::size_t b = 0; b < end; ++b)
        for (int k = 0; k < static_cast<int>(needles.n.size()); ++k) {
            const auto& needle = needles.n[static_cast<std::size_t>(k)];
            if (b + needle.size() <= hay.size() && std::equal(needle.begin(), needle.end(), hay.begin() + b))
                return {b, k};
        }
    return {end, -1};
}

// One and two needles of every length up to 40, on haystacks around the 32- and 64-byte steps, with a
// two-letter alphabet so that candidates are common and most of them false.
TEST(ByteSearch, AgreesWithTheSlowWayForOneAndTwoNeedles) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> bit(0, 1);
    auto random = [&](std::size_t n) {
        std::vector<std::uint8_t> v(n);
        for (auto& b : v) b = static_cast<std::uint8_t>('a' + bit(rng));
        return v;
    };
    for (std::size_t n = 1; n < 140; ++n) {
        const auto hay = random(n);
        for (std::size_t m = 1; m <= 40 && m <= n; ++m) {
            for (int count : {1, 2}) {
                Needles needles{{random(m), random(std::min(n, m + 1))}};
                needles.n.resize(static_cast<std::size_t>(count));
                BytePair pairs[2] = {endsOf(needles.n[0]), endsOf(needles.n.back())};
                std::size_t longest = 0;
                for (const auto& needle : needles.n) longest = std::max(longest, needle.size());
                const std::size_t end = n - longest + 1;
                int k = -1;
                const std::size_t got =
                    findPaired(hay.data(), 0, end, pairs, count, &Needles::check, &needles, k);
                const auto want = naive(hay, end, needles);
                ASSERT_EQ(got, want.first) << "n " << n << " m " << m << " count " << count;
                if (got != end) {
                    ASSERT_EQ(k, want.second);
                }
            }
        }
    }
}

TEST(ByteSearch, MaskedPairsTestOneHexDigit) {
    std::vector<std::uint8_t> hay(300, 0x11);
    hay[200] = 0xA7;  // high digit A
    hay[250] = 0x3A;  // low digit A
    const BytePair pairs[2] = {{0, 0, 0xA0, 0xF0, 0xA0, 0xF0}, {0, 0, 0x0A, 0x0F, 0x0A, 0x0F}};
    auto any = [](const void*, const std::uint8_t*, std::size_t, int) { return true; };
    int k = -1;
    EXPECT_EQ(findPaired(hay.data(), 0, 300, pairs, 2, any, nullptr, k), 200u);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(findPaired(hay.data(), 201, 300, pairs, 2, any, nullptr, k), 250u);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(findPaired(hay.data(), 251, 300, pairs, 2, any, nullptr, k), 300u);
}

TEST(ByteSearch, FindsAtTheVeryEndAndNotPastIt) {
    std::vector<std::uint8_t> hay(1000, 0);
    Needles needles{{{1, 2, 3}}};
    hay[997] = 1, hay[998] = 2, hay[999] = 3;
    const BytePair pair = endsOf(needles.n[0]);
    int k = -1;
    EXPECT_EQ(findPaired(hay.data(), 0, 998, &pair, 1, &Needles::check, &needles, k), 997u);
    EXPECT_EQ(findPaired(hay.data(), 0, 997, &pair, 1, &Needles::check, &needles, k), 997u);
    EXPECT_EQ(findPaired(hay.data(), 998, 998, &pair, 1, &Needles::check, &needles, k), 998u);
}

// Counting without visiting each match gives what visiting them gives, for every text whose quick test
// decides a match whole, over dense random bytes and at every limit around the 32-byte steps; the other
// texts are not counted that way.
TEST(SearchPatternCount, CountsDenseMatchesAsVisitingThemDoes) {
    std::mt19937 rng(41);
    std::vector<std::uint8_t> data(300);
    for (auto& b : data) b = "\x00\x4d\x5a\x0d\x40"[rng() % 5];
    const struct {
        SearchKind kind;
        const char* text;
        bool decided;
    } cases[] = {
        {SearchKind::Hex, "00", true},     {SearchKind::Hex, "0", true},    {SearchKind::Hex, "4d", true},
        {SearchKind::Hex, "d5", true},     {SearchKind::Ascii, "MZ", true}, {SearchKind::Ascii, "M", true},
        {SearchKind::Hex, "4d5a", false},  {SearchKind::Hex, "000", false}, {SearchKind::Ascii, "  ", false},
        {SearchKind::Ascii, "MZM", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SearchPattern pattern(c.kind, c.text);
        for (std::size_t len :
             {std::size_t{0}, std::size_t{1}, std::size_t{31}, std::size_t{64}, std::size_t{300}})
            for (std::size_t before = 0; before <= len + 1; before += 7) {
                std::array<std::uint64_t, 2> visited{0, 0};
                pattern.forEach(data.data(), len, 0, [&](const SearchPattern::Match& m) {
                    if (m.byte >= before) return false;
                    ++visited[m.textPos % pattern.unitsPerByte()];
                    return true;
                });
                const auto counted = pattern.countBefore(data.data(), len, before);
                ASSERT_EQ(counted.has_value(), c.decided);
                if (counted) {
                    EXPECT_EQ(*counted, visited) << len << " " << before;
                }
            }
    }
}

}  // namespace
}  // namespace zpeek::test
