// The strings of a file as the viewer's core finds them: strings_core FILE N [utf16] prints every run of
// at least N printable characters as `strings -a -n N -t d` does (the decimal offset right-aligned in 7
// columns, a space, the text), and nothing else.
#include <unistd.h>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "PosixFileTable.h"
#include "StringsFinder.h"

using namespace zpeek;

namespace {

// Output gathered in a large buffer and each line written by hand: millions of short lines cost little
// more than their bytes.
class Out {
public:
    Out() : m_buf(kFlushAt + 64) {}
    ~Out() { flush(); }
    void line(std::int64_t offset, std::string_view text) {
        if (m_used + 32 + text.size() > m_buf.size()) {
            flush();
            if (32 + text.size() > m_buf.size()) m_buf.resize(32 + text.size());
        }
        char* p = m_buf.data() + m_used;
        p = offsetField(p, static_cast<std::uint64_t>(offset));
        *p++ = ' ';
        copy(p, text.data(), text.size());
        p += text.size();
        *p++ = '\n';
        m_used = static_cast<std::size_t>(p - m_buf.data());
        if (m_used >= kFlushAt) flush();
    }
    void flush() {
        for (std::size_t at = 0; at < m_used;) {
            const ssize_t n = ::write(1, m_buf.data() + at, m_used - at);
            if (n <= 0) std::exit(1);
            at += static_cast<std::size_t>(n);
        }
        m_used = 0;
    }

private:
    // The eight decimal digits of v < 10^8, one a byte in the order they are written, as numbers 0-9: the
    // halves, quarters and digits are split off in the lanes of one word at a time.
    static std::uint64_t eightDigits(std::uint64_t v) {
        std::uint64_t y = v / 10000 | (v % 10000) << 32;
        const std::uint64_t hundreds = ((y * 10486) >> 20) & 0x0000007F0000007FULL;
        y = hundreds | (y - hundreds * 100) << 16;
        const std::uint64_t tens = ((y * 103) >> 10) & 0x000F000F000F000FULL;
        return tens | (y - tens * 10) << 8;
    }

    // How many decimal digits v has: from its bit length, then one comparison.
    static int decimalDigits(std::uint64_t v) {
        static constexpr auto kPowers = [] {
            std::array<std::uint64_t, 20> t{};
            t[0] = 1;
            for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
            return t;
        }();
        const int t = ((64 - __builtin_clzll(v | 1)) * 1233) >> 12;
        return t + 1 - (v < kPowers[static_cast<std::size_t>(t)] ? 1 : 0);
    }

    // Writes v right-aligned in at least 7 columns, as strings -t d does; returns the end. Where the next
    // line starts depends only on the count of digits, not on working them out.
    static char* offsetField(char* p, std::uint64_t v) {
        constexpr std::uint64_t kZeros = 0x3030303030303030ULL, kSpaces = 0x2020202020202020ULL;
        const int digits = decimalDigits(v);
        if (digits <= 8) {
            // Bytes before the first digit (the last one counts, for 0) become spaces.
            const int lead = 8 - digits;
            const std::uint64_t blank = lead ? ~std::uint64_t{0} >> (64 - 8 * lead) : 0;
            const std::uint64_t text = ((eightDigits(v) | kZeros) & ~blank) | (kSpaces & blank);
            const int skip = digits == 8 ? 0 : 1;  // eight digits take eight columns, fewer take seven
            std::memcpy(p, reinterpret_cast<const char*>(&text) + skip, 8);
            return p + 8 - skip;
        }
        if (digits <= 16) {
            const int lead = 16 - digits;
            const std::uint64_t high = (eightDigits(v / 100000000) | kZeros) >> (8 * lead);
            const std::uint64_t low = eightDigits(v % 100000000) | kZeros;
            std::memcpy(p, &high, 8);
            std::memcpy(p + 8 - lead, &low, 8);
            return p + digits;
        }
        return std::to_chars(p, p + 24, v).ptr;
    }

    // Most runs are short: two overlapping copies of a fixed size each do without a call.
    static void copy(char* to, const char* from, std::size_t n) {
        if (n >= 8 && n <= 16) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else {
            std::memcpy(to, from, n);
        }
    }

    static constexpr std::size_t kFlushAt = 1 << 20;
    std::vector<char> m_buf;
    std::size_t m_used = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "utf16") == 0)) {
        std::fprintf(stderr, "usage: strings_core FILE N [utf16]\n");
        return 2;
    }
    try {
        PosixFileTable files;
        files.open(1, argv[1]);
        StringsFinder finder(files, 1, 0, files.length(1), std::atoi(argv[2]), argc == 4);
        Out out;
        const auto never = std::chrono::steady_clock::time_point::max();
        finder.step(never, [&](std::int64_t offset, std::string_view text) { out.line(offset, text); });
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "strings_core: %s\n", e.what());
        return 1;
    }
}
