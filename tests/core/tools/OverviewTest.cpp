// What the whole file holds: byte counts and their kinds, the overview map's slices, the statistics of a
// range, and the strings, each against a small reference worked out here.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include "MemoryFiles.h"
#include "OverviewMap.h"
#include "PrintableRuns.h"
#include "RangeStats.h"
#include "StringsFinder.h"
#include "StringsLines.h"

namespace zpeek::test {
namespace {

// Each test builds its input from seeded random bytes with known stretches written over them, and
// compares the tool's answer with a slow, simple reference such as entropyOf or asciiRuns. File
// tests put the bytes into a MemoryFiles under a path and open it under a number, which the tool
// is then given. The overview map and the range statistics do their work by themselves, so waitFor
// polls them before results are read. A StringsFinder instead advances when its step is called,
// and found drives it to the end and joins the parts of long runs. Fixed seeds make every run of
// the tests see the same bytes.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    // The mask keeps the low eight bits of each draw, so all 256 byte values can occur, zeros and
    // printable ones included. Runs planted in such data may therefore be lengthened by their
    // random neighbours.
    for (char& c : s) c = static_cast<char>(gen() & 255);
    return s;
}

// The entropy of bytes, worked out the plain way.
double entropyOf(const std::string& bytes) {
    // Only values that occur get an entry, so p is above zero and the logarithm is finite. Two
    // values equally often give p = 0.5 each and 1 bit in total; a single value gives 0.
    std::map<unsigned char, double> n;
    for (const char c : bytes) ++n[static_cast<unsigned char>(c)];
    double bits = 0;
    for (const auto& [value, count] : n) {
        const double p = count / static_cast<double>(bytes.size());
        bits -= p * std::log2(p);
    }
    return bytes.empty() ? 0 : bits;
}

// The pointer borrows the string's own storage, so it holds only while the string lives and is not
// changed.
const auto u8 = [](const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); };

