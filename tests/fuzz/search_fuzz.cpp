// libFuzzer target over the page reader, the scroll procedures and the search. The input chooses a
// search text, its kind, a start position and scroll moves; the rest of it is the file. Each run checks
// the rows' shape after every step and that the fast scan stops where the plain page walk stops.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "PageScanner.h"
#include "ReferenceWalk.h"
#include "Viewer.h"

using namespace zpeek;
using namespace zpeek::test;

namespace {

struct Input {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t byte() { return n ? (--n, *p++) : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    std::string bytes(std::size_t k) {
        k = std::min(k, n);
        std::string s(reinterpret_cast<const char*>(p), k);
        p += k, n -= k;
        return s;
    }
};

void checkRows(Viewer& v) {
    const auto& s = v.st();
    check(s.AsciiRow.size() == 800 && s.HighRow.size() == 800 && s.LowRow.size() == 800, "rows of 800");
    check(s.HexText.size() <= 1600 && s.HexText.size() % 2 == 0, "hex text of the bytes read");
    for (int line = 1; line <= 24; ++line)
        check(v.surface.text(hexLine(line)).size() == 100, "row box of 100");
}

struct Outcome {
    std::vector<std::string> rows;
    int foundPos, foundGroup;
    std::string loFile;
    bool operator==(const Outcome&) const = default;
};

Outcome search(const std::string& file, double readPos, const std::string& text, SearchKind kind,
               SearchPacing pacing, bool resident = true, std::int64_t holesFrom = 0) {
    Viewer v;
    v.files.resident = resident;
    v.files.holesFrom = holesFrom;
    v.z.setPacing(pacing);
    v.open(file);
    v.surface.texts[Element::Locate] = text;
    v.st().ReadPos = readPos;
    v.z.ReadPage();
    v.z.ShowPage();
    kind == SearchKind::Ascii ? v.z.mnuAscii() : v.z.mnuHex();
    checkRows(v);
    return {v.surface.rows(), v.st().FoundPos, v.st().FoundGroup, v.label(Element::LOFile)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    const std::uint8_t flags = in.byte();
    const SearchKind kind = flags & 1 ? SearchKind::Hex : SearchKind::Ascii;
    const std::string text = in.bytes(in.byte() % 40);
    const double readPos = static_cast<double>(in.word()) - 10;
    const int blobs = in.word() % 400, bytes = in.word() % 40000;
    const std::string file = in.bytes(in.n);

    {  // scrolling, then a search from where the scroll left the page
        Viewer v;
        v.open(file);
        checkRows(v);
        v.z.BlobsGotFocus();
        v.surface.setBarValue(Bar::Blobs, blobs);
        checkRows(v);
        v.z.BlobsLostFocus();
        v.z.BytesGotFocus();
        v.surface.setBarValue(Bar::Bytes, bytes);
        checkRows(v);
        v.surface.texts[Element::Locate] = text;
        kind == SearchKind::Ascii ? v.z.mnuAscii() : v.z.mnuHex();
        checkRows(v);
        v.z.mnuNext();
        checkRows(v);
    }

    const Outcome walk = search(file, readPos, text, kind, SearchPacing{true});
    using std::chrono::hours;
    check(search(file, readPos, text, kind, SearchPacing{false, hours(1), 1600}) == walk, "fast scan = walk");
    check(search(file, readPos, text, kind, SearchPacing{false, hours(1), 1600, 1, 300}) == walk,
          "one thread, small reads = walk");
    check(search(file, readPos, text, kind, SearchPacing{false, hours(1), 1600}, false) == walk,
          "scan of a file on the disk = walk");
    const std::int64_t holes = 1 + (flags >> 1) % 64;
    check(search(file, readPos, text, kind, SearchPacing{false, hours(1), 1600}, true, holes) == walk,
          "scan of a file with holes = walk");
    const auto start = std::max<std::int64_t>(1, std::llround(readPos));
    const auto ref = referenceWalk(file, start, kind, text);
    check(ref.foundPos == walk.foundPos, "walk = reference walk");
    // The scan alone, with holes edged as narrowly as the walk allows, so that small files skip too.
    MemoryFiles files;
    files.holesFrom = holes;
    files.add("/f", file);
    files.open(1, "/f");
    PageScanner scanner(1600, 2, 200, 0);
    const auto length = static_cast<std::int64_t>(file.size());
    if (start <= length)
        check(scanner.landingPage(files, 1, SearchPattern(kind, text), start, length,
                                  PageScanner::Clock::now() + hours(1)) == ref.pageStart,
              "scan with holes skipped = reference walk");
    return 0;
}
