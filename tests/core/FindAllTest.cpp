// Find all, Previous and the notice of a file that changed under the page on screen.
#include <gtest/gtest.h>

#include <random>

#include "ReferenceWalk.h"
#include "Viewer.h"

namespace zpeek::test {
namespace {

using Hit = PageScanner::Hit;

// Every match start by the search's rule, worked out from the page texts' definition alone: Ascii
// compares the character row (bytes 0 and 9 show as spaces), Hex the upper-case digits at every digit.
std::vector<Hit> referenceMatches(const std::string& file, SearchKind kind, const std::string& text) {
    std::vector<Hit> hits;
    // std::string::find reports an empty text at every position, the end included, so without this
    // an empty text would give one hit more than there are characters.
    if (text.empty()) return hits;
    if (kind == SearchKind::Ascii) {
        std::string row = file;
        for (char& c : row)
            if (c == '\0' || c == '\t') c = ' ';
        // Going on at + 1, not behind the match, keeps overlapping matches: aa in aaaa is hit at
        // 0, 1 and 2.
        for (std::size_t at = row.find(text); at != std::string::npos; at = row.find(text, at + 1))
            hits.push_back({static_cast<std::int64_t>(at), 0});
        return hits;
    }
    std::string digits, upper;
    for (unsigned char b : file) {
        digits += "0123456789ABCDEF"[b >> 4];
        digits += "0123456789ABCDEF"[b & 15];
    }
    // The digits are upper case, so the text must be too. The cast is needed because toupper is
    // undefined for negative values, which a plain char may hold.
    for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Two digits stand for each byte: D5 in the digits 04D5 is found at 2, which is byte 1, digit
    // 0; 4D is found at 1, which is byte 0, digit 1.
    for (std::size_t at = digits.find(upper); at != std::string::npos; at = digits.find(upper, at + 1))
        hits.push_back({static_cast<std::int64_t>(at / 2), static_cast<unsigned>(at % 2)});
    return hits;
}

// The count goes on past the limit on kept hits, so hits may hold fewer entries than count says.
struct Counted {
    std::int64_t count;
    std::vector<Hit> hits;
};

// Counts with small blocks and in short turns, so that matches can fall across the seams between
// blocks and between calls. Count and hits gather in one AllMatches handed to each call, which is
// why it is made once, outside the loop.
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
    // Each call goes on from the offset the last one returned and has one millisecond. A match
    // lost or counted twice where one call hands over to the next shows as a difference from the
    // reference.
    for (std::int64_t at = 0; at < length;)
        at = scanner.countMatches(files, 1, SearchPattern(kind, text), at, length,
                                  PageScanner::Clock::now() + std::chrono::milliseconds(1), all);
    return {all.count, all.hits};
}

TEST(FindAll, CountsEveryMatchAsAnIndependentCountDoes) {
    std::mt19937 rng(19);
    auto noise = [&](std::size_t n) {
        std::string s(n, 'a');
        // Indexing the literal keeps its zero byte, at which a std::string built from it would
        // end. The bytes 4d 5a side by side read as the digits 4D5A: 4d5 starts on the first digit
        // of 4d, D5a on its second.
        for (char& c : s) c = "aab \t\x00\x4d\x5a"[rng() % 8];
        return s;
    };
    // The 40000 zeros span more than thirteen blocks of 3000 bytes, with noise at both ends, so
    // matches also touch the edges of the run. Zeros show as spaces in Ascii, so three spaces
    // match inside it and ab does not.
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Hit> expected = referenceMatches(c.file, c.kind, c.text);
        // The thread count and the holes setting may change how the bytes are gone through, but
        // not the result. The hits are compared as a list, so their order matters too.
        for (const unsigned threads : {1u, 2u})
            for (const std::int64_t holes : {0, 64}) {
                // The limit is high enough to keep every hit: withHole is 50000 bytes or 100000
                // digits, so a text of three digits has at most 99998 matches.
                const Counted got = countWith(c.file, c.kind, c.text, threads, holes, 100000);
                EXPECT_EQ(got.count, static_cast<std::int64_t>(expected.size())) << threads << " " << holes;
                EXPECT_EQ(got.hits, expected) << threads << " " << holes;
            }
    }
}

