// libFuzzer target over the scan for embedded files: the input is a file, scanned whole with its zero runs
// as holes or as data, and from a place within it; nothing may crash, hang or grow without bound, and
// every find must lie in the file, in order, the same with holes as without, and the same as judging every
// place on its own finds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "EmbeddedScan.h"
#include "EveryPlaceFinds.h"
#include "FuzzCheck.h"
#include "MemoryFiles.h"

using namespace zpeek;
using namespace zpeek::test;

namespace {

std::vector<std::tuple<std::int64_t, std::int64_t, const EmbeddedFormat*>> finds(const std::string& bytes,
                                                                                 std::int64_t holes,
                                                                                 std::int64_t from,
                                                                                 unsigned threads = 1) {
    MemoryFiles files;
    files.holesFrom = holes;
    files.add("/f", bytes);
    files.open(1, "/f");
    EmbeddedScan scan(files, 1, from, threads);
    std::vector<std::tuple<std::int64_t, std::int64_t, const EmbeddedFormat*>> out;
    while (!scan.step(EmbeddedScan::Clock::time_point::max(),
                      [&](const EmbeddedScan::Find& f) { out.emplace_back(f.offset, f.length, f.format); })) {
    }
    return out;
}

// The finds as judging every place alone gives them, sorted, as finds of two formats at one offset may come
// in either order.
std::vector<std::tuple<std::int64_t, std::int64_t, const EmbeddedFormat*>> everyPlace(
    const std::string& bytes) {
    std::vector<std::tuple<std::int64_t, std::int64_t, const EmbeddedFormat*>> out;
    for (const EmbeddedScan::Find& f : everyPlaceFinds(bytes)) out.emplace_back(f.offset, f.length, f.format);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto whole = finds(bytes, 0, 0);
    std::int64_t last = -1;
    for (const auto& [offset, length, format] : whole) {
        check(offset >= last && offset >= 0 && offset < static_cast<std::int64_t>(size),
              "finds lie in order in the file");
        check(length == -1 || (length > 0 && offset + length <= static_cast<std::int64_t>(size)),
              "a length lies within the file");
        last = offset;
    }
    auto sorted = whole;
    std::sort(sorted.begin(), sorted.end());
    check(sorted == everyPlace(bytes), "the scan finds what judging every place alone finds");
    check(finds(bytes, 16, 0) == whole, "holes give what zeros give");
    check(finds(bytes, 0, 0, 2) == whole, "two threads give what one gives");
    const auto from = static_cast<std::int64_t>(size / 2);
    std::vector<std::tuple<std::int64_t, std::int64_t, const EmbeddedFormat*>> later;
    for (const auto& f : finds(bytes, 0, from)) later.push_back(f);
    for (const auto& f : later) check(std::get<0>(f) >= from, "a scan from a place finds nothing before it");
    return 0;
}
