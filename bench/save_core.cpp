// Saves a range of a file as Save Selection does and prints the time it took:
// save_core FILE OFFSET LENGTH OUT (0-based offset and length in bytes, decimal). Exits 1 with the
// program's message on standard error when it refuses or fails; OUT is then as it was.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "PosixFileTable.h"
#include "PosixSaveTarget.h"
#include "RangeSave.h"

using namespace zpeek;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FILE OFFSET LENGTH OUT\n", argv[0]);
        return 2;
    }
    try {
        PosixFileTable files;
        files.open(1, argv[1]);
        PosixSaveTarget target;
        const auto t0 = std::chrono::steady_clock::now();
        RangeSave save(files, 1, std::strtoll(argv[2], nullptr, 10), std::strtoll(argv[3], nullptr, 10),
                       target, argv[4]);
        while (!save.step(std::chrono::steady_clock::now() + std::chrono::milliseconds(20))) {
        }
        std::printf("seconds %.4f saved %lld\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                    static_cast<long long>(save.saved()));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