TEST(FindAll, ListsTheFirstOnesAndCountsOnPastThem) {
    const std::string file(250000, 'q');
    const Counted got = countWith(file, SearchKind::Ascii, "q", 2, 0, 100000);
    EXPECT_EQ(got.count, 250000);
    ASSERT_EQ(got.hits.size(), 100000u);
    // Every byte matches, so the last of the first 100000 hits in file order is offset 99999.
    // Keeping hits as the two threads happen to deliver them would break this.
    EXPECT_EQ(got.hits.back().offset, 99999);
}

TEST(FindAll, ThroughTheViewerAndStoppedInAPause) {
    Viewer v;
    v.z.setPacing(SearchPacing{false, std::chrono::milliseconds(0), 4096, 1});
    v.open(std::string(200000, 'x') + "needle" + std::string(100, 'x'));
    v.surface.texts[Element::Locate] = "needle";
    const auto all = v.z.FindAll(SearchKind::Ascii);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->complete);
    EXPECT_EQ(all->count, 1);
    // Pauses are numbered over the viewer's whole life, so those so far are added to name the
    // third one of the coming search. The handler must be in place before FindAll, which pauses
    // before it returns.
    v.pump.at[v.pump.pauses + 3] = [&] { v.z.mnuStop(); };
    const auto stopped = v.z.FindAll(SearchKind::Ascii);
    ASSERT_TRUE(stopped);
    // A stopped count still gives a result, marked as not complete. Opening another file, below,
    // gives no result at all.
    EXPECT_FALSE(stopped->complete);
    v.pump.at[v.pump.pauses + 2] = [&] { v.open("other file"); };
    EXPECT_FALSE(v.z.FindAll(SearchKind::Ascii));  // another file opened meanwhile
}

// A pseudo-file that says it is longer than what reads from it: Find all ends at what it can read
// instead of pausing for ever (a Stop after many pauses turns such a hang into a failure).
TEST(FindAll, AFileThatReadsLessThanItsLengthEndsTheCount) {
    // One file is empty and one has its match before the early end: both are told to be 50000
    // bytes long, but only 0 and 9 can be read.
    for (const std::string& bytes : {std::string(), std::string("xx needle")}) {
        Viewer v;
        v.files.reportedLength = 50000;
        v.z.setPacing(SearchPacing{false, std::chrono::milliseconds(0), 4096, 1});
        v.open(bytes);
        v.surface.texts[Element::Locate] = "needle";
        v.pump.at[100] = [&] { v.z.stopFindAll(); };
        const auto all = v.z.FindAll(SearchKind::Ascii);
        ASSERT_TRUE(all);
        // Running out of bytes counts as finishing, so complete is true although the length told
        // was not reached. A Stop would have left it false.
        EXPECT_TRUE(all->complete) << bytes.size();
        EXPECT_EQ(all->count, bytes.empty() ? 0 : 1);
    }
}

