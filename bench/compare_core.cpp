// Two files compared as the viewer's core compares them, this file's byte x against the other's x + DELTA:
//   compare_core FILE OTHER first [DELTA]     prints "first OFFSET" (0-based, of FILE) or "first none"
//   compare_core FILE OTHER last [DELTA]      prints "last OFFSET", the last difference before the end, or
//                                             "last none"
//   compare_core FILE OTHER all [DELTA]       prints "runs N bytes M", then "OFFSET LENGTH" for each of the
//                                             first 100,000 runs
//   compare_core FILE OTHER realign OFFSET    prints "delta D" or "delta none"
// then "seconds S" and "peak_kib K".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "FileCompare.h"
#include "PeakMemory.h"
#include "PosixFileTable.h"

using namespace zpeek;

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5 ||
        (std::strcmp(argv[3], "first") != 0 && std::strcmp(argv[3], "last") != 0 &&
         std::strcmp(argv[3], "all") != 0 && std::strcmp(argv[3], "realign") != 0)) {
        std::fprintf(stderr, "usage: compare_core FILE OTHER first|last|all [DELTA] | realign OFFSET\n");
        return 2;
    }
    try {
        PosixFileTable files;
        files.open(1, argv[1]);
        files.open(2, argv[2]);
        const std::string what = argv[3];
        const long long number = argc > 4 ? std::strtoll(argv[4], nullptr, 10) : 0;
        const auto t0 = std::chrono::steady_clock::now();
        FileCompare compare(files, 1, 2, what == "realign" ? 0 : number);
        if (what == "first") {
            std::int64_t reached = 0;
            const auto first =
                compare.firstDifference(compare.begin(), FileCompare::Clock::time_point::max(), reached);
            if (first)
                std::printf("first %lld\n", static_cast<long long>(*first));
            else
                std::printf("first none\n");
        } else if (what == "last") {
            std::int64_t reached = 0;
            const auto last =
                compare.lastWhere(compare.end(), true, FileCompare::Clock::time_point::max(), reached);
            if (last)
                std::printf("last %lld\n", static_cast<long long>(*last));
            else
                std::printf("last none\n");
        } else if (what == "all") {
            FileCompare::Differences all;
            compare.countDifferences(compare.begin(), FileCompare::Clock::time_point::max(), all);
            std::printf("runs %lld bytes %lld\n", static_cast<long long>(all.runs),
                        static_cast<long long>(all.bytes));
            for (const FileCompare::Run& r : all.listed)
                std::printf("%lld %lld\n", static_cast<long long>(r.offset),
                            static_cast<long long>(r.length));
        } else {
            const auto delta = compare.realign(number);
            if (delta)
                std::printf("delta %lld\n", static_cast<long long>(*delta));
            else
                std::printf("delta none\n");
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("seconds %.4f\npeak_kib %ld\n", s, bench::peakKib());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "compare_core: %s\n", e.what());
        return 1;
    }
}
