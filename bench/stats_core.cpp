// The byte statistics of a file, or of a range of it, as the viewer's core works them out:
// stats_core FILE [OFFSET LENGTH] (0-based, decimal; none: the whole file) prints 256 lines "BYTE COUNT"
// (the byte in decimal), then "entropy E" (bits per byte) and "seconds S".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "PosixFileTable.h"
#include "RangeArgs.h"
#include "RangeStats.h"

using namespace zpeek;

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: stats_core FILE [OFFSET LENGTH]\n");
        return 2;
    }
    try {
        PosixFileTable files;
        const auto [offset, length] = bench::openRange(files, argc, argv);
        const auto t0 = std::chrono::steady_clock::now();
        RangeStats stats(files, 1, offset, length);
        while (!stats.finished()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (stats.error()) std::rethrow_exception(stats.error());
        const ByteCounts counts = stats.counts();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        for (int b = 0; b < 256; ++b)
            std::printf("%d %llu\n", b, static_cast<unsigned long long>(counts.count(b)));
        std::printf("entropy %.6f\nseconds %.4f\n", counts.entropy(), seconds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stats_core: %s\n", e.what());
        return 1;
    }
}
