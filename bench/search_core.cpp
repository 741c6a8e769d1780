// Runs one search through the viewer core on a real file and prints its time and the process's peak
// memory: search_core FILE TEXT ascii|hex [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "NullViewer.h"
#include "PeakMemory.h"
#include "PosixFileTable.h"

using namespace zpeek;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FILE TEXT ascii|hex [ROUNDS]\n", argv[0]);
        return 2;
    }
    const bool hex = std::string(argv[3]) == "hex";
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 1;
    PosixFileTable files;
    bench::NullSurface surface;
    bench::NullServices services;
    zPeek z(surface, files, services, services, services);
    // The scan's settings can be varied for experiments: ZPEEK_PIECE and ZPEEK_CHUNK (bytes), ZPEEK_THREADS.
    SearchPacing pacing;
    if (const char* piece = std::getenv("ZPEEK_PIECE")) pacing.scanBlock = std::strtoull(piece, nullptr, 10);
    if (const char* threads = std::getenv("ZPEEK_THREADS"))
        pacing.threads = static_cast<unsigned>(std::atoi(threads));
    if (const char* chunk = std::getenv("ZPEEK_CHUNK")) pacing.readChunk = std::strtoull(chunk, nullptr, 10);
    z.setPacing(pacing);
    z.openAndShow(argv[1]);
    surface.locate = argv[2];
    for (int r = 0; r < rounds; ++r) {
        z.state().ReadPos = 1;
        z.ReadPage();
        z.ShowPage();
        const auto t0 = std::chrono::steady_clock::now();
        hex ? z.mnuHex() : z.mnuAscii();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("seconds %.4f last %s found %s peak_kib %ld\n", s, surface.byteOffset.c_str(),
                    surface.loFile.c_str(), zpeek::bench::peakKib());
    }
    return 0;
}
