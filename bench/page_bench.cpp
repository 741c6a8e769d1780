// ReadPage + ShowPage per page, and opening a large sparse file, on a surface that draws nothing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "NullViewer.h"
#include "PosixFileTable.h"

namespace zpeek::bench {
namespace {

// The size comes from ftruncate, so all but the five bytes at offset 100 is a hole and even 64 GiB
// takes next to no disk. The caller unlinks the path.
std::string sparseFile(std::int64_t size) {
    std::string path = "/tmp/zpeek-bench-sparse-" + std::to_string(size);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, size) != 0 || ::pwrite(fd, "Zpeek", 5, 100) != 5) std::abort();
    ::close(fd);
    return path;
}

void ReadAndShowPage(benchmark::State& state) {
    const std::string path = sparseFile(64 << 20);
    PosixFileTable files;
    NullSurface surface;
    NullServices services;
    zPeek z(surface, files, services, services, services);
    z.openAndShow(path);
    double pos = 1;
    for (auto _ : state) {
        z.state().ReadPos = pos;
        z.ReadPage();
        z.ShowPage();
        // Moves on 800 bytes a round and returns to 1 once past 60,000,000, well short of the
        // file's 67,108,864 bytes, so no round reads at the end.
        pos = pos > 60e6 ? 1 : pos + 800;
    }
    state.SetItemsProcessed(state.iterations());
    ::unlink(path.c_str());
}
BENCHMARK(ReadAndShowPage);

void OpenSparseAndShowFirstPage(benchmark::State& state) {
    // The argument is in GiB; range() is 64-bit, so 64 << 30 does not overflow.
    const std::string path = sparseFile(state.range(0) << 30);
    PosixFileTable files;
    NullSurface surface;
    NullServices services;
    zPeek z(surface, files, services, services, services);
    for (auto _ : state) z.openAndShow(path);
    // A failed open could pass for a fast one, so the result is checked after the timed loop.
    if (services.messages != 0 || surface.byteOffset != "800") state.SkipWithError("open failed");
    ::unlink(path.c_str());
}
BENCHMARK(OpenSparseAndShowFirstPage)->Arg(1)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zpeek::bench

BENCHMARK_MAIN();
