// The strings of a file as the viewer's core finds them: strings_core FILE N [utf16] prints every run of
// at least N printable characters as `strings -a -n N -t d` does (the decimal offset right-aligned in 7
// columns, a space, the text), and nothing else.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "PosixFileTable.h"
#include "StringsFinder.h"

using namespace zpeek;

namespace {

// Output gathered in a large buffer: millions of short lines cost little more than their bytes.
class Out {
public:
    ~Out() { flush(); }
    void line(std::int64_t offset, std::string_view text) {
        char digits[24];
        int n = 0;
        auto v = static_cast<unsigned long long>(offset);
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        for (int pad = n; pad < 7; ++pad) m_buf += ' ';
        while (n) m_buf += digits[--n];
        m_buf += ' ';
        m_buf.append(text);
        m_buf += '\n';
        if (m_buf.size() >= (1 << 20)) flush();
    }
    void flush() {
        std::fwrite(m_buf.data(), 1, m_buf.size(), stdout);
        m_buf.clear();
    }

private:
    std::string m_buf;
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
