// The checksums of a file, or of a range of it, as the viewer's core computes them, and the time it took:
// checksum_core [--only=SUM,...] FILE [OFFSET LENGTH] (0-based offset and length in bytes, decimal; none:
// the whole file). Prints "crc32 HEX", "md5 HEX", "sha1 HEX", "sha256 HEX", "sha512 HEX" (only the sums
// --only names, for timing one against another tool), then "seconds S".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "PosixFileTable.h"
#include "RangeArgs.h"
#include "RangeChecksums.h"

using namespace zpeek;

namespace {

const char* const kNames[] = {"crc32", "md5", "sha1", "sha256", "sha512"};

// The sums a list such as "md5,sha256" names; 0 for a name it does not know.
unsigned parseOnly(const std::string& list) {
    unsigned which = 0;
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        const std::string name = list.substr(from, comma - from);
        unsigned bit = 0;
        for (unsigned i = 0; i < 5; ++i)
            if (name == kNames[i]) bit = 1u << i;
        if (!bit) return 0;
        which |= bit;
        from = comma + 1;
    }
    return which;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned which = RangeChecksums::All;
    if (argc > 1 && std::strncmp(argv[1], "--only=", 7) == 0) {
        which = parseOnly(argv[1] + 7);
        --argc, ++argv;
    }
    if ((argc != 2 && argc != 4) || which == 0) {
        std::fprintf(stderr,
                     "usage: checksum_core [--only=crc32,md5,sha1,sha256,sha512] FILE [OFFSET LENGTH]\n");
        return 2;
    }
    try {
        PosixFileTable files;
        const auto [offset, length] = bench::openRange(files, argc, argv);
        const auto t0 = std::chrono::steady_clock::now();
        RangeChecksums sums(files, 1, offset, length, which);
        while (!sums.step(std::chrono::steady_clock::now() + std::chrono::milliseconds(20))) {
        }
        const RangeChecksums::Sums s = sums.sums();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const std::string* values[] = {&s.crc32, &s.md5, &s.sha1, &s.sha256, &s.sha512};
        for (unsigned i = 0; i < 5; ++i)
            if (which & (1u << i)) std::printf("%s %s\n", kNames[i], values[i]->c_str());
        std::printf("seconds %.4f\n", seconds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "checksum_core: %s\n", e.what());
        return 1;
    }
}
