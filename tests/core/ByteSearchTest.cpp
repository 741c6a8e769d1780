#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ByteSearch.h"

namespace zpeek::test {
namespace {

// Against std::search on every needle length up to 40 and haystacks around the 32-byte steps, with a
// two-letter alphabet so that first-and-last-byte candidates are common and most of them false.
TEST(ByteSearch, AgreesWithStdSearch) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> bit(0, 1);
    for (std::size_t n = 0; n < 140; ++n) {
        std::vector<std::uint8_t> hay(n);
        for (auto& b : hay) b = static_cast<std::uint8_t>('a' + bit(rng));
        for (std::size_t m = 1; m <= 40; ++m) {
            std::vector<std::uint8_t> needle(m);
            for (auto& b : needle) b = static_cast<std::uint8_t>('a' + bit(rng));
            const auto expected = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
            const std::uint8_t* got = findBytes(hay.data(), n, needle.data(), m);
            const std::size_t want = static_cast<std::size_t>(expected - hay.begin());
            ASSERT_EQ(got ? static_cast<std::size_t>(got - hay.data()) : n, want) << "n " << n << " m " << m;
        }
    }
}

TEST(ByteSearch, FindsAtTheVeryEndAndNotPastIt) {
    std::vector<std::uint8_t> hay(1000, 0);
    const std::uint8_t needle[] = {1, 2, 3};
    hay[997] = 1, hay[998] = 2, hay[999] = 3;
    EXPECT_EQ(findBytes(hay.data(), 1000, needle, 3), hay.data() + 997);
    EXPECT_EQ(findBytes(hay.data(), 999, needle, 3), nullptr);
}

}  // namespace
}  // namespace zpeek::test
