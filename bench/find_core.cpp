// Runs Find all or Previous through the viewer core on a real file and prints the time, the count (or
// the page Previous lands on), how many matches Find all listed and the process's peak memory.
// Usage: find_core FILE TEXT all|previous [ascii|hex]; Previous starts from the last page of the file.
#include <chrono>
#include <cstdio>
#include <string>

#include "FindAll.h"
#include "NullViewer.h"
#include "PeakMemory.h"
#include "PosixFileTable.h"

using namespace zpeek;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FILE TEXT all|previous [ascii|hex]\n", argv[0]);
        return 2;
    }
    const bool previous = std::string(argv[3]) == "previous";
    const SearchKind kind = argc > 4 && std::string(argv[4]) == "hex" ? SearchKind::Hex : SearchKind::Ascii;
    PosixFileTable files;
    bench::NullSurface surface;
    bench::NullServices services;
    zPeek z(surface, files, services, services, services);
    z.openAndShow(argv[1]);
    surface.locate = argv[2];
    std::int64_t count = 0;
    std::size_t listed = 0;
    const auto t0 = std::chrono::steady_clock::now();
    if (previous) {
        z.LastPage();
        z.state().SearchMode = kind == SearchKind::Hex ? 2 : 1;
        z.mnuPrevious();
        count = static_cast<std::int64_t>(z.state().ReadPos);
    } else if (const auto all = FindAll(z, surface, files, services).run(kind)) {
        count = all->count;
        listed = all->hits.size();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("seconds %.4f result %lld listed %zu peak_kib %ld\n", s, static_cast<long long>(count),
                listed, bench::peakKib());
    return 0;
}
