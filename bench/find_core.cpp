// Runs Find all, Previous or a first match through the viewer core on a real file and prints the time,
// the count (or the page Previous lands on, or the first match's offset), how many matches Find all
// listed and the process's peak memory.
// Usage: find_core FILE PATTERN all|previous|first [KIND]; KIND is ascii (the default) or hex, the
// searches of the Locate box, or one of Find's: hexw, text:cp437|utf8|utf16le|utf16be[:nocase],
// number:i8|u8|i16|u16|i32|u32|i64|u64|f32|f64:le|be[:aligned], or regex. Previous starts from the last page
// of the file; first prints "first OFFSET" (0-based) or "first none".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FindAll.h"
#include "FindPattern.h"
#include "NullViewer.h"
#include "PeakMemory.h"
#include "PosixFileTable.h"
#include "RegexScan.h"

using namespace zpeek;

namespace {

std::vector<std::string> fields(const std::string& kind) {
    std::vector<std::string> out;
    std::stringstream in(kind);
    for (std::string f; std::getline(in, f, ':');) out.push_back(f);
    return out;
}

// Find's request for KIND, or nothing when KIND is not one of Find's.
std::optional<FindRequest> request(const std::string& kind, const std::string& text) {
    const std::vector<std::string> f = fields(kind);
    FindRequest r;
    r.text = text;
    if (f.size() == 1 && f[0] == "hexw") return r;
    if (f.size() == 1 && f[0] == "regex") {
        r.kind = FindKind::Regex;
        return r;
    }
    if (f.size() >= 2 && f[0] == "text") {
        static const std::map<std::string, TextEncoding> encodings = {{"cp437", TextEncoding::Cp437},
                                                                      {"utf8", TextEncoding::Utf8},
                                                                      {"utf16le", TextEncoding::Utf16Le},
                                                                      {"utf16be", TextEncoding::Utf16Be}};
        if (!encodings.count(f[1]) || (f.size() == 3 && f[2] != "nocase") || f.size() > 3)
            return std::nullopt;
        r.kind = FindKind::Text;
        r.encoding = encodings.at(f[1]);
        r.matchCase = f.size() < 3;
        return r;
    }
    if ((f.size() == 3 || (f.size() == 4 && f[3] == "aligned")) && f[0] == "number") {
        static const std::map<std::string, NumberType> types = {
            {"i8", NumberType::I8},   {"u8", NumberType::U8},   {"i16", NumberType::I16},
            {"u16", NumberType::U16}, {"i32", NumberType::I32}, {"u32", NumberType::U32},
            {"i64", NumberType::I64}, {"u64", NumberType::U64}, {"f32", NumberType::F32},
            {"f64", NumberType::F64}};
        if (!types.count(f[1]) || (f[2] != "le" && f[2] != "be")) return std::nullopt;
        r.kind = FindKind::Number;
        r.type = types.at(f[1]);
        r.bigEndian = f[2] == "be";
        r.aligned = f.size() == 4;
        return r;
    }
    return std::nullopt;
}

// A regular expression's matches as re.finditer finds them: every one, the last before the end, or the
// first; whole, with no pauses.
int runRegex(const char* path, const std::shared_ptr<const RegexPattern>& regex, const std::string& what) {
    PosixFileTable files;
    files.open(1, path);
    const std::int64_t length = files.length(1);
    const auto t0 = std::chrono::steady_clock::now();
    const auto forever = RegexScan::Clock::time_point::max();
    RegexScan::Found found;
    std::optional<RegexScan::Match> last;
    if (what == "previous") {
        std::int64_t reached = 0;
        last = RegexScan::lastBefore(regex, files, 1, length, length, forever, reached);
    } else {
        found.first = what == "first";
        const char* piece = std::getenv("ZPEEK_REGEX_PIECE");  // for trying piece sizes
        RegexScan(regex, files, 1, 0, piece ? std::strtoull(piece, nullptr, 0) : std::size_t{4} << 20,
                  std::getenv("ZPEEK_REGEX_ONE") ? 1 : 2)
            .run(length, forever, found);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (what == "first") {
        if (!found.listed.empty())
            std::printf("first %lld\n", static_cast<long long>(found.listed[0].offset));
        else
            std::printf("first none\n");
        std::printf("seconds %.4f peak_kib %ld\n", s, bench::peakKib());
    } else {
        const long long result = what == "previous" ? (last ? last->offset : -1) : found.count;
        std::printf("seconds %.4f result %lld listed %zu peak_kib %ld\n", s, result, found.listed.size(),
                    bench::peakKib());
    }
    return 0;
}

// Find's patterns through the scanner alone: every match, the last before the end, or the first.
int runFind(const char* path, const SearchPattern& pattern, const std::string& what) {
    PosixFileTable files;
    files.open(1, path);
    const std::int64_t length = files.length(1);
    PageScanner scanner(4 << 20, 2);
    const auto t0 = std::chrono::steady_clock::now();
    const auto forever = PageScanner::Clock::time_point::max();
    std::int64_t result = 0;
    std::size_t listed = 0;
    std::optional<std::int64_t> first;
    if (what == "all") {
        PageScanner::AllMatches all;
        scanner.countMatches(files, 1, pattern, 0, length, forever, all);
        result = all.count;
        listed = all.hits.size();
    } else if (what == "previous") {
        std::int64_t reached = 0;
        result = scanner.lastMatch(files, 1, pattern, length, length, forever, reached).value_or(-1);
    } else {
        PageScanner::AllMatches one;
        one.keep = 1;
        // The first match: counted piece by piece until one is listed.
        for (std::int64_t at = 0; at < length && one.hits.empty();) {
            const std::int64_t to = std::min(length, at + (std::int64_t{64} << 20));
            scanner.countMatches(files, 1, pattern, at, to, forever, one);
            at = to;
        }
        if (!one.hits.empty()) first = one.hits.front().offset;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (what == "first") {
        if (first)
            std::printf("first %lld\n", static_cast<long long>(*first));
        else
            std::printf("first none\n");
        std::printf("seconds %.4f peak_kib %ld\n", s, bench::peakKib());
    } else {
        std::printf("seconds %.4f result %lld listed %zu peak_kib %ld\n", s, static_cast<long long>(result),
                    listed, bench::peakKib());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FILE PATTERN all|previous|first [KIND]\n", argv[0]);
        return 2;
    }
    const std::string what = argv[3], kindName = argc > 4 ? argv[4] : "ascii";
    if (kindName != "ascii" && kindName != "hex") {
        const auto r = request(kindName, argv[2]);
        if (!r) {
            std::fprintf(stderr, "find_core: unknown KIND %s\n", kindName.c_str());
            return 2;
        }
        const FindPattern p = makeFindPattern(*r);
        if (!p.usable()) {
            std::fprintf(stderr, "find_core: %s\n", p.error.c_str());
            return 2;
        }
        try {
            if (p.regex) return runRegex(argv[1], p.regex, what);
            return runFind(argv[1], *p.pattern, what);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "find_core: %s\n", e.what());
            return 1;
        }
    }
    const bool previous = what == "previous";
    const SearchKind kind = kindName == "hex" ? SearchKind::Hex : SearchKind::Ascii;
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
