// Find's regular expressions over a file's bytes: the matches re.finditer finds (leftmost first, not
// overlapping) across the scan's pieces, in and across holes, from a place on and back from one; the
// patterns refused with what is wrong; a pattern that backtracking engines take exponential time on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "MemoryFiles.h"
#include "RegexScan.h"
#include "WholeTextMatches.h"

namespace zpeek::test {
namespace {

using Match = RegexScan::Match;
}  // namespace
}  // namespace zpeek::test

namespace zpeek {
inline void PrintTo(const RegexScan::Match& m, std::ostream* os) {
    *os << "(" << m.offset << ", " << m.length << ")";
}
}  // namespace zpeek

namespace zpeek::test {
namespace {

// re.finditer by a backtracking engine of the same leftmost-first rule (ECMAScript's, with [\s\S] for a
// dot that takes every byte), on small texts.
std::vector<Match> reference(const std::string& text, const std::string& ecmaPattern) {
    const std::regex re(ecmaPattern);
    std::vector<Match> found;
    auto flags = std::regex_constants::match_default;
    for (auto at = text.begin(); at != text.end();) {
        std::smatch m;
        if (!std::regex_search(at, text.end(), m, re, flags)) break;
        const auto start = static_cast<std::int64_t>(m[0].first - text.begin());
        if (m.length(0) == 0) {  // never with the patterns used here
            at = m[0].first + 1;
            continue;
        }
        found.push_back({start, m.length(0)});
        at = m[0].second;
        flags |= std::regex_constants::match_prev_avail;  // ^ and \b see the byte before
    }
    return found;
}

std::shared_ptr<const RegexPattern> compiled(const std::string& pattern) {
    auto c = RegexPattern::compile(pattern);
    EXPECT_TRUE(c.regex) << pattern << ": " << c.error;
    return c.regex;
}

// Every match from offset from on, found in pieces of pieceSize with a pause after each, on threads.
RegexScan::Found scanAll(MemoryFiles& files, const std::shared_ptr<const RegexPattern>& regex,
                         std::int64_t from, std::size_t pieceSize, std::size_t keep = 1 << 20,
                         unsigned threads = 1) {
    const std::int64_t length = files.length(1);
    RegexScan scan(regex, files, 1, from, pieceSize, threads);
    RegexScan::Found found;
    found.keep = keep;
    while (!scan.run(length, RegexScan::Clock::now(), found)) {
    }
    return found;
}

// Files holding bytes, open under 1, zero runs of holesFrom or more bytes holes when it is above 0.
struct FileOf : MemoryFiles {
    explicit FileOf(const std::string& bytes, std::int64_t holes = 0) {
        holesFrom = holes;
        add("/f", bytes);
        open(1, "/f");
    }
};

TEST(RegexScan, FindsWhatFinditerFindsAcrossThePieces) {
    std::mt19937 random(11);
    std::string text(60000, 'a');
    for (char& c : text) c = "aabbc \n_x"[random() % 9];
    text[0] = 'b';
    text.back() = 'b';
    const struct {
        const char* ours;
        const char* ecma;  // the same pattern for the reference
    } patterns[] = {
        {"ab+", "ab+"},
        {"a|ab", "a|ab"},            // the first alternative wins where both match
        {"(?:a|b)*c", "(?:a|b)*c"},  // greedy runs ending in c
        {"b{2,5}?a", "b{2,5}?a"},    // lazy
        {"\\bab", "\\bab"},
        {"^b", "^b"},
        {"b$", "b$"},
        {"x.{3}x", "x[\\s\\S]{3}x"},
        {"\\n[^\\n]{0,40}\\n", "\\n[^\\n]{0,40}\\n"},
        {"[\\x61-\\x62]{7}", "[\\x61-\\x62]{7}"},
        // Of one length: the quick scan's ends are taken as they are.
        {".", "[\\s\\S]"},
        {"..", "[\\s\\S]{2}"},
        {"ab|ba", "ab|ba"},
        {"(?:a.|\\nb)x", "(?:a[\\s\\S]|\\nb)x"},
        {"[ab]{3}", "[ab]{3}"},
    };
    for (const auto& p : patterns) {
        const auto regex = compiled(p.ours);
        ASSERT_TRUE(regex);
        const std::vector<Match> want = reference(text, p.ecma);
        ASSERT_FALSE(want.empty()) << p.ours;
        // Small pieces, so that matches run from one into the next, on one thread and on two (where the
        // second piece's scan is done again when one does).
        for (const unsigned threads : {1u, 2u})
            for (const std::size_t piece : {std::size_t{997}, std::size_t{4096}, std::size_t{1} << 20}) {
                FileOf files(text);
                const auto found = scanAll(files, regex, 0, piece, 1 << 20, threads);
                EXPECT_EQ(found.listed, want) << p.ours << " in pieces of " << piece << " on " << threads;
                EXPECT_EQ(found.count, static_cast<std::int64_t>(want.size())) << p.ours;
            }
    }
}

// Every byte value can be named in a pattern and is found, the first and last byte of the file included.
TEST(RegexScan, EveryByteValueAndTheFilesEdges) {
    std::string bytes(256 * 3, '\0');
    for (int i = 0; i < 256 * 3; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(i % 256);
    FileOf files(bytes);
    for (int v = 0; v < 256; ++v) {
        char pattern[16];
        std::snprintf(pattern, sizeof pattern, "\\x%02X", v);
        const auto found = scanAll(files, compiled(pattern), 0, 100);
        ASSERT_EQ(found.count, 3) << pattern;
        EXPECT_EQ(found.listed[0], (Match{v, 1})) << pattern;
        EXPECT_EQ(found.listed[2], (Match{512 + v, 1})) << pattern;
    }
    const auto high = scanAll(files, compiled("[\\x80-\\xff]{128}"), 0, 100);
    EXPECT_EQ(high.listed, (std::vector<Match>{{128, 128}, {384, 128}, {640, 128}}));
}

// Zeros long enough to be holes, the file's first bytes among them: a pattern that matches zeros counts
// its matches there without reading them one by one, the same count as plain bytes give; and the matches
// on either edge of a hole.
TEST(RegexScan, InAndAcrossHoles) {
    // A hole first, then data, a long hole, data, a hole and a last byte.
    const std::string bytes = std::string(100000, '\0') + "\x01\x02" + std::string(300000, '\0') +
                              std::string("\x05\x00\x00\x00\x07", 5) + std::string(150001, '\0') + "\x09";
    const struct {
        const char* pattern;
        std::string literal;  // what it matches, found left to right without overlaps
    } cases[] = {{"\\x00{3}", std::string(3, '\0')},
                 {"\\x02\\x00", std::string("\x02\x00", 2)},
                 {"\\x00\\x09", std::string("\x00\x09", 2)},
                 {"\\x00\\x00\\x07", std::string("\x00\x00\x07", 3)},
                 {"\\x00{5}\\x05", std::string(5, '\0') + "\x05"}};
    for (const auto& c : cases) {
        std::vector<Match> want;
        for (auto at = bytes.find(c.literal); at != std::string::npos;
             at = bytes.find(c.literal, at + c.literal.size()))
            want.push_back({static_cast<std::int64_t>(at), static_cast<std::int64_t>(c.literal.size())});
        ASSERT_FALSE(want.empty()) << c.pattern;
        for (const std::int64_t holes : {std::int64_t{0}, std::int64_t{4096}}) {
            FileOf files(bytes, holes);
            const auto found = scanAll(files, compiled(c.pattern), 0, 65536, 1000, 2);
            EXPECT_EQ(found.count, static_cast<std::int64_t>(want.size())) << c.pattern << " holes " << holes;
            const std::vector<Match> firstOnes(want.begin(),
                                               want.begin() + std::min<std::size_t>(1000, want.size()));
            EXPECT_EQ(found.listed, firstOnes) << c.pattern << " holes " << holes;
            ASSERT_TRUE(found.last) << c.pattern << " holes " << holes << " count " << found.count;
            EXPECT_EQ(*found.last, want.back()) << c.pattern << " holes " << holes;
        }
    }
}

// The first match from a place on, and the last one before a place, as Find and its Previous take them.
TEST(RegexScan, FirstFromAPlaceAndLastBeforeOne) {
    std::string bytes(5000000, '.');
    for (const std::size_t at : {0, 70000, 2500000, 4999990}) bytes.replace(at, 10, "ZpEeK12345");
    FileOf files(bytes);
    const auto regex = compiled("ZpEeK[0-9]+");
    const struct {
        std::int64_t from;
        std::optional<std::int64_t> next, before;
    } cases[] = {{0, 0, std::nullopt},
                 {1, 70000, 0},
                 {70000, 70000, 0},
                 {70001, 2500000, 70000},
                 {4999990, 4999990, 2500000},
                 {4999991, std::nullopt, 4999990},
                 {5000000, std::nullopt, 4999990}};
    for (const auto& c : cases) {
        RegexScan scan(regex, files, 1, c.from);
        RegexScan::Found found;
        found.first = true;
        while (!scan.run(files.length(1), RegexScan::Clock::now(), found)) {
        }
        EXPECT_EQ(found.listed.empty() ? std::nullopt : std::optional(found.listed[0].offset), c.next)
            << c.from;
        if (c.next) {
            EXPECT_EQ(found.listed[0].length, 10);
        }
        std::int64_t reached = 0;
        const auto last = RegexScan::lastBefore(regex, files, 1, c.from, files.length(1),
                                                RegexScan::Clock::time_point::max(), reached);
        EXPECT_EQ(last ? std::optional(last->offset) : std::nullopt, c.before) << c.from;
    }
}

TEST(RegexScan, PatternsThatCannotBeUsedSayWhy) {
    const struct {
        const char* pattern;
        const char* says;
    } cases[] = {{"", "empty"},
                 {"(ab", "missing )"},
                 {"[z-a]", "invalid character class range"},
                 {"a**", "bad repetition operator"},
                 {"a*", "matches the empty text"},
                 {"(a)\\1", "invalid escape"}};
    for (const auto& c : cases) {
        const auto compiledPattern = RegexPattern::compile(c.pattern);
        EXPECT_FALSE(compiledPattern.regex) << c.pattern;
        EXPECT_NE(compiledPattern.error.find(c.says), std::string::npos)
            << c.pattern << ": " << compiledPattern.error;
    }
}

// Where every byte is a match, a scan whose deadline has come stops within a few thousand of them, and
// goes on from there to the same count: the window gets its pauses however dense the matches.
TEST(RegexScan, DenseMatchesStillPauseForTheDeadline) {
    // Matches one after another: of an expression RE2 confirms, of one of a single length, of a byte
    // class, of a sequence of classes and of a class repeated.
    const struct {
        const char* pattern;
        std::int64_t each;
        std::size_t size;
    } cases[] = {{"q|qq", 1, 200000},
                 {"qq", 2, 400000},
                 {"(?:q)", 1, 3 << 20},
                 {"q.", 2, 3 << 20},
                 {"q{1,3}", 3, 3 << 20}};
    for (const auto& c : cases) {
        FileOf files(std::string(c.size, 'q'));
        const auto size = static_cast<std::int64_t>(c.size);
        for (const unsigned threads : {1u, 2u}) {
            SCOPED_TRACE(std::string(c.pattern) + " on " + std::to_string(threads));
            RegexScan scan(compiled(c.pattern), files, 1, 0, 1 << 20, threads);
            RegexScan::Found found;
            found.keep = 10;
            int rounds = 0;
            while (!scan.run(files.length(1), RegexScan::Clock::now(), found)) {
                ++rounds;
                EXPECT_EQ(found.count, scan.reached() / c.each);  // every match before it
            }
            EXPECT_GT(rounds, 5);
            EXPECT_EQ(found.count, size / c.each);
            ASSERT_TRUE(found.last);
            EXPECT_EQ(*found.last, (Match{size - c.each, c.each}));
        }
    }
}

// An expression whose every match has one length, and no assertion, is counted from the quick scan's ends
// alone: RE2 is given no byte, however dense the matches.
TEST(RegexScan, MatchesOfOneLengthAreCountedWithoutTheSecondEngine) {
    const struct {
        const char* pattern;
        std::optional<std::size_t> length;
    } cases[] = {
        {".", 1},
        {"[\\x00-\\xff]", 1},
        {"ab|cd", 2},
        {"(?:ab){3}", 6},
        {"PK\\x03\\x04.{26}", 30},
        {"a{2}b", 3},
        {"a|bc", std::nullopt},
        {"a+", std::nullopt},
        {"^a", std::nullopt},
        {"\\bab", std::nullopt},
        {"a$", std::nullopt},
        {"a{2,3}", std::nullopt},
    };
    std::mt19937 random(5);
    std::string text(50000, 'a');
    for (char& c : text) c = "abcdPK\x03\x04"[random() % 8];
    FileOf files(text);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto regex = compiled(c.pattern);
        ASSERT_TRUE(regex);
        // Where Vectorscan misses ends, only a class counted without it keeps the shortcut.
        const bool shortcut = !RegexPattern::quickScanMissesEnds() || regex->byteClass();
        EXPECT_EQ(regex->fixedLength(), shortcut ? c.length : std::nullopt);
        if (!c.length) continue;
        for (const unsigned threads : {1u, 2u}) {
            RegexScan scan(regex, files, 1, 0, 4096, threads);
            RegexScan::Found found;
            while (!scan.run(files.length(1), RegexScan::Clock::time_point::max(), found)) {
            }
            if (shortcut) {
                EXPECT_EQ(scan.lookedAt(), 0);
            }
            const auto want = wholeTextMatches(c.pattern, text);
            EXPECT_EQ(found.count, static_cast<std::int64_t>(want.size()));
            EXPECT_EQ(found.listed, want);
        }
    }
}

// A sequence of byte classes common enough, and a byte class repeated, are matched from marks of the
// bytes' classes alone: neither engine looks at a byte, and the matches are RE2's over the whole text, on
// one thread and two, in pieces of a few KiB and of MiBs, listed one by one and counted many at a time.
TEST(RegexScan, ClassSequencesAndRunsAreMatchedFromMarksOfTheirBytes) {
    enum Way { Sequence, Run, Quick };
    const struct {
        const char* pattern;
        Way way;
    } cases[] = {
        {"..", Sequence},
        {"[a-c].", Sequence},
        {"\\w[^a]\\w", Sequence},
        {"(?i)[A-C][\\x00-\\x7f]", Sequence},
        {"(?:\\w.){3}", Sequence},
        {".{64}", Sequence},
        {"[a-c]+", Run},
        {"a+", Run},
        {"(?i)B+", Run},
        {"[ab]{2,5}", Run},
        {"[^a]{1,3}", Run},
        {"\\x00{3,}", Run},
        {"[\\x00-\\xff]+", Run},
        {"(?:[a-c]){4,}", Run},
        {"ab", Quick},       // too rare a start: the quick scan finds it faster
        {".{65}", Quick},    // longer than a word of marks
        {"[ab]{3}", Quick},  // one length: a sequence, but a rare one
        {"a+?", Quick},      // lazy
        {"a+b", Run},
        {"\\w+\\W", Run},
        {"[a-c]{2,}[^a-c]", Run},
        {"(?i)B+[\\x00c]", Run},
        {"a*b", Quick},      // a run of none
        {"a{1,3}b", Quick},  // a bounded run and a byte after
        // A byte after the run that may be one of the run's (the run may give it back): RE2, and matches
        // that run on past the window of the quick scan followed to their ends.
        {"[ab]+[bc]", Quick},
    };
    std::mt19937 random(11);
    std::string text(300000, 'a');
    for (std::size_t i = 0; i < text.size();) {
        // Runs of one byte up to a few pieces long among short ones, zeros among them.
        const char c = "aabbcdA\0"[random() % 8];
        const std::size_t n = random() % 50 == 0 ? random() % 20000 : random() % 6 + 1;
        for (std::size_t k = 0; k < n && i < text.size(); ++k) text[i++] = c;
    }
    for (const std::int64_t holes : {std::int64_t{0}, std::int64_t{4096}}) {
        FileOf files(text, holes);
        for (const auto& c : cases) {
            const auto regex = compiled(c.pattern);
            ASSERT_TRUE(regex);
            EXPECT_EQ(regex->sequence() != nullptr, c.way == Sequence) << c.pattern;
            EXPECT_EQ(regex->run() != nullptr, c.way == Run) << c.pattern;
            const auto want = wholeTextMatches(c.pattern, text);
            for (const std::size_t piece : {std::size_t{4096}, std::size_t{4} << 20})
                for (const unsigned threads : {1u, 2u})
                    for (const std::size_t keep : {std::size_t{1} << 20, std::size_t{3}}) {
                        SCOPED_TRACE(std::string(c.pattern) + " piece " + std::to_string(piece) +
                                     " threads " + std::to_string(threads) + " keep " + std::to_string(keep) +
                                     " holes " + std::to_string(holes));
                        RegexScan scan(regex, files, 1, 0, piece, threads);
                        RegexScan::Found found;
                        found.keep = keep;
                        while (!scan.run(files.length(1), RegexScan::Clock::time_point::max(), found)) {
                        }
                        if (c.way != Quick) {
                            EXPECT_EQ(scan.lookedAt(), 0);
                        }
                        EXPECT_EQ(found.count, static_cast<std::int64_t>(want.size()));
                        EXPECT_EQ(
                            found.listed,
                            std::vector<Match>(want.begin(), want.begin() + std::min(keep, want.size())));
                        if (!want.empty()) {
                            EXPECT_EQ(found.last, want.back());
                        }
                    }
        }
    }
}

// A terabyte of holes but for an x in its middle, as lseek's SEEK_DATA tells it.
struct OneByteInAHole : FileHandles {
    static constexpr std::int64_t kSize = std::int64_t{1} << 40, kAt = kSize / 2;
    int freeHandle() override { return 1; }
    void open(int, const std::string&) override {}
    void close(int) override {}
    std::int64_t length(int) override { return kSize; }
    std::size_t read(int, std::int64_t offset, std::uint8_t* buf, std::size_t n) override {
        const auto got = static_cast<std::size_t>(std::clamp<std::int64_t>(kSize - offset, 0, n));
        std::memset(buf, 0, got);
        if (kAt >= offset && kAt < offset + static_cast<std::int64_t>(got)) buf[kAt - offset] = 'x';
        return got;
    }
    Extent dataExtent(int, std::int64_t offset) override {
        return offset <= kAt ? Extent{kAt, kAt + 1} : Extent{INT64_MAX, INT64_MAX};
    }
    bool inMemory(int, std::int64_t, std::size_t) override { return true; }
};

// Where the first piece's last match runs into the second piece, the second piece's matches are those the
// scan from that match's end finds: one of the second piece's own that overlaps that end is none, and one
// it covered may be one.
TEST(RegexScan, TheSecondPieceGoesOnFromWhereTheFirstPiecesLastMatchEnds) {
    const std::size_t piece = 4096;
    const struct {
        const char* pattern;
        std::string around;  // laid from 6 bytes before the pieces' seam on
    } cases[] = {
        {"xa+|ab|bc", "xaaaaaaaaaaaaabc"},  // ab overlaps xa+'s end; bc starts at it
        {"xa+|aa", "xaaaaaaaaaaaa--aa"},    // the second's matches line up with xa+'s end
        {"xa+|ab|bc", "xaaaaaaaabcabcab"},  // a match of the second's own starts at xa+'s end
        // The first piece's last match runs past the whole second piece: none of the second's is one.
        {"x[^y]*y|a", "x" + std::string(piece / 2, '-') + "a-a" + std::string(piece / 2 + 200, '-') + "y"},
    };
    for (const auto& c : cases) {
        std::string text(3 * piece, '-');
        text.replace(piece - 6, c.around.size(), c.around);
        text.replace(2 * piece + 100, c.around.size(), c.around);
        FileOf files(text);
        const auto want = wholeTextMatches(c.pattern, text);
        for (const std::size_t keep : {std::size_t{1} << 20, std::size_t{1}}) {
            SCOPED_TRACE(std::string(c.pattern) + " keep " + std::to_string(keep));
            const auto found = scanAll(files, compiled(c.pattern), 0, piece, keep, 2);
            EXPECT_EQ(found.count, static_cast<std::int64_t>(want.size()));
            EXPECT_EQ(found.listed,
                      std::vector<Match>(want.begin(), want.begin() + std::min(keep, want.size())));
            EXPECT_EQ(found.last, want.back());
        }
    }
}

// A scan cut short by its deadline while both threads scan their pieces goes on with both where they got
// to: the second thread's work is not thrown away to be done again, so the matches confirmed are about as
// many as one uncut scan confirms, and they are the same.
TEST(RegexScan, PiecesCutShortGoOnWhereTheyGotTo) {
    std::mt19937 random(17);
    std::string text(1 << 20, ' ');
    for (char& c : text) c = "abcde ,;"[random() % 8];
    FileOf files(text);
    const auto regex = compiled("[a-e]+[^a-e]+[a-e]");
    const auto want = wholeTextMatches("[a-e]+[^a-e]+[a-e]", text);
    const std::size_t piece = 256 << 10;

    RegexScan whole(regex, files, 1, 0, piece, 2);
    RegexScan::Found uncut;
    ASSERT_TRUE(whole.run(files.length(1), RegexScan::Clock::time_point::max(), uncut));
    const auto cut = scanAll(files, regex, 0, piece, 1 << 20, 2);  // each run ends at its first look
    EXPECT_EQ(cut.count, static_cast<std::int64_t>(want.size()));
    EXPECT_EQ(cut.listed, want);
    RegexScan again(regex, files, 1, 0, piece, 2);
    RegexScan::Found found;
    int runs = 0;
    for (; !again.run(files.length(1), RegexScan::Clock::now(), found); ++runs) {
    }
    EXPECT_GT(runs, 8);  // the case needs a scan cut short many times in its pieces
    EXPECT_LE(again.lookedAt(), whole.lookedAt() + whole.lookedAt() / 4);
}

// A run of a class with the zero byte goes on through a hole at once, and one a bounded repeat takes
// apart is followed only as far as the piece's matches need: the whole of a large sparse file.
TEST(RegexScan, RunsGoOnThroughHolesAtOnce) {
    OneByteInAHole files;
    const std::int64_t size = OneByteInAHole::kSize;
    const struct {
        const char* pattern;
        std::int64_t count;
        Match last;
    } cases[] = {
        {"[\\x00-\\xff]+", 1, {0, size}},
        {"\\x00+", 2, {size / 2 + 1, size / 2 - 1}},
        {"[\\x00x]{1,512}", size / 512, {size - 512, 512}},
        {"\\x00+x", 1, {0, size / 2 + 1}},
    };
    for (const auto& c : cases)
        for (const unsigned threads : {1u, 2u}) {
            SCOPED_TRACE(std::string(c.pattern) + " on " + std::to_string(threads));
            const auto regex = compiled(c.pattern);
            ASSERT_TRUE(regex && regex->run());
            RegexScan scan(regex, files, 1, 0, 4 << 20, threads);
            RegexScan::Found found;
            found.keep = 2;
            while (!scan.run(size, RegexScan::Clock::now() + std::chrono::milliseconds(20), found)) {
            }
            EXPECT_EQ(found.count, c.count);
            EXPECT_EQ(found.last, c.last);
        }
    // A file that is one run, taken apart by a bounded repeat piece by piece: each piece reads on only as
    // far as its own matches go, not to the run's end.
    const std::int64_t runLength = 8 << 20;
    FileOf one(std::string(static_cast<std::size_t>(runLength), 'q'));
    const auto found = scanAll(one, compiled("q{1,3}"), 0, 1 << 20);
    EXPECT_EQ(found.count, (runLength + 2) / 3);
    EXPECT_LT(one.bytesRead.load(), 2 * runLength);
}

// The quick scan and the exact match read every class alike (RE2's classes, spelt out as bytes for
// both), and case is ignored for the ASCII letters only, as Python ignores it in bytes: the matches
// re.finditer finds, and where the engines once disagreed on every byte, no byte looked at twice.
TEST(RegexScan, TheEnginesAgreeOnEveryClassAndIgnoreCaseForAsciiOnly) {
    const std::string tabs(256 << 10, '\x0b'), lines(1 << 20, '\n');
    const std::string nuls(7, '\0');
    const struct {
        std::string pattern;
        std::string text;
        std::vector<Match> want;
    } cases[] = {
        {"\\s+", "a\x0b\x0b b\t\n", {{3, 1}, {5, 2}}},  // RE2's \s: no vertical tab
        {"\\s+", tabs, {}},
        {"\\v+", "\n\n\x0b\x0b\n", {{2, 2}}},  // \v: the vertical tab alone
        {"\\v", lines, {}},
        {"[[:space:]]+", "a\x0b b", {{1, 2}}},
        {"(?i)\\xe9+", "\xc9\xc9 \xe9 \xe9", {{3, 1}, {5, 1}}},
        {"(?i)[a-c]+", "xABcx", {{1, 3}}},
        {"(?i)[^a]", "aAb", {{2, 1}}},
        {"(?i)k", "K\xe4k", {{0, 1}, {2, 1}}},
        {"(?i:\\bK)\\w*", "kelvin KELVIN", {{0, 6}, {7, 6}}},
        {"(?:ab|a)(?:c|bcd)", "abcd", {{0, 3}}},
        {"a$", "a\na", {{2, 1}}},  // $ at the end of the file only
        {"(?m)a$", "a\na", {{0, 1}, {2, 1}}},
        {"\\d+\\Q.*\\E", "12.*3.", {{0, 4}}},
        {"\\x{41}\\101\\C", "AAz", {{0, 3}}},
        // A backslash before a control byte, a space or DEL stands for that byte, and a NUL byte written
        // as itself belongs to the expression.
        {"\\\x01\\ \\\x7f", "\x01 \x7f", {{0, 3}}},
        {"\\\x06"
         "a.|a" +
             nuls,
         "xx\x06"
         "aba" +
             nuls,
         {{2, 3}, {5, 8}}},
        // Bytes found in the last bytes of a buffer, which Debian's Vectorscan loses with AVX-512.
        {"a\x15"
         "a.|a",
         std::string(250, '\0') + "aaaa",
         {{250, 1}, {251, 1}, {252, 1}, {253, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto regex = compiled(c.pattern);
        ASSERT_TRUE(regex);
        for (const unsigned threads : {1u, 2u}) {
            FileOf files(c.text);
            RegexScan scan(regex, files, 1, 0, 64 << 10, threads);
            RegexScan::Found found;
            while (!scan.run(files.length(1), RegexScan::Clock::time_point::max(), found)) {
            }
            EXPECT_EQ(found.listed, c.want) << threads;
            EXPECT_LE(scan.lookedAt(), 4 * static_cast<std::int64_t>(c.text.size()) + (256 << 10)) << threads;
        }
    }
}

// A match is as long as the expression makes it, however far past the window it runs, through holes
// too: the same matches whether the zeros are holes or data, whatever the pieces.
TEST(RegexScan, LongMatchesRunAsFarAsTheExpressionTakesThem) {
    const std::string line(100000, 'x');
    const std::string zeros =
        std::string("\x01", 1) + std::string(200000, '\0') + "\x01" + std::string(300000, '\0') + "\x02";
    const struct {
        const char* pattern;
        std::string text;
        std::vector<Match> want;
    } cases[] = {
        {"\\x00+", std::string(3 << 20, '\0'), {{0, 3 << 20}}},
        {"\\x00+", zeros, {{1, 200000}, {200002, 300000}}},
        {"\\x00+\\x02", zeros, {{200002, 300001}}},
        {"a.*", "xxa" + std::string(300000, 'b'), {{2, 300001}}},
        {"[^\\n]*\\n", line + "\nshort\n", {{0, 100001}, {100001, 6}}},
        {"a.*?b", "a" + std::string(100000, 'c') + "bb", {{0, 100002}}},
        {"(?:\\x00\\x00)+", std::string(200001, '\0'), {{0, 200000}}},
        {"\\x00+$", std::string("\x05", 1) + std::string(150000, '\0'), {{1, 150000}}},
        // An end reported before a ']' whose match begins after it: the greedy optional takes its byte.
        {"aaa?aaa",
         std::string(25, 'a') + "]" + std::string(20, 'a'),
         {{0, 6}, {6, 6}, {12, 6}, {18, 6}, {26, 6}, {32, 6}, {38, 6}}},
        // Matches of no bytes at nearly every byte, passed over, and the spaces matched among them.
        {"\\s+|\\B", std::string(60, 'B') + "va \v\t\n \v", {{62, 1}, {64, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto regex = compiled(c.pattern);
        ASSERT_TRUE(regex);
        for (const std::int64_t holes : {std::int64_t{0}, std::int64_t{4096}})
            for (const unsigned threads : {1u, 2u})
                for (const std::size_t piece : {std::size_t{70000}, std::size_t{4} << 20}) {
                    FileOf files(c.text, holes);
                    const auto found = scanAll(files, regex, 0, piece, 1 << 20, threads);
                    EXPECT_EQ(found.listed, c.want)
                        << "holes " << holes << " threads " << threads << " piece " << piece;
                }
    }
}

// A loop left by one byte or a letter in either case ("[^"]*", ".*b", "(?i)q[^k]*k") ends wherever that
// byte comes, however many bytes the loop takes first: some processors' Vectorscan skips such a loop with
// a search that loses the last bytes of each buffer it is given.
TEST(RegexScan, LoopsLeftByOneByteEndAtEveryLength) {
    const struct {
        const char* pattern;
        const char *open, *close;
    } cases[] = {
        {"\"[^\"]*\"", "\"", "\""}, {"a.*?b", "a", "b"},       {"x[^y]+y", "x", "y"},
        {"(?i)q[^k]*k", "Q", "K"},  {"\\b[Kk]\\w*", ")", "k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto regex = compiled(c.pattern);
        ASSERT_TRUE(regex);
        const bool wordLoop = std::string(c.open) == ")";  // the match is the letters after the ')'
        std::string text;
        std::vector<Match> want;
        for (int len = 1; len < 300; ++len) {
            const auto at = static_cast<std::int64_t>(text.size()) + 1;
            want.push_back(wordLoop ? Match{at + 1, len + 1} : Match{at, len + 2});
            text += "\n" + std::string(c.open) +
                    std::string(static_cast<std::size_t>(len), wordLoop ? 'k' : 'c') + c.close;
        }
        FileOf files(text);
        EXPECT_EQ(scanAll(files, regex, 0, 4 << 20, 1 << 20, 1).listed, want);
    }
}

// The quick scan given a text in two parts reports an end that falls on the first part's last byte, as
// the scan of a file read in chunks gives it: the same search that loses a buffer's last bytes at the
// file's end would lose them at every chunk's.
TEST(RegexScan, EndsOnAPartsLastByteAreReported) {
    for (const char* pattern : {"x[^y]*y", "(?i)x[^k]*k"}) {
        SCOPED_TRACE(pattern);
        const auto regex = compiled(pattern);
        ASSERT_TRUE(regex);
        RegexPattern::Scratch scratch(*regex);
        const char close = pattern[std::string(pattern).size() - 1];
        for (int len = 0; len < 300; ++len) {
            const std::string text =
                "x" + std::string(static_cast<std::size_t>(len), 'c') + close + std::string(100, 'c');
            const auto cut = static_cast<std::size_t>(len) + 2;
            std::vector<std::int64_t> ends;
            RegexPattern::Stream stream(*regex, scratch);
            const RegexPattern::Stream::Each each = [&](std::int64_t end) { ends.push_back(end); };
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
            stream.scan(bytes, cut, each);
            stream.scan(bytes + cut, text.size() - cut, each);
            stream.close(each);
            EXPECT_EQ(ends, std::vector<std::int64_t>{static_cast<std::int64_t>(cut)}) << "length " << len;
        }
    }
}

// Random expressions over texts with runs longer than any window, against RE2's own finditer over the
// whole text held in memory: the same matches, piece by piece and through holes.
TEST(RegexScan, RandomExpressionsFindWhatTheWholeTextGives) {
    std::mt19937 random(29);
    const auto pick = [&](std::initializer_list<const char*> from) {
        return std::string(*(from.begin() + random() % from.size()));
    };
    const auto atom = [&] {
        std::string a = pick({"a", "b", "\\x00", "[ab]", ".", "[^a]", "(?:ab|a)", "(?:a|b\\x00)"});
        return a + pick({"", "", "*", "+", "?", "{1,3}", "*?", "+?", "{2,}"});
    };
    int tried = 0;
    for (int round = 0; round < 400 && tried < 60; ++round) {
        std::string pattern = atom() + atom();
        if (random() % 3 == 0) pattern += "|" + atom();
        if (random() % 4 == 0) pattern += atom();
        const auto c = RegexPattern::compile(pattern);
        if (!c.regex) continue;  // one that matches the empty text
        ++tried;
        std::string text;
        while (text.size() < 120000) {
            const char ch = "ab\0"[random() % 3];
            const std::size_t run = random() % 4 == 0 ? 66000 + random() % 20000 : 1 + random() % 40;
            text.append(std::min(run, 120000 - text.size()), ch);
        }
        const std::vector<Match> want = wholeTextMatches(pattern, text, 5000);
        // One thread in one piece, and two in pieces shorter than the longest runs.
        for (const std::int64_t holes : {std::int64_t{0}, std::int64_t{4096}}) {
            for (const unsigned threads : {1u, 2u}) {
                FileOf files(text, holes);
                const auto got = scanAll(files, c.regex, 0, threads == 1 ? 1 << 20 : 60000, 5000, threads);
                const std::vector<Match> listed(
                    got.listed.begin(), got.listed.begin() + std::min(got.listed.size(), want.size()));
                EXPECT_EQ(listed, want) << pattern << " holes " << holes << " threads " << threads;
            }
        }
    }
    EXPECT_GE(tried, 40);
}

// An expression whose first alternative looks for something that never comes (x.*y|x with no y) looks
// ahead from every x; how far it looks is bounded by what the scan passes, so that the scan stays
// linear, and the matches are still every x.
TEST(RegexScan, LookingAheadInVainStaysLinear) {
    std::string text(600000, '-');
    for (std::size_t i = 0; i < text.size(); i += 3) text[i] = 'x';
    FileOf files(text);
    RegexScan scan(compiled("x.*y|x"), files, 1, 0);
    RegexScan::Found found;
    found.keep = 0;
    while (!scan.run(files.length(1), RegexScan::Clock::time_point::max(), found)) {
    }
    EXPECT_EQ(found.count, 200000);
    EXPECT_LE(scan.lookedAt(), (4 << 20) + 32 * static_cast<std::int64_t>(text.size()));
}

// Nested repeats that backtracking engines take exponential time on: a MiB of 'a' with no 'b' after it.
TEST(RegexScan, NestedRepeatsTakeLinearTime) {
    FileOf files(std::string(1 << 20, 'a') + "xaab");
    const auto found = scanAll(files, compiled("(a*)*b"), 0, 1 << 20);
    ASSERT_EQ(found.count, 1);
    EXPECT_EQ(found.listed[0], (Match{(1 << 20) + 1, 3}));
}

}  // namespace
}  // namespace zpeek::test
