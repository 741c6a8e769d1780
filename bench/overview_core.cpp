// The overview map of a file as the viewer's core works it out: overview_core FILE SLICES prints
// "seconds S", then a line per slice: "OFFSET LENGTH ENTROPY CLASS" (0-based decimal offset and length,
// the entropy in bits per byte with 3 decimals, the class: hole, zeros, text, random or binary).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "OverviewMap.h"
#include "PosixFileTable.h"

using namespace zpeek;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: overview_core FILE SLICES\n");
        return 2;
    }
    try {
        PosixFileTable files;
        files.open(1, argv[1]);
        const auto t0 = std::chrono::steady_clock::now();
        OverviewMap map(files, 1, files.length(1), std::atoi(argv[2]));
        while (!map.finished()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (map.error()) std::rethrow_exception(map.error());
        const auto slices = map.slices();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("seconds %.4f\n", seconds);
        for (const auto& s : slices)
            std::printf("%lld %lld %.3f %s\n", static_cast<long long>(s.offset),
                        static_cast<long long>(s.length), s.entropy, kindName(s.kind));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "overview_core: %s\n", e.what());
        return 1;
    }
}
