// The checksums of a file, or of a range of it, as the viewer's core computes them, and the time it took:
// checksum_core FILE [OFFSET LENGTH] (0-based offset and length in bytes, decimal; none: the whole file).
// Prints "crc32 HEX", "md5 HEX", "sha1 HEX", "sha256 HEX", "sha512 HEX", then "seconds S".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "PosixFileTable.h"
#include "RangeChecksums.h"

using namespace zpeek;

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s FILE [OFFSET LENGTH]\n", argv[0]);
        return 2;
    }
    try {
        PosixFileTable files;
        files.open(1, argv[1]);
        const std::int64_t offset = argc == 4 ? std::strtoll(argv[2], nullptr, 10) : 0;
        const std::int64_t length = argc == 4 ? std::strtoll(argv[3], nullptr, 10) : files.length(1);
        const auto t0 = std::chrono::steady_clock::now();
        RangeChecksums sums(files, 1, offset, length);
        while (!sums.step(std::chrono::steady_clock::now() + std::chrono::milliseconds(20))) {
        }
        const RangeChecksums::Sums s = sums.sums();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("crc32 %s\nmd5 %s\nsha1 %s\nsha256 %s\nsha512 %s\nseconds %.4f\n", s.crc32.c_str(),
                    s.md5.c_str(), s.sha1.c_str(), s.sha256.c_str(), s.sha512.c_str(), seconds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "checksum_core: %s\n", e.what());
        return 1;
    }
}
