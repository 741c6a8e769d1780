// A byte class counts and marks the bytes of a text that are in it, many at a time: the same as asking
// byte by byte, for classes of one run of values, several, and too many to test run by run, over texts
// of every length around a register's, and over long stretches of one byte, where a per-byte count
// carried too far would wrap.
#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <string>
#include <vector>

#include "ByteClass.h"

namespace zpeek::test {
namespace {

std::bitset<256> valuesOf(const std::string& spans) {
    std::bitset<256> b;
    for (std::size_t i = 0; i + 1 < spans.size(); i += 2)
        for (unsigned v = static_cast<unsigned char>(spans[i]); v <= static_cast<unsigned char>(spans[i + 1]);
             ++v)
            b.set(v);
    return b;
}

TEST(ByteClass, CountsAndMarksWhatEachByteSays) {
    std::bitset<256> odd, scattered;
    for (unsigned v = 1; v < 256; v += 2) odd.set(v);
    // Each high nibble holding low nibbles of its own: too many kinds for a table of nibbles.
    for (unsigned v = 0; v < 256; ++v)
        if ((v * 2654435761u >> 7) % 3 == 0) scattered.set(v);
    const std::bitset<256> classes[] = {
        valuesOf("az"),                        // one run
        valuesOf(std::string("\x00\x00", 2)),  // the zero byte alone
        valuesOf("09AZaz__"),                  // a few runs
        valuesOf(std::string("\x80\xff", 2)),  // the high half
        valuesOf(std::string("\x00\x7f", 2)),  // the low half
        valuesOf(std::string("\x01\xff", 2)),  // all but zero
        odd,                                   // too many runs to test one by one
        scattered,                             // and a set that no table of nibbles can tell
        ~std::bitset<256>(),                   // every byte
        std::bitset<256>(),                    // none
    };
    std::mt19937 random(5);
    std::vector<std::string> texts;
    for (const std::size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 1000, 4097})
        for (int k = 0; k < 3; ++k) {
            std::string t(n, '\0');
            for (char& c : t) c = static_cast<char>(random() % 4 == 0 ? 'a' : random() % 256);
            texts.push_back(t);
        }
    // Runs of one byte longer than 255 registers of any width, at an offset that is not a register's.
    for (const char c : {'a', '\0', '\xff', '5'}) texts.push_back("x" + std::string(40000, c) + "yz");

    for (const auto& bytes : classes) {
        const ByteClass cls(bytes);
        for (const std::string& text : texts) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
            std::int64_t want = 0;
            std::vector<std::uint64_t> wantMarks((text.size() + 63) / 64, 0);
            for (std::size_t i = 0; i < text.size(); ++i)
                if (bytes[static_cast<unsigned char>(text[i])]) {
                    ++want;
                    wantMarks[i / 64] |= std::uint64_t{1} << (i % 64);
                }
            SCOPED_TRACE(bytes.to_string().substr(0, 32) + " length " + std::to_string(text.size()));
            EXPECT_EQ(cls.count(p, text.size()), want);
            std::vector<std::uint64_t> marks(wantMarks.size(), 0xdeadbeef);
            cls.mark(p, text.size(), marks.data());
            EXPECT_EQ(marks, wantMarks);
        }
    }
}

}  // namespace
}  // namespace zpeek::test