// Previous against a reference: the nearest match starting before the page, shown as a search started
// there lands.
TEST(Previous, LandsOnTheNearestMatchBeforeThePage) {
    std::mt19937 rng(7);
    int landed = 0;
    for (int round = 0; round < 60; ++round) {
        std::string file(std::uniform_int_distribution<int>(1000, 30000)(rng), 'a');
        // M is 4D, a is 61 and b is 62, so M before a or b gives the digits 4D61 or 4D62, where d6
        // starts on the second digit of M.
        for (char& c : file) c = "ab \0M"[rng() % 5];
        // Every third file has a long run of zeros, which the scan takes as a hole.
        if (round % 3 == 0) std::fill_n(file.begin() + file.size() / 3, file.size() / 2, '\0');
        const SearchKind kind = round % 2 ? SearchKind::Hex : SearchKind::Ascii;
        // Rounds 0 and 3, for example, have the long run of zeros and look for two spaces and for
        // 00, so the nearest match can lie inside the run.
        const std::string text =
            kind == SearchKind::Ascii ? (round % 4 == 0 ? "  " : "ab") : (round % 3 ? "d6" : "00");
        const auto start =
            std::uniform_int_distribution<std::int64_t>(1, static_cast<std::int64_t>(file.size()))(rng);
        SCOPED_TRACE("round " + std::to_string(round));
        Viewer v;
        v.z.setPacing(SearchPacing{false, std::chrono::milliseconds(0), 4096, 2, true, 1000});
        v.files.holesFrom = 64;
        v.open(file);
        v.surface.texts[Element::Locate] = text;
        // No search has run in this viewer, so the kind for mnuPrevious is set by hand, and the
        // page is then put at start by reading and showing it.
        v.st().SearchMode = kind == SearchKind::Hex ? 2 : 1;
        v.st().ReadPos = static_cast<double>(start);
        v.z.ReadPage();
        v.z.ShowPage();
        v.z.mnuPrevious();
        std::optional<std::int64_t> nearest;
        // The hits come in rising order, so the last one to pass is the nearest. Offsets count
        // from 0 and positions from 1: with start 701 the page's first byte is offset 700, so a
        // hit at 699 passes and one at 700 does not.
        for (const Hit& h : referenceMatches(file, kind, text))
            if (h.offset < start - 1) nearest = h.offset;
        // With nothing before the page, Previous must leave it where it is.
        if (!nearest) {
            EXPECT_EQ(v.st().ReadPos, static_cast<double>(start));
            continue;
        }
        ++landed;
        const WalkOutcome ref = referenceWalk(file, *nearest + 1, kind, text);
        EXPECT_EQ(v.st().ReadPos, static_cast<double>(ref.pageStart));
        EXPECT_EQ(v.st().FoundPos, ref.foundPos);
        // The group is compared only where the reference gives one; for 0 the viewer's value is
        // compared with itself.
        EXPECT_EQ(v.st().FoundGroup, ref.foundGroup ? ref.foundGroup : v.st().FoundGroup);
    }
    // Without this the test would also pass if nearly every round left early for want of a match.
    EXPECT_GT(landed, 30);  // most starts have a match before them
}

TEST(ChangedFile, TheNoticeNamesTheNewLengthUntilThePageIsReadAgain) {
    const struct {
        const char* name;
        std::function<void(std::string&)> change;
        std::int64_t length;
    } cases[] = {
        {"grows", [](std::string& f) { f += std::string(500, 'g'); }, 3500},
        {"shrinks", [](std::string& f) { f.resize(1000); }, 1000},
        {"replaced by as many bytes", [](std::string& f) { f.assign(3000, 'r'); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Viewer v;
        v.open(std::string(3000, 'o'));
        EXPECT_FALSE(v.z.changedLength());
        auto& bytes = *v.files.files.at("/data/file.bin");
        c.change(bytes);
        // A replacement by as many bytes cannot be told from the length, so the files' modified
        // value has to move with the contents.
        ++v.files.modified;
        const auto notice = v.z.changedLength();
        ASSERT_TRUE(notice);
        // The -1 marks the case whose length stays at 3000: the notice must come all the same and
        // name that length.
        EXPECT_EQ(*notice, c.length < 0 ? 3000 : c.length);
        v.z.Reload();
        EXPECT_FALSE(v.z.changedLength());
        EXPECT_EQ(v.label(Element::LOFile), v.z.fileLength() == 1000   ? "1,000"
                                            : v.z.fileLength() == 3500 ? "3,500"
                                                                       : "3,000");
    }
}

}  // namespace
}  // namespace zpeek::test
