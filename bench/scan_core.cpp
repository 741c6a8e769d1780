// Every embedded file found in FILE (from 0-based offset FROM on), as the viewer's core finds them:
// scan_core FILE [FROM] prints the lines of
// zpeek --scan (OFFSET<TAB>LENGTH<TAB>FORMAT<TAB>DESCRIPTION, the first 100,000), then "found N" (all found,
// listed or not), "seconds S" and "peak_kib K". scan_core --type FILE prints libmagic's words for FILE as
// the window's status bar gives them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "EmbeddedListing.h"
#include "PeakMemory.h"
#include "PosixFileTable.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: scan_core FILE [FROM] | scan_core --type FILE\n");
        return 2;
    }
    if (std::string(argv[1]) == "--type" && argc == 3) {
        try {
            zpeek::PosixFileTable files;
            files.open(1, argv[2]);
            std::printf("%s\n", zpeek::FileTypeWords::describe(files, 1, 0).c_str());
        } catch (const zpeek::FileError& e) {
            std::fprintf(stderr, "scan_core: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    const auto t0 = std::chrono::steady_clock::now();
    std::int64_t found = 0;
    try {
        zpeek::PosixFileTable files;
        files.open(1, argv[1]);
        found =
            zpeek::printEmbedded(files, 1, stdout, 100000, argc == 3 ? std::strtoll(argv[2], nullptr, 0) : 0);
    } catch (const zpeek::FileError& e) {
        std::fprintf(stderr, "scan_core: %s\n", e.what());
        return 1;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("found %lld\nseconds %.4f\npeak_kib %ld\n", static_cast<long long>(found), s,
                zpeek::bench::peakKib());
    return 0;
}
