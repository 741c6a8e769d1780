#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "ReferenceWalk.h"
#include "Viewer.h"

namespace zpeek::test {
namespace {

constexpr SearchPacing kEveryPage{true};

// A viewer showing file, ready to search for text.
struct Searching : Viewer {
    Searching(const std::string& file, const std::string& text, SearchPacing pacing = kEveryPage) {
        z.setPacing(pacing);
        open(file);
        surface.texts[Element::Locate] = text;
    }
};

std::string withAt(std::size_t length, std::size_t pos1, const std::string& what, char fill = '.') {
    std::string s(length, fill);
    s.replace(pos1 - 1, what.size(), what);
    return s;
}

struct FindCase {
    const char* name;
    std::string file;
    std::string text;
    SearchKind kind;
    std::string loFile;
    int foundGroup;          // 0: nothing highlighted
    std::int64_t pageStart;  // first byte of the page the search stops on
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class FindCases : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindCases, StopsOnTheRightPageWithTheRightCaption) {
    const auto& c = GetParam();
    for (bool everyPage : {true, false}) {
        SCOPED_TRACE(everyPage ? "page walk" : "fast scan");
        Searching v(c.file, c.text, SearchPacing{everyPage});
        c.kind == SearchKind::Ascii ? v.z.mnuAscii() : v.z.mnuHex();
        EXPECT_EQ(v.label(Element::LOFile), c.loFile);
        EXPECT_EQ(v.st().FoundGroup, c.foundGroup);
        const std::int64_t shownStart =
            v.z.lastPosition() -
            static_cast<std::int64_t>(std::min<std::size_t>(800, v.st().HexText.size() / 2)) + 1;
        EXPECT_EQ(shownStart, c.pageStart);
        EXPECT_EQ(v.surface.pointer, Pointer::Default);
        if (c.foundGroup) {
            EXPECT_EQ(v.surface.focusedRow, 3 * c.foundGroup - 2);
            EXPECT_EQ(v.surface.highlights.back(), (FakeSurface::Highlight{3 * c.foundGroup - 2, 0, 100}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Search, FindCases,
    ::testing::Values(
        FindCase{"SmallFileIsExamined", withAt(500, 250, "MZ"), "MZ", SearchKind::Ascii, "250", 3, 1},
        FindCase{"CaseMatters", withAt(500, 250, "MZ"), "mz", SearchKind::Ascii, "0", 0, 1},
        FindCase{"HexIgnoresCase", withAt(500, 11, "\r\n"), "0d0a", SearchKind::Hex, "11", 1, 1},
        FindCase{"HexOddDigit", withAt(500, 11, "\x12\x34"), "234", SearchKind::Hex, "11", 1, 1},
        FindCase{"HexHalfRoundsAway", withAt(500, 2, "\x12\x34"), "234", SearchKind::Hex, "2", 1, 1},
        FindCase{"SecondPage", withAt(5000, 1000, "needle"), "needle", SearchKind::Ascii, "301", 4, 700},
        FindCase{"LastBytesOfTheFile", withAt(5000, 4995, "needle"), "needle", SearchKind::Ascii, "102", 2,
                 4894},
        FindCase{"SpaceMatchesTabAndNul", withAt(5000, 3000, std::string("a\0b\tc", 5)), "a b c",
                 SearchKind::Ascii, "204", 3, 2797},
        FindCase{"NothingPastTheEnd", std::string(1000, 'x'), "x ", SearchKind::Ascii, "0", 0, 700},
        FindCase{"EmptyTextFindsTheFirstByte", std::string(1000, 'x'), "", SearchKind::Ascii, "1", 1, 1},
        FindCase{"EmptyHexText", std::string(1000, 'x'), "", SearchKind::Hex, "1", 1, 1},
        FindCase{"NonHexNeverMatches", std::string(3000, 'x'), "7g", SearchKind::Hex, "", 0, 2797},
        FindCase{"TooLongNeverMatches", std::string(3000, 'x'), std::string(801, 'x'), SearchKind::Ascii, "0",
                 0, 2797},
        FindCase{"NotFound", std::string(3000, 'x'), "y", SearchKind::Ascii, "0", 0, 2797}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Search, AMatchAcrossTwoRowsMarksTheRowWhereItStartsAndNextMovesOn) {
    // "ab" at bytes 100-101 runs from group 1 into group 2, and again inside group 3.
    std::string file = withAt(3000, 100, "ab");
    file.replace(1499, 2, "ab");
    Searching v(file, "ab");
    v.z.mnuAscii();
    EXPECT_EQ(v.label(Element::LOFile), "100");
    EXPECT_EQ(v.st().FoundGroup, 1);
    v.z.mnuNext();  // from byte 100: the page starting there holds "ab" at 1
    EXPECT_EQ(v.label(Element::LOFile), "1");
    EXPECT_EQ(v.st().FoundGroup, 1);
    v.z.mnuNext();  // from byte 199 on, the walk finds byte 1500 on the page starting at 898
    EXPECT_EQ(v.label(Element::LOFile), "603");
    EXPECT_EQ(v.st().FoundGroup, 7);
}

// The bytes the landed match covers: a hex text may start at a byte's second digit and so cover one
// byte more than its digits fill; nothing is landed before a search or after one that found nothing.
TEST(Search, TheLandedMatchCoversTheBytesItsTextTakes) {
    std::string file = withAt(5000, 2001, "\x12\x34\x56");
    file.replace(1200, 4, "TEXT");
    const struct {
        SearchKind kind;
        std::string text;
        std::int64_t offset, length;  // length 0: nothing landed
    } cases[] = {
        {SearchKind::Ascii, "TEXT", 1200, 4}, {SearchKind::Hex, "123456", 2000, 3},
        {SearchKind::Hex, "2345", 2000, 3},   {SearchKind::Hex, "234", 2000, 2},
        {SearchKind::Hex, "34", 2001, 1},     {SearchKind::Ascii, "nowhere", 0, 0},
    };
    for (bool everyPage : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text + (everyPage ? " page walk" : " fast scan"));
            Searching v(file, c.text, SearchPacing{everyPage});
            EXPECT_EQ(v.z.landedMatch().has_value(), false);
            c.kind == SearchKind::Ascii ? v.z.mnuAscii() : v.z.mnuHex();
            const auto landed = v.z.landedMatch();
            ASSERT_EQ(landed.has_value(), c.length > 0);
            if (!landed) continue;
            EXPECT_EQ(landed->offset, c.offset);
            EXPECT_EQ(landed->length, c.length);
        }
    }
}

TEST(Search, NextRepeatsTheLastKindUntilTheEnd) {
    std::string file(10000, '.');
    for (std::size_t at : {450u, 2000u, 9000u}) file.replace(at - 1, 3, "KEY");
    Searching v(file, "4b4559");
    v.z.mnuHex();
    EXPECT_EQ(v.label(Element::LOFile), "450");
    EXPECT_EQ(v.st().FoundGroup, 5);
    v.z.mnuNext();  // from 500: pages 500, 1199, then 1898 holds byte 2000
    EXPECT_EQ(v.st().SearchMode, 2);
    EXPECT_EQ(v.label(Element::ByteOffset), "2,697");
    EXPECT_EQ(v.label(Element::LOFile), "103");
    v.z.mnuNext();  // from 2097, nine steps on to 8388
    EXPECT_EQ(v.label(Element::ByteOffset), "9,187");
    v.z.mnuNext();  // runs to the end
    EXPECT_EQ(v.label(Element::ByteOffset), "EOF");
    EXPECT_EQ(v.label(Element::LOFile), "");
    const auto writes = v.surface.textWrites;
    v.z.mnuNext();  // at the end: nothing
    EXPECT_EQ(v.surface.textWrites, writes);
}

TEST(Search, StopWithoutASearchBlocksNext) {
    Searching v(withAt(5000, 4000, "zz"), "zz");
    v.z.mnuAscii();
    v.z.mnuStop();
    EXPECT_EQ(v.st().SearchMode, 0);
    EXPECT_EQ(v.label(Element::LOFile), "4295");  // the last position read
    const auto writes = v.surface.textWrites;
    v.z.mnuNext();
    EXPECT_EQ(v.surface.textWrites, writes + 0);
}

TEST(Search, CommandsWithoutAFileDoNothing) {
    Viewer v;
    v.z.mnuAscii();
    v.z.mnuHex();
    v.z.mnuNext();
    v.z.mnuStop();
    EXPECT_EQ(v.st().SearchMode, 0);
    EXPECT_EQ(v.surface.textWrites, 0);
}

TEST(Search, SyncsTheBarsAfterwards) {
    Searching v(withAt(400000, 300000, "deep"), "deep");
    v.z.mnuAscii();
    EXPECT_EQ(v.st().BlobSize, 100);
    EXPECT_EQ(v.surface.blobs.max, 4000);
    EXPECT_EQ(v.surface.blobs.value, static_cast<int>(std::nearbyint(v.st().ReadPos / 100)));
    EXPECT_EQ(v.surface.bytes.value, 16384);
}

// --- the pause -------------------------------------------------------------------------------

TEST(SearchPause, StopEndsTheSearchWhichThenShowsItsOwnResult) {
    Searching v(std::string(100000, '.'), "never");
    v.pump.at[3] = [&] { v.z.mnuStop(); };
    v.z.mnuAscii();
    EXPECT_EQ(v.pump.pauses, 3);
    EXPECT_EQ(v.st().SearchMode, 0);
    EXPECT_EQ(v.label(Element::LOFile), "0");
    EXPECT_EQ(v.label(Element::ByteOffset), "2,897");  // the third page after the first
}

TEST(SearchPause, HexStartedInsideNextsAsciiRunMakesNextRunHexToo) {
    std::string file(20000, '.');
    file.replace(1000 - 1, 3, "abc");
    file.replace(5000 - 1, 3, "ABC");
    file.replace(10000 - 1, 6, "414243");
    file.replace(15000 - 1, 3, "ABC");
    Searching v(file, "abc");
    v.z.mnuAscii();
    ASSERT_EQ(v.label(Element::LOFile), "301");  // page 700, group 4
    v.pump.at[v.pump.pauses + 1] = [&] {
        v.surface.texts[Element::Locate] = "414243";
        v.z.mnuHex();  // runs to its end first: "ABC" at 5000 on the page starting at 4594
        EXPECT_EQ(v.label(Element::LOFile), "407");
        EXPECT_EQ(v.st().FoundGroup, 5);
    };
    v.z.mnuNext();
    // The Ascii run went on with the Hex run's text and page and found "414243" at 10000 (page 9487,
    // group 6); then, the mode being 2, Next ran Hex from 10086 and found "ABC" at 15000 on page 14280.
    EXPECT_EQ(v.st().SearchMode, 2);
    EXPECT_EQ(v.label(Element::LOFile), "721");
    EXPECT_EQ(v.st().FoundGroup, 8);
    EXPECT_EQ(v.label(Element::ByteOffset), "15,079");
}

TEST(SearchPause, ScrollInsideASearchMovesTheWalk) {
    std::string file(100000, '.');
    file.replace(1000 - 1, 4, "find");
    file.replace(60000 - 1, 4, "find");
    Searching v(file, "find");
    v.st().ReadPos = 2000;  // start past the first one
    v.z.ReadPage();
    v.pump.at[1] = [&] {
        v.z.BlobsGotFocus();
        v.surface.setBarValue(Bar::Blobs, 5);  // back to byte 501
        v.z.BlobsLostFocus();
    };
    v.z.mnuAscii();
    EXPECT_EQ(v.label(Element::LOFile), "500");
}

// --- differential: the fast scan against the page walk ----------------------------------------

struct Outcome {
    double readPos;
    std::vector<std::string> rows;
    int foundPos, foundGroup;
    std::string loFile, byteOffset;
    std::vector<FakeSurface::Highlight> highlights;
    int blobs, blobsMax, bytes;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome runSearch(const std::string& file, double readPos, const std::string& text, SearchKind kind,
                  SearchPacing pacing, std::int64_t holesFrom = 0) {
    Searching v(file, text, pacing);
    v.files.holesFrom = holesFrom;
    v.st().ReadPos = readPos;
    v.z.ReadPage();
    v.z.ShowPage();
    kind == SearchKind::Ascii ? v.z.mnuAscii() : v.z.mnuHex();
    return {v.st().ReadPos,       v.surface.rows(),         v.st().FoundPos,
            v.st().FoundGroup,    v.label(Element::LOFile), v.label(Element::ByteOffset),
            v.surface.highlights, v.surface.blobs.value,    v.surface.blobs.max,
            v.surface.bytes.value};
}

std::string randomFile(std::mt19937& rng, std::size_t length) {
    // Few distinct bytes, so patterns recur, straddle rows and pages, and meet 0, 9 and 32.
    static const std::string alphabet = std::string("ab \t") + '\0' + "AB\x4d\xd4";
    std::string s(length, ' ');
    std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1), any(0, 255),
        coin(0, 9);
    for (char& c : s) c = coin(rng) == 0 ? static_cast<char>(any(rng)) : alphabet[pick(rng)];
    // Now and then a long run of zeros, which a file with holes reports as one.
    if (length > 4000 && coin(rng) < 3) {
        std::uniform_int_distribution<std::size_t> from(0, length - 1), run(100, length / 2);
        const std::size_t at = from(rng);
        std::fill_n(s.begin() + static_cast<std::ptrdiff_t>(at), std::min(run(rng), length - at), '\0');
    }
    return s;
}

std::string randomText(std::mt19937& rng, const std::string& file, SearchKind kind) {
    std::uniform_int_distribution<int> len(1, kind == SearchKind::Ascii ? 12 : 24), coin(0, 7),
        longLen(90, 160);
    // Now and then a text longer than the pages' overlap, which the walk can miss where it straddles.
    const int n = coin(rng) == 0 ? longLen(rng) : len(rng);
    std::string t;
    if (kind == SearchKind::Hex) {
        static const char* digits = "0123456789abcdefABCDEF";
        std::uniform_int_distribution<int> d(0, 21);
        for (int i = 0; i < n; ++i) t += digits[d(rng)];
        if (coin(rng) == 0) t += 'x';
        return t;
    }
    if (file.size() > static_cast<std::size_t>(n) && coin(rng) != 0) {
        std::uniform_int_distribution<std::size_t> at(0, file.size() - n);
        t = file.substr(at(rng), n);
        for (char& c : t)
            if (c == '\0' || c == '\t') c = ' ';
        return t;
    }
    for (int i = 0; i < n; ++i) t += "ab AB"[coin(rng) % 5];
    return t;
}

TEST(SearchDifferential, FastScanLandsWhereThePageWalkStops) {
    // Replay a failure with ZPEEK_SEED=<seed>.
    const char* env = std::getenv("ZPEEK_SEED");
    const unsigned seed = env ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : 20261212u;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> sizeClass(0, 3);
    int found = 0;
    for (int round = 0; round < 300; ++round) {
        const std::size_t sizes[] = {0, 900, 20000, 200000};
        std::uniform_int_distribution<std::size_t> len(0, sizes[sizeClass(rng)]);
        const std::string file = randomFile(rng, len(rng));
        const SearchKind kind = round % 2 ? SearchKind::Hex : SearchKind::Ascii;
        const std::string text = randomText(rng, file, kind);
        std::uniform_int_distribution<std::size_t> start(0, file.size() + 10);
        const double readPos = static_cast<double>(start(rng));
        SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round) + " text '" + text +
                     "' size " + std::to_string(file.size()) + " from " + std::to_string(readPos));

        const Outcome walk = runSearch(file, readPos, text, kind, kEveryPage);
        using std::chrono::hours, std::chrono::milliseconds;
        // One piece for the whole file, many small pieces, and a pause after every round of pieces; two
        // pieces at a time and one, reads smaller than a piece; runs of zeros taken as holes.
        for (const std::int64_t holes : {0, 64})
            for (const SearchPacing pacing :
                 {SearchPacing{false, hours(1)}, SearchPacing{false, hours(1), 3200},
                  SearchPacing{false, milliseconds(0), 3200}, SearchPacing{false, hours(1), 3200, 1},
                  SearchPacing{false, milliseconds(0), 3200, 1, 700},
                  SearchPacing{false, hours(1), 20000, 2, 1000}})
                EXPECT_EQ(runSearch(file, readPos, text, kind, pacing, holes), walk)
                    << "piece " << pacing.scanBlock << " threads " << pacing.threads << " chunk "
                    << pacing.readChunk << " holes from " << holes;

        const WalkOutcome ref =
            referenceWalk(file, std::max<std::int64_t>(1, std::llround(readPos)), kind, text);
        EXPECT_EQ(walk.foundPos, ref.foundPos);
        if (ref.foundGroup) {
            EXPECT_EQ(walk.foundGroup, ref.foundGroup);
        }
        std::string shown;
        for (int g = 0; g < 8; ++g) shown += walk.rows[3 * g];
        EXPECT_EQ(shown.substr(0, ref.asciiRow.size()), ref.asciiRow);
        found += walk.foundPos > 0;
        if (HasFailure()) break;
    }
    EXPECT_GT(found, 50);  // the generator must produce matches for the comparison to mean much
}

}  // namespace
}  // namespace zpeek::test
