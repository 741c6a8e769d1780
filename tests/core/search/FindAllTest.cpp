// Find all, Previous and the notice of a file that changed under the page on screen.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

#include "ReferenceWalk.h"
#include "Viewer.h"

namespace zpeek {
// Failures name a match by its offset and digit.
void PrintTo(const PageScanner::Hit& h, std::ostream* os) {
    *os << h.offset << (h.digit ? "+" : "");
}
}  // namespace zpeek

namespace zpeek::test {
namespace {

using Hit = PageScanner::Hit;

// Every match start by the search's rule, worked out from the page texts' definition alone: Ascii
// compares the character row (bytes 0 and 9 show as spaces), Hex the upper-case digits at every digit.
std::vector<Hit> referenceMatches(const std::string& file, SearchKind kind, const std::string& text) {
    std::vector<Hit> hits;
    if (text.empty()) return hits;
    if (kind == SearchKind::Ascii) {
        std::string row = file;
        for (char& c : row)
            if (c == '\0' || c == '\t') c = ' ';
        for (std::size_t at = row.find(text); at != std::string::npos; at = row.find(text, at + 1))
            hits.push_back({static_cast<std::int64_t>(at), 0});
        return hits;
    }
    std::string digits, upper;
    for (unsigned char b : file) {
        digits += "0123456789ABCDEF"[b >> 4];
        digits += "0123456789ABCDEF"[b & 15];
    }
    for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (std::size_t at = digits.find(upper); at != std::string::npos; at = digits.find(upper, at + 1))
        hits.push_back({static_cast<std::int64_t>(at / 2), static_cast<unsigned>(at % 2)});
    return hits;
}

struct Counted {
    std::int64_t count;
    std::vector<Hit> hits;
};

Counted countWith(const std::string& file, SearchKind kind, const std::string& text, unsigned threads,
                  std::int64_t holesFrom, std::size_t keep) {
    MemoryFiles files;
    files.holesFrom = holesFrom;
    files.add("/f", file);
    files.open(1, "/f");
    PageScanner scanner(3000, threads, 700, 0);
    PageScanner::AllMatches all;
    all.keep = keep;
    const auto length = static_cast<std::int64_t>(file.size());
    for (std::int64_t at = 0; at < length;)
        at = scanner.countMatches(files, 1, SearchPattern(kind, text), at, length,
                                  PageScanner::Clock::now() + std::chrono::milliseconds(1), all);
    return {all.count, all.hits};
}

TEST(FindAll, CountsEveryMatchAsAnIndependentCountDoes) {
    std::mt19937 rng(19);
    auto noise = [&](std::size_t n) {
        std::string s(n, 'a');
        for (char& c : s) c = "aab \t\x00\x4d\x5a"[rng() % 8];
        return s;
    };
    std::string withHole = noise(5000) + std::string(40000, '\0') + noise(5000);
    const struct {
        const char* name;
        std::string file;
        SearchKind kind;
        std::string text;
    } cases[] = {
        {"overlapping", std::string(10, 'a'), SearchKind::Ascii, "aa"},
        {"aa in aaaa", "aaaa", SearchKind::Ascii, "aa"},
        {"across pieces and chunks", noise(20000), SearchKind::Ascii, "ab"},
        {"spaces stand for 0, 9 and 32", noise(20000), SearchKind::Ascii, "  "},
        {"hex at either digit", noise(20000), SearchKind::Hex, "4d5"},
        {"hex in any case", noise(20000), SearchKind::Hex, "D5a"},
        {"zeros in a hole", withHole, SearchKind::Ascii, "   "},
        {"hex zeros in a hole", withHole, SearchKind::Hex, "000"},
        {"nothing in a hole", withHole, SearchKind::Ascii, "ab"},
        {"never", noise(5000), SearchKind::Hex, "zz"},
        {"dense hex zeros", noise(20000), SearchKind::Hex, "00"},
        {"dense two characters", noise(20000), SearchKind::Ascii, "aa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Hit> expected = referenceMatches(c.file, c.kind, c.text);
        for (const unsigned threads : {1u, 2u})
            for (const std::int64_t holes : {0, 64})
                // A short list leaves most matches to be counted, not listed.
                for (const std::size_t keep : {std::size_t{100000}, std::size_t{5}}) {
                    const Counted got = countWith(c.file, c.kind, c.text, threads, holes, keep);
                    const std::vector<Hit> listed(
                        expected.begin(),
                        expected.begin() + static_cast<std::ptrdiff_t>(std::min(keep, expected.size())));
                    EXPECT_EQ(got.count, static_cast<std::int64_t>(expected.size()))
                        << threads << " " << holes << " " << keep;
                    EXPECT_EQ(got.hits, listed) << threads << " " << holes << " " << keep;
                }
    }
}

TEST(FindAll, ListsTheFirstOnesAndCountsOnPastThem) {
    const std::string file(250000, 'q');
    const Counted got = countWith(file, SearchKind::Ascii, "q", 2, 0, 100000);
    EXPECT_EQ(got.count, 250000);
    ASSERT_EQ(got.hits.size(), 100000u);
    EXPECT_EQ(got.hits.back().offset, 99999);
}

TEST(FindAll, ThroughTheViewerAndStoppedInAPause) {
    Viewer v;
    v.z.setPacing(SearchPacing{false, std::chrono::milliseconds(0), 4096, 1});
    v.open(std::string(200000, 'x') + "needle" + std::string(100, 'x'));
    v.surface.texts[Element::Locate] = "needle";
    const auto all = v.all.run(SearchKind::Ascii);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->complete);
    EXPECT_EQ(all->count, 1);
    v.pump.at[v.pump.pauses + 3] = [&] { v.z.mnuStop(); };
    const auto stopped = v.all.run(SearchKind::Ascii);
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(stopped->complete);
    v.pump.at[v.pump.pauses + 2] = [&] { v.open("other file"); };
    EXPECT_FALSE(v.all.run(SearchKind::Ascii));  // another file opened meanwhile
}

// A pseudo-file that says it is longer than what reads from it: Find all ends at what it can read
// instead of pausing for ever (a Stop after many pauses turns such a hang into a failure).
TEST(FindAll, AFileThatReadsLessThanItsLengthEndsTheCount) {
    for (const std::string& bytes : {std::string(), std::string("xx needle")}) {
        Viewer v;
        v.files.reportedLength = 50000;
        v.z.setPacing(SearchPacing{false, std::chrono::milliseconds(0), 4096, 1});
        v.open(bytes);
        v.surface.texts[Element::Locate] = "needle";
        v.pump.at[100] = [&] { v.all.stop(); };
        const auto all = v.all.run(SearchKind::Ascii);
        ASSERT_TRUE(all);
        EXPECT_TRUE(all->complete) << bytes.size();
        EXPECT_EQ(all->count, bytes.empty() ? 0 : 1);
    }
}

// Files that end in a hole: only the matches that fit before the end are counted and listed.
TEST(FindAll, AFileEndingInAHoleCountsOnlyTheMatchesThatFit) {
    const struct {
        SearchKind kind;
        std::string text;
    } texts[] = {{SearchKind::Hex, "00"},
                 {SearchKind::Hex, "000"},
                 {SearchKind::Ascii, "  "},
                 {SearchKind::Ascii, std::string(800, ' ')},
                 {SearchKind::Ascii, "ab"}};
    for (const std::size_t hole : {std::size_t{1000}, std::size_t{9000}, std::size_t{65539}})
        for (const std::string& head : {std::string(), std::string("ab ab\x01") + std::string(3000, 'x')}) {
            const std::string file = head + std::string(hole, '\0');
            for (const auto& t : texts) {
                SCOPED_TRACE(std::to_string(hole) + " of hole after " + std::to_string(head.size()) + ", " +
                             t.text.substr(0, 4));
                const std::vector<Hit> expected = referenceMatches(file, t.kind, t.text);
                const std::size_t keep = 100000;
                const std::vector<Hit> listed(
                    expected.begin(),
                    expected.begin() + static_cast<std::ptrdiff_t>(std::min(keep, expected.size())));
                for (const unsigned threads : {1u, 2u}) {
                    const Counted got = countWith(file, t.kind, t.text, threads, 64, keep);
                    EXPECT_EQ(got.count, static_cast<std::int64_t>(expected.size())) << threads;
                    EXPECT_EQ(got.hits, listed) << threads;
                }
            }
        }
}

// The page a search started at the nearest match before start would show, or nothing when none is
// there, in file as it is when Previous runs.
std::optional<WalkOutcome> previousByReference(const std::string& file, SearchKind kind,
                                               const std::string& text, std::int64_t start) {
    std::optional<std::int64_t> nearest;
    for (const Hit& h : referenceMatches(file, kind, text))
        if (h.offset < start - 1) nearest = h.offset;
    if (!nearest) return std::nullopt;
    return referenceWalk(file, *nearest + 1, kind, text);
}

// Shows the page at start, then runs Previous; cut, when set, shortens the file in between or at the
// first pause Previous makes (whose first round, a piece or two at the end, holds no match).
struct PreviousRun {
    std::string file;
    SearchKind kind;
    std::string text;
    std::int64_t start;
    std::optional<std::size_t> cut;
    bool cutInAPause = false;
};

void expectPreviousLandsAsTheReference(const PreviousRun& r) {
    Viewer v;
    v.z.setPacing(SearchPacing{false, std::chrono::milliseconds(0), 4096, 2, 1000});
    v.files.holesFrom = 64;
    v.open(r.file);
    v.surface.texts[Element::Locate] = r.text;
    v.st().SearchMode = r.kind == SearchKind::Hex ? 2 : 1;
    v.st().ReadPos = static_cast<double>(r.start);
    v.z.ReadPage();
    v.z.ShowPage();
    auto bytes = v.files.files["/data/file.bin"];
    std::string now = r.file;
    if (r.cut) {
        now.resize(*r.cut);
        if (r.cutInAPause)
            v.pump.at[1] = [bytes, now] { *bytes = now; };
        else
            *bytes = now;
    }
    v.z.mnuPrevious();
    if (r.cutInAPause) {
        ASSERT_GE(v.pump.pauses, 1) << "Previous ended before the cut";
    }
    const auto ref = previousByReference(now, r.kind, r.text, r.start);
    if (!ref) {
        EXPECT_EQ(v.st().ReadPos, static_cast<double>(r.start));
        return;
    }
    EXPECT_EQ(v.st().ReadPos, static_cast<double>(ref->pageStart));
    EXPECT_EQ(v.st().FoundPos, ref->foundPos);
    if (ref->foundGroup) {
        EXPECT_EQ(v.st().FoundGroup, ref->foundGroup);
    }
}

// Previous against a reference: the nearest match starting before the page, shown as a search started
// there lands; also in files that end in a hole, and in files cut short below the page on screen.
TEST(Previous, LandsOnTheNearestMatchBeforeThePage) {
    std::mt19937 rng(7);
    for (int round = 0; round < 90; ++round) {
        std::string file(std::uniform_int_distribution<int>(1000, 30000)(rng), 'a');
        for (char& c : file) c = "ab \0M"[rng() % 5];
        // Every third file has a long run of zeros, which the scan takes as a hole; every fifth ends in one.
        if (round % 3 == 0) std::fill_n(file.begin() + file.size() / 3, file.size() / 2, '\0');
        if (round % 5 == 0) std::fill(file.begin() + file.size() / 2, file.end(), '\0');
        const SearchKind kind = round % 2 ? SearchKind::Hex : SearchKind::Ascii;
        const std::string text =
            kind == SearchKind::Ascii ? (round % 4 == 0 ? "  " : "ab") : (round % 3 ? "d6" : "00");
        const auto start =
            std::uniform_int_distribution<std::int64_t>(1, static_cast<std::int64_t>(file.size()))(rng);
        PreviousRun r{file, kind, text, start, std::nullopt, false};
        // Every fourth file is cut below the page on screen before Previous runs.
        if (round % 4 == 1) r.cut = std::uniform_int_distribution<std::size_t>(0, file.size() - 1)(rng);
        SCOPED_TRACE("round " + std::to_string(round));
        expectPreviousLandsAsTheReference(r);
    }
}

TEST(Previous, NearTheEndOfAFileCutShortOrEndingInAHole) {
    const std::string text4(4, ' ');
    std::string aLot(1 << 20, 'a');
    aLot.replace(100, 2, "zz");
    const PreviousRun cases[] = {
        // The page lies past the end of the file as it is now.
        {aLot, SearchKind::Ascii, "zz", (1 << 20) - 900, (1 << 19) + 37, false},
        {aLot, SearchKind::Ascii, "zz", (1 << 20) - 900, 101, false},  // the match no longer fits
        {aLot, SearchKind::Hex, "7a7a", (1 << 20) - 800, 5000, false},
        // The file is cut while Previous runs.
        {aLot, SearchKind::Ascii, "zz", (1 << 20) - 900, 300000, true},
        {aLot, SearchKind::Ascii, "zz", (1 << 20) - 900, 50, true},
        // A file of one hole: the last match that fits starts a span before its end.
        {std::string(65536, '\0'), SearchKind::Ascii, text4, 65535, std::nullopt},
        {std::string(65536, '\0'), SearchKind::Ascii, text4, 65536, std::nullopt},
        {std::string(65536, '\0'), SearchKind::Hex, "000", 65536, std::nullopt},
        {std::string(153600, '\0'), SearchKind::Hex, "00", 153601, 153600},
        {std::string(9000, '\0'), SearchKind::Hex, "0000", 8999, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 4) + " from " + std::to_string(c.start));
        expectPreviousLandsAsTheReference(c);
    }
}

// What became of the file at the shown path is told truthfully, and F5 shows what is there now: the
// same position, the page that holds the end where the file is shorter, the new file where another took
// the path, and the old file as it was where none is left, until one is back.
TEST(ChangedFile, TheNoticeTellsWhatHappenedAndF5ShowsWhatIsThereNow) {
    using Kind = zPeek::FileChange::Kind;
    const std::string path = "/data/file.bin";
    const struct {
        const char* name;
        std::function<void(MemoryFiles&)> change;
        Kind kind;
        std::int64_t length;      // told with the notice, for a change in place
        double pageAfter;         // ReadPos after F5
        std::string rowAfter;     // the first row's start after F5
        std::string lengthAfter;  // LOFile after F5
    } cases[] = {
        {"appended to", [&](MemoryFiles& f) { *f.files[path] += std::string(500, 'g'); }, Kind::Changed, 3500,
         2201, "o", "3,500"},
        {"cut below the page", [&](MemoryFiles& f) { f.files[path]->resize(100); }, Kind::Changed, 100, 1,
         "oooo", "100"},
        {"rewritten, as long as before", [&](MemoryFiles& f) { f.files[path]->assign(3000, 'w'); },
         Kind::Changed, 3000, 2201, "wwww", "3,000"},
        {"replaced by a rename", [&](MemoryFiles& f) { f.add(path, std::string(2500, 'n')); }, Kind::Replaced,
         0, 1701, "nnnn", "2,500"},
        {"deleted", [&](MemoryFiles& f) { f.files.erase(path); }, Kind::Deleted, 0, 2201, "oooo", "3,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Viewer v;
        v.open(std::string(3000, 'o'), path);
        v.z.LastPage();  // the page 2,201 to 3,000
        EXPECT_FALSE(v.z.fileChange());
        c.change(v.files);
        ++v.files.modified;
        const auto change = v.z.fileChange();
        ASSERT_TRUE(change);
        EXPECT_EQ(change->kind, c.kind);
        if (c.kind == Kind::Changed) {
            EXPECT_EQ(change->length, c.length);
            EXPECT_EQ(change->sameLength, c.length == 3000);
        }
        const auto kept = v.files.open_.at(v.st().FileNo);
        const std::uint64_t reloads = v.z.reloads();
        v.z.Reload();
        EXPECT_EQ(v.z.reloads(), reloads + 1);
        EXPECT_EQ(v.st().ReadPos, c.pageAfter);
        EXPECT_EQ(v.surface.text(hexLine(1)).substr(0, c.rowAfter.size()), c.rowAfter);
        EXPECT_EQ(v.label(Element::LOFile), c.lengthAfter);
        EXPECT_TRUE(v.messages.shown.empty());
        if (c.kind == Kind::Deleted) {
            // Still gone, and still searchable as it was.
            ASSERT_TRUE(v.z.fileChange());
            EXPECT_EQ(v.z.fileChange()->kind, Kind::Deleted);
            v.z.FirstPage();
            v.surface.texts[Element::Locate] = "o";
            v.z.mnuAscii();
            EXPECT_EQ(v.label(Element::LOFile), "1");  // found at the first byte
            // Moved back: F5 reads the path again, and it is the file on view.
            v.files.files[path] = kept;
            *kept += "back";
            ++v.files.modified;
            v.z.Reload();
            EXPECT_EQ(v.label(Element::LOFile), "3,004");
            EXPECT_TRUE(v.messages.shown.empty());
        }
        EXPECT_FALSE(v.z.fileChange());
    }
}

}  // namespace
}  // namespace zpeek::test
