// libFuzzer target over Find's regular expressions: the input's first byte is the length of an
// expression, which follows, and the rest is the file. An expression both engines take is scanned for as
// Find all scans, with and without holes and in small pieces, and must find what RE2 finds over the whole
// file held in memory; nothing may crash, hang or grow without bound.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "MemoryFiles.h"
#include "RegexScan.h"
#include "RegexSyntax.h"
#include "WholeTextMatches.h"

using namespace zpeek;
using namespace zpeek::test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t n = std::min<std::size_t>(data[0], size - 1);
    const std::string pattern(reinterpret_cast<const char*>(data + 1), n);
    const std::string file(reinterpret_cast<const char*>(data + 1 + n), size - 1 - n);
    const auto compiled = RegexPattern::compile(pattern);
    if (!compiled.regex) return 0;
    const auto tree = RegexSyntax::parse(pattern);
    const auto want = wholeTextMatches(tree ? RegexSyntax::canonical(*tree) : pattern, file);
    for (const std::int64_t holes : {std::int64_t{0}, std::int64_t{3}}) {
        for (const unsigned threads : {1u, 2u})
            for (const std::size_t keep : {std::size_t{100000}, std::size_t{2}}) {
                MemoryFiles files;
                files.holesFrom = holes;
                files.add("/f", file);
                files.open(1, "/f");
                RegexScan scan(compiled.regex, files, 1, 0, 97, threads);
                RegexScan::Found found;
                found.keep = keep;
                while (!scan.run(static_cast<std::int64_t>(file.size()), RegexScan::Clock::time_point::max(),
                                 found)) {
                }
                // Listed one by one, and past the listing counted many at a time.
                const std::vector<RegexScan::Match> first(want.begin(),
                                                          want.begin() + std::min(keep, want.size()));
                check(found.listed == first, "scan = RE2 over the whole file");
                check(found.count == static_cast<std::int64_t>(want.size()), "count = RE2's");
                check(want.empty() || found.last == want.back(), "last = RE2's");
            }
    }
    return 0;
}