TEST(ByteCounts, KindsOfStretches) {
    std::string binary;
    // Sixteen values, 256 times each, give an entropy of exactly 4 bits, and none of them is an
    // ASCII character, so this can pass neither for text nor for random data.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>(0x80 + i % 16);
    std::string textual;
    while (textual.size() < 4000) textual += "The quick brown fox\tjumps over the lazy dog.\r\n";
    // The hole and the zeros have the same bytes and differ only in allHole, which has to decide
    // between them. A stretch of no bytes counts as a hole even without the flag. A hundred bytes
    // cannot exceed log2(100), about 6.64 bits, however random they are, so the short cases fail
    // if the kind is judged by a limit near 8 bits whatever the length.
    const struct {
        const char* name;
        std::string bytes;
        bool allHole;
        StretchKind kind;
    } cases[] = {
        {"nothing", "", false, StretchKind::Hole},
        {"a hole", std::string(100, '\0'), true, StretchKind::Hole},
        {"zeros", std::string(100, '\0'), false, StretchKind::Zeros},
        {"text", textual, false, StretchKind::Text},
        {"random", randomBytes(1 << 20, 7), false, StretchKind::Random},
        {"random, a short stretch", randomBytes(100, 7), false, StretchKind::Random},
        {"code-like, a short stretch", binary.substr(0, 100), false, StretchKind::Binary},
        {"binary", binary, false, StretchKind::Binary},
        {"one byte", "A", false, StretchKind::Text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteCounts counts;
        counts.add(u8(c.bytes), c.bytes.size());
        EXPECT_EQ(classify(counts, c.allHole), c.kind);
        // The two sums may add their terms in a different order, so they are compared within a
        // tolerance rather than bit for bit.
        EXPECT_NEAR(counts.entropy(), entropyOf(c.bytes), 1e-9);
        EXPECT_EQ(counts.total(), c.bytes.size());
    }
}

// Polls once a millisecond with no time limit. The work must therefore report itself finished
// after a failure too, or the tests that provoke an error would hang here; callers look at error()
// only afterwards.
template <typename Work>
void waitFor(const Work& work) {
    while (!work.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Slices tile the file; each is told by its bytes, a hole across slice edges as a hole where a slice
// lies wholly in it and as zeros where data shares the slice.
TEST(OverviewMap, SlicesTellWhatTheyHold) {
    MemoryFiles files;
    files.holesFrom = 4096;
    std::string bytes = randomBytes(300000, 3);
    bytes.replace(20000, 200000, std::string(200000, '\0'));  // a hole from within slice 0 into slice 7
    std::string textual;
    while (textual.size() < 30000) textual += "plain words, one after another. ";
    // Cut to exactly 30000 bytes so that the replacement keeps the file at 300000 bytes and the
    // text fills slice 8 from edge to edge.
    bytes.replace(240000, 30000, textual.substr(0, 30000));
    files.add("/f", bytes);
    files.open(1, "/f");
    for (const unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(threads);
        OverviewMap map(files, 1, 300000, 10, threads);
        waitFor(map);
        ASSERT_FALSE(map.error());
        const auto slices = map.slices();
        ASSERT_EQ(slices.size(), 10u);
        // Adding up the lengths gives the offset the next slice must have, so a gap or an overlap
        // shows at the first slice it touches, and the final sum shows that the last slice ends
        // with the file.
        std::int64_t at = 0;
        for (std::size_t i = 0; i < slices.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(slices[i].done);
            EXPECT_EQ(slices[i].offset, at);
            at += slices[i].length;
            // The reference takes the hole's bytes as the zeros they read as, so a slice that is
            // partly hole must count those zeros in its entropy.
            const std::string part = bytes.substr(static_cast<std::size_t>(slices[i].offset),
                                                  static_cast<std::size_t>(slices[i].length));
            EXPECT_NEAR(slices[i].entropy, entropyOf(part), 1e-9);
        }
        EXPECT_EQ(at, 300000);
        // Slices are 30000 bytes long and the hole covers 20000 to 220000. Slice 0 has 20000
        // random bytes and 10000 zeros, slice 7 the reverse order with 10000 zeros first, and both
        // mixtures come out as binary. Slices 1 to 6, from 30000 to 210000, lie wholly in the
        // hole.
        const StretchKind want[] = {StretchKind::Binary, StretchKind::Hole,   StretchKind::Hole,
                                    StretchKind::Hole,   StretchKind::Hole,   StretchKind::Hole,
                                    StretchKind::Hole,   StretchKind::Binary, StretchKind::Text,
                                    StretchKind::Random};
        for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(slices[i].kind, want[i]) << i;
        // Progress counts the bytes of the hole as well, so it reaches the full file length
        // although much of the file is not data.
        EXPECT_EQ(map.done(), 300000);
    }
    // A file shorter than the slices asked for gets one a byte; an empty one a single empty slice.
    files.add("/one", "Z");
    files.open(2, "/one");
    OverviewMap one(files, 2, 1, 100);
    waitFor(one);
    ASSERT_EQ(one.slices().size(), 1u);
    EXPECT_EQ(one.slices()[0].length, 1);
}

// The counts of random ranges, holes among them, against a plain count; a file cut short is an error.
TEST(RangeStats, CountsEqualAPlainCount) {
    MemoryFiles files;
    files.holesFrom = 4096;
    std::string bytes = randomBytes(9 << 20, 5);
    // The hole covers the second to fourth MiB of nine, so random ranges may start in it, end in
    // it or span it.
    bytes.replace(1 << 20, 3 << 20, std::string(3 << 20, '\0'));
    // The handle to the stored content is kept so that the file can be shortened later while it is
    // open.
    auto content = files.add("/f", bytes);
    files.open(1, "/f");
    std::mt19937 gen(11);
    for (int round = 0; round < 6; ++round) {
        const std::int64_t offset = gen() % bytes.size();
        // The + 1 lets a range reach the very end of the file and also lets it be empty: with the
        // offset on the last byte, the length is 0 or 1.
        const std::int64_t length = gen() % (static_cast<std::int64_t>(bytes.size()) - offset + 1);
        SCOPED_TRACE(std::to_string(offset) + "+" + std::to_string(length));
        RangeStats stats(files, 1, offset, length);
        waitFor(stats);
        ASSERT_FALSE(stats.error());
        std::array<std::uint64_t, 256> want{};
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be a
        // negative index.
        for (std::int64_t i = offset; i < offset + length; ++i) ++want[static_cast<unsigned char>(bytes[i])];
        const ByteCounts got = stats.counts();
        for (int b = 0; b < 256; ++b) ASSERT_EQ(got.count(b), want[static_cast<std::size_t>(b)]) << b;
    }
    // The file now ends after 1000 bytes while the next range still asks for all 9 MiB, so the
    // reading runs out of data partway.
    content->resize(1000);
    RangeStats cut(files, 1, 0, 9 << 20);
    waitFor(cut);
    EXPECT_TRUE(cut.error());
}

// The offset is that of the run's first byte in the file. The text holds characters only, so for
// UTF-16 it is half as long as the bytes the run covers.
struct StringRun {
    std::int64_t offset;
    std::string text;
    friend bool operator==(const StringRun&, const StringRun&) = default;
};

// GNU strings' rule, the plain way: runs of at least n of 0x20-0x7E or TAB.
std::vector<StringRun> asciiRuns(const std::string& bytes, std::size_t n) {
    std::vector<StringRun> out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto printable = [&](std::size_t k) {
            const auto c = static_cast<unsigned char>(bytes[k]);
            return c == '\t' || (c >= 0x20 && c <= 0x7E);
        };
        if (!printable(i)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < bytes.size() && printable(j)) ++j;
        // With n = 4, "ab\tcd\nefgh" gives "ab\tcd" at 0 and "efgh" at 6: the TAB belongs to the
        // run and the newline ends it. A run that reaches the end of the bytes needs nothing after
        // it to count.
        if (j - i >= n) out.push_back({static_cast<std::int64_t>(i), bytes.substr(i, j - i)});
        // The search resumes behind the whole run even if it was too short, so no run is ever
        // reported from its middle.
        i = j;
    }
    return out;
}

// Collects all runs of the file that the caller has opened as number 1, from its start to the
// given length. The runs stay in the order they are handed over, so comparing the result with a
// reference also checks that several threads do not mix up the order.
std::vector<StringRun> found(FileHandles& files, std::int64_t length, int n, bool utf16,
                             unsigned threads = 1) {
    StringsFinder finder(files, 1, 0, length, n, utf16, threads);
    std::vector<StringRun> runs;
    // The deadline is never reached, but a step may still return before the end, so it is called
    // until it returns true.
    while (!finder.step(std::chrono::steady_clock::time_point::max(),
                        [&](std::int64_t at, std::string_view text) {
                            // A long run's next part goes on with it.
                            if (!runs.empty() && runs.back().offset == at)
                                runs.back().text += text;
                            else
                                runs.push_back({at, std::string(text)});
                        })) {
    }
    // The finder must count a run once however many parts it came in, which is what the joined
    // list holds.
    EXPECT_EQ(finder.count(), static_cast<std::int64_t>(runs.size()));
    return runs;
}

TEST(StringsFinder, AsciiRunsAsGnuStringsFindsThem) {
    // The file is read and scanned in segments of 256 KiB, so runs are put across their edges.
    constexpr std::size_t kSegment = 256 << 10;
    // Six characters lie on each side of the 1 MiB mark and the minimum is six. Each half would be
    // long enough alone, so a failure to join them shows as two runs in place of one.
    std::string acrossChunk = randomBytes((1 << 20) + 5000, 9);
    acrossChunk.replace((1 << 20) - 6, 12, "ACROSS-EDGE!");
    std::string edges = randomBytes(5 * kSegment + 100, 10);
    edges.replace(kSegment - 2, 4,
                  "\x01"
                  "ab"
                  "\x01");  // too short, split by an edge
    edges.replace(kSegment - 3, 6,
                  "\x01"
                  "abcd");                       // long enough only with both sides
    // Exactly the minimum of four characters lies before the edge and the next segment starts with
    // a byte that ends the run, so it must be reported though nothing of it follows.
    edges.replace(2 * kSegment - 4, 4, "wxyz");  // ends right at an edge
    edges[2 * kSegment] = '\x01';
    // The run goes from the middle of segment 2 to the middle of segment 4, so segment 3 has no
    // byte that ends it, and the run has to be carried through that segment whole.
    edges.replace(5 * kSegment / 2, 2 * kSegment, std::string(2 * kSegment, 'L'));  // over a whole segment
    std::string longRuns = randomBytes(100000, 8);
    // The planted lengths lie between 57 and 126, starting with 77 and 86; the seventh is 61. A
    // minimum of 60 accepts them all, 65 rejects the 61 and 126 rejects every one, unless random
    // neighbours lengthen them. The bound of 200 leaves room for the longest, so no replacement
    // runs past the end.
    for (std::size_t at = 1000; at + 200 < longRuns.size(); at += 7919)
        longRuns.replace(at, 57 + at % 70, std::string(57 + at % 70, 'w'));
    std::string withHole = "before" + std::string(20000, '\0') + "after\tword";
    const struct {
        const char* name;
        std::string bytes;
        int n;
        bool holes;
    } cases[] = {
        {"empty", "", 4, false},
        {"one byte", "A", 1, false},
        {"exactly n at the end",
         "\x01\x02"
         "abcd",
         4, false},
        {"one short",
         "\x01"
         "abc\x01",
         4, false},
        {"tabs count, newlines end", "ab\tcd\nefgh", 4, false},
        {"all printable", std::string(70000, 'p'), 4, false},
        {"text in random bytes", randomBytes(200000, 4), 4, false},
        {"every printable byte", randomBytes(200000, 5), 1, false},
        {"runs of two", randomBytes(200000, 6), 2, false},
        {"a run across a read chunk's edge", acrossChunk, 6, false},
        {"runs across the segments' edges", edges, 4, false},
        {"a hole between", withHole, 4, true},
        {"long runs, a long minimum", longRuns, 60, false},
        {"long runs, more than a word's worth", longRuns, 65, false},
        {"long runs, more than two words' worth", longRuns, 126, false},
    };
    for (const auto& c : cases) {
        // The result must not depend on the number of threads, so each case is compared with the
        // same reference for all three.
        for (const unsigned threads : {0u, 1u, 2u}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            MemoryFiles files;
            if (c.holes) files.holesFrom = 4096;
            files.add("/f", c.bytes);
            files.open(1, "/f");
            EXPECT_EQ(found(files, static_cast<std::int64_t>(c.bytes.size()), c.n, false, threads),
                      asciiRuns(c.bytes, static_cast<std::size_t>(c.n)));
        }
    }
}

TEST(PrintableRuns, EveryInstructionSetFindsTheSameRunsAndEdges) {
    std::string mixed = randomBytes(100000, 12);
    // Lengths range over 1 to 250 as the position changes: 1 at 500, 250 at 5499, 249 at 10498.
    // They thus fall on both sides of the minimums tried below.
    for (std::size_t at = 500; at + 300 < mixed.size(); at += 4999)
        mixed.replace(at, 1 + at % 250, std::string(1 + at % 250, 'm'));
    const struct {
        const char* name;
        std::string bytes;
    } inputs[] = {
        {"random", randomBytes(70001, 13)},
        {"runs of every length", mixed},
        {"printable at both edges", "edge" + randomBytes(5000, 14) + "tail"},
        {"all printable", std::string(1000, 'x')},
        {"none printable", std::string(1000, '\x01')},
        {"shorter than a word",
         "ab\x01"
         "cdefg\x01"
         "hi"},
    };
    for (const auto& in : inputs) {
        for (const std::size_t n : {1, 2, 4, 7, 33, 64, 65, 130}) {
            // The runs wholly between the edges, the plain way.
            const auto& b = in.bytes;
            // Printable bytes touching either end are kept apart from the finished runs, since
            // bytes beyond the buffer could continue them. In "ab\x01cdefg\x01hi" head is 2 and
            // tail is 9, which leaves the run from 3 to 8. If everything is printable, both are
            // the size and no run is left.
            std::size_t head = 0, tail = b.size();
            while (head < b.size() && isPrintable(static_cast<std::uint8_t>(b[head]))) ++head;
            while (tail > head && isPrintable(static_cast<std::uint8_t>(b[tail - 1]))) --tail;
            std::vector<std::pair<std::size_t, std::size_t>> want;
            // Cutting at tail removes the run at the end, and the test against head removes the
            // one at the start, which asciiRuns reports at offset 0.
            for (const StringRun& r : asciiRuns(b.substr(0, tail), n))
                if (static_cast<std::size_t>(r.offset) >= head && head < b.size())
                    want.emplace_back(r.offset, r.offset + r.text.size());
            // The tools read 16 bytes past the end at most; give them room, as the finder does.
            std::vector<std::uint8_t> bytes(b.begin(), b.end());
            bytes.resize(b.size() + 16);
            for (const BitTools tools : {BitTools::Plain, BitTools::Avx2, BitTools::Avx512}) {
                // An instruction set that the processor lacks is skipped, as running it would
                // crash the test.
                if (!hasBitTools(tools)) continue;
                SCOPED_TRACE(std::string(in.name) + ", n " + std::to_string(n) + ", tools " +
                             std::to_string(static_cast<int>(tools)));
                PrintableRuns out;
                // The size passed is that of the input without the padding, so the added zeros
                // must not influence the runs or the edges.
                findPrintableRuns(bytes.data(), b.size(), n, out, tools);
                EXPECT_EQ(out.head, head);
                EXPECT_EQ(out.tail, head == b.size() ? b.size() : tail);
                std::vector<std::pair<std::size_t, std::size_t>> got;
                // The number of runs is taken from count, not from the size of the arrays. Ends
                // are exclusive: each is the position just behind the run's last byte.
                for (std::size_t i = 0; i < out.count; ++i) got.emplace_back(out.starts[i], out.ends[i]);
                EXPECT_EQ(got, want);
            }
        }
    }
}

TEST(StringsLines, AsGnuStringsPrintsThem) {
    // The values sit where the number of digits changes. Up to 9999999 the offset is padded to
    // seven columns; from 10000000 it is wider than the column and must be printed in full, up to
    // the 19 digits of INT64_MAX.
    const std::int64_t offsets[] = {0,
                                    9,
                                    10,
                                    999999,
                                    1000000,
                                    9999999,
                                    10000000,
                                    10009999,
                                    99999999,
                                    100000000,
                                    123456789,
                                    4294967295,
                                    99999999999,
                                    999999999999,
                                    1000000000000,
                                    9999999999999999,
                                    10000000000000000,
                                    INT64_MAX};
    for (const std::int64_t offset : offsets) {
        SCOPED_TRACE(offset);
        char want[64];
        std::snprintf(want, sizeof want, "%7lld run\n", static_cast<long long>(offset));
        std::string one;
        appendStringsLine(one, offset, "run");
        EXPECT_EQ(one, want);
        // Many lines at once, from runs of bytes at offsets from a base.
        const std::string bytes = "xxrunyy" + std::string(16, '\0');
        // Both entries name the bytes 2 to 5, "run". The base passed is offset - 2, so adding the
        // start gives the offset again; for offset 0 the base itself is negative and only the sum
        // is a real position.
        const std::uint32_t starts[] = {2, 2}, ends[] = {5, 5};
        std::vector<char> out;
        const std::size_t used = appendStringsLines(out, 0, offset - 2, bytes.data(), starts, ends, 2);
        // Only the first used bytes are compared, since the vector may be larger than what was
        // written.
        EXPECT_EQ(std::string(out.data(), used), std::string(want) + want);
    }
}

// A run longer than the buffers is handed over in parts as it grows, never kept whole: as runs, parts with
// its offset that join to it, counted once; as lines, the one line GNU strings prints for it.
TEST(StringsFinder, ALongRunIsHandedOverAsItGrows) {
    constexpr std::size_t kSegment = 256 << 10;
    for (const bool utf16 : {false, true}) {
        std::string run(3 << 20, 'A');
        // The run starts at offset 1 in both encodings. For UTF-16 the pairs are inserted six
        // bytes before the end, just ahead of "\x02 tail", so each goes behind the one before it.
        std::string bytes = "\x01" + (utf16 ? std::string() : run) + "\x02 tail";
        if (utf16)
            for (const char c : run) bytes.insert(bytes.size() - 6, std::string{c, '\0'});
        MemoryFiles files;
        files.add("/f", bytes);
        files.open(1, "/f");
        for (const unsigned threads : {0u, 2u}) {
            SCOPED_TRACE(std::to_string(utf16) + " " + std::to_string(threads));
            const auto length = static_cast<std::int64_t>(bytes.size());
            StringsFinder finder(files, 1, 0, length, 4, utf16, threads);
            std::size_t parts = 0, longest = 0;
            std::string joined;
            while (!finder.step(std::chrono::steady_clock::time_point::max(),
                                [&](std::int64_t at, std::string_view text) {
                                    // Parts are recognised by the offset of their run, which stays
                                    // 1 for every part of the long one; this drops " tail", which
                                    // is reported in the ASCII case.
                                    if (at != 1) return;
                                    ++parts;
                                    longest = std::max(longest, text.size());
                                    joined += text;
                                })) {
            }
            EXPECT_EQ(joined, run);
            EXPECT_GT(parts, 1u);
            // A part may exceed kPart because it grows by up to a segment at a time, but it must
            // never come near the whole 3 MiB.
            EXPECT_LE(longest, StringsFinder::kPart + kSegment);
            EXPECT_EQ(finder.count(), utf16 ? 1 : 2);  // and " tail" as ASCII
            // A second finder is needed because the first has already gone through the range.
            StringsFinder lines(files, 1, 0, length, 4, utf16, threads, StringsFinder::Output::Lines);
            std::string out;
            while (!lines.stepLines(std::chrono::steady_clock::time_point::max(),
                                    [&](std::string_view text) { out += text; })) {
            }
            // In the ASCII case the file has 3145735 bytes, so " tail" starts at 3145730, a number
            // of seven digits that needs no padding. The run must not grow so long that this
            // offset gets an eighth digit, since the unsigned subtraction would wrap. Two spaces
            // precede "tail": the separator and the run's own first character.
            EXPECT_EQ(out, "      1 " + run +
                               (utf16 ? "\n"
                                      : "\n" + std::string(7 - std::to_string(bytes.size() - 5).size(), ' ') +
                                            std::to_string(bytes.size() - 5) + "  tail\n"));
        }
    }
}

TEST(StringsFinder, AFailedReadIsThrownWhereTheScanGetsThere) {
    const std::string bytes = randomBytes(2 << 20, 11);
    for (const unsigned threads : {0u, 2u}) {
        SCOPED_TRACE(threads);
        MemoryFiles files;
        files.add("/f", bytes);
        files.open(1, "/f");
        // The range spans eight segments of 256 KiB, so reads begin to fail while most of the file
        // is still ahead.
        files.failReadsAfter = 3;
        StringsFinder finder(files, 1, 0, static_cast<std::int64_t>(bytes.size()), 4, false, threads);
        // The whole loop is wrapped because the error may come out of a later step, after earlier
        // ones have handed over runs. The finder lives outside it so that its progress can still
        // be read after the throw.
        auto all = [&] {
            while (!finder.step(std::chrono::steady_clock::time_point::max(),
                                [](std::int64_t, std::string_view) {})) {
            }
        };
        EXPECT_THROW(all(), ReadError);
        EXPECT_LT(finder.done(), static_cast<std::int64_t>(bytes.size()));
    }
}

TEST(StringsFinder, AFileShorterThanTheRangeIsAReadError) {
    MemoryFiles files;
    files.add("/f", "abcdefgh");
    files.open(1, "/f");
    // The range claims 100 bytes of a file that has 8. The printable bytes that do exist must not
    // let the scan pass as complete.
    StringsFinder finder(files, 1, 0, 100, 4, false, 1);
    EXPECT_THROW(
        finder.step(std::chrono::steady_clock::time_point::max(), [](std::int64_t, std::string_view) {}),
        ReadError);
}

TEST(StringsFinder, Utf16LittleEndianRuns) {
    // The lengths are given because the literals contain zero bytes, at which a plain conversion
    // would stop. "Hello" starts at the odd offset 1 and "Wide!" at the even offset 18, so runs
    // are found at either alignment. "xy" at 13 is too short for the minimum of four.
    const std::string bytes = std::string("\x01", 1) + std::string("H\0e\0l\0l\0o\0", 10) + "\xff\xff" +
                              std::string("x\0y\0", 4) + std::string("\x00W\0i\0d\0e\0!\0", 11);
    MemoryFiles files;
    files.add("/f", bytes);
    files.open(1, "/f");
    const std::vector<StringRun> want = {{1, "Hello"}, {18, "Wide!"}};
    EXPECT_EQ(found(files, static_cast<std::int64_t>(bytes.size()), 4, true), want);
}

// A hole is zeros for the strings as for every other tool: the high byte of a run's last character may
// be the hole's first byte.
TEST(StringsFinder, Utf16RunEndingAtAHoleKeepsItsLastCharacter) {
    std::string bytes(8192, '\0');
    // The byte \x01 lands at 4088, "a" at 4089 and "d" at 4095, so the zero that completes "d" is
    // byte 4096, the first of the hole. Were it not seen, "abc" would be left, which is below the
    // minimum, and nothing would be found.
    bytes.replace(4088, 8,
                  std::string("\x01"
                              "a\0b\0c\0d",
                              8));
    bytes += "tail";
    MemoryFiles files;
    files.holesFrom = 4096;
    files.add("/f", bytes);
    files.open(1, "/f");
    const std::vector<StringRun> want = {{4089, "abcd"}};
    for (const unsigned threads : {0u, 1u, 2u}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(found(files, static_cast<std::int64_t>(bytes.size()), 4, true, threads), want);
    }
}

TEST(StringsFinder, Utf16RunsAcrossTheSegmentsEdges) {
    // The plain rule: pairs from wherever a run starts; a pair that is not a character ends the run, and
    // the search goes on from its second byte.
    auto utf16Runs = [](const std::string& b, std::size_t n) {
        // Reads the byte at i + 1 too, so both loops check that this index exists before they call
        // it.
        auto isChar = [&](std::size_t i) {
            return b[i + 1] == 0 && isPrintable(static_cast<std::uint8_t>(b[i]));
        };
        std::vector<StringRun> out;
        for (std::size_t i = 0; i + 1 < b.size();) {
            if (!isChar(i)) {
                ++i;
                continue;
            }
            StringRun run{static_cast<std::int64_t>(i), ""};
            for (; i + 1 < b.size() && isChar(i); i += 2) run.text += b[i];
            if (run.text.size() >= n) out.push_back(run);
            // Here i is at the pair that ended the run, and its second byte may start a new one.
            // In "a\0b\0\0c\0" the run "ab" ends at 4, and the search finds "c" at 5.
            ++i;
        }
        return out;
    };
    constexpr std::size_t kSegment = 256 << 10;
    std::string bytes = randomBytes(3 * kSegment + 11, 15);
    auto wide = [](const std::string& text) {
        std::string out;
        // The braces make a string of two characters; with parentheses the character would be
        // taken as a repeat count.
        for (const char c : text) out += std::string{c, '\0'};
        return out;
    };
    // The second "e" is the last byte of the first segment and its zero is the first byte of the
    // next, so neither segment alone can tell that it is a character.
    bytes.replace(kSegment - 7, 16, wide("edgeWISE"));      // a pair split by the edge
    bytes.replace(2 * kSegment - 8, 16, wide("evenEDGE"));  // pairs meeting the edge
    // This replaces everything up to the end of the file, so the run crosses an edge and also ends
    // with the last byte. It makes the file two bytes longer, which is why the length is taken
    // from bytes afterwards.
    bytes.replace(3 * kSegment - 3, 14, wide("tail end"));
    MemoryFiles files;
    files.add("/f", bytes);
    files.open(1, "/f");
    const std::vector<StringRun> want = utf16Runs(bytes, 4);
    // Makes sure that the reference itself sees the three planted runs, as otherwise two empty
    // lists could agree.
    EXPECT_GE(want.size(), 3u);
    for (const unsigned threads : {0u, 1u, 2u}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(found(files, static_cast<std::int64_t>(bytes.size()), 4, true, threads), want);
    }
}

}  // namespace
}  // namespace zpeek::test
