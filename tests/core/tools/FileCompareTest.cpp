#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "FileCompare.h"
#include "MemoryFiles.h"

namespace zpeek::test {
namespace {

const auto kNoDeadline = FileCompare::Clock::time_point::max();

// The differing runs as a plain byte-by-byte walk finds them: this file's byte x against the other's x +
// delta, from max(0, -delta) to the end of the longer file, a byte only one has differing.
std::vector<FileCompare::Run> referenceRuns(const std::string& a, const std::string& b, std::int64_t delta) {
    std::vector<FileCompare::Run> runs;
    const auto la = static_cast<std::int64_t>(a.size()), lb = static_cast<std::int64_t>(b.size());
    const std::int64_t end = std::max(la, lb - delta);
    for (std::int64_t x = std::max<std::int64_t>(0, -delta); x < end; ++x) {
        const bool inA = x < la, inB = x + delta >= 0 && x + delta < lb;
        const bool differ =
            inA != inB || (inA && a[static_cast<std::size_t>(x)] != b[static_cast<std::size_t>(x + delta)]);
        if (!differ) continue;
        if (!runs.empty() && runs.back().offset + runs.back().length == x)
            ++runs.back().length;
        else
            runs.push_back({x, 1});
    }
    return runs;
}

struct Pair {
    MemoryFiles files;
    Pair(const std::string& a, const std::string& b, std::int64_t holesFrom = 0) {
        files.holesFrom = holesFrom;
        files.add("/a", a);
        files.add("/b", b);
        files.open(1, "/a");
        files.open(2, "/b");
    }
};

std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 255);
    return s;
}

struct Case {
    const char* name;
    std::string a, b;
    std::int64_t delta;
};

// Small pairs of files: equal, differing at the edges, of other lengths, empty, of zeros and holes,
// unrelated, and at offsets either way.
std::vector<Case> pairs() {
    const std::string base = randomBytes(1000, 1);
    auto with = [&](std::string s, std::initializer_list<std::size_t> at) {
        for (const std::size_t i : at) s[i] = static_cast<char>(s[i] ^ 0x5A);
        return s;
    };
    std::string zeros(3000, '\0'), marked = zeros;
    marked.replace(1500, 3, "abc");
    std::string holey = base + std::string(2000, '\0') + base;
    return std::vector<Case>{
        {"equal", base, base, 0},
        {"the first byte", base, with(base, {0}), 0},
        {"the last byte", base, with(base, {999}), 0},
        {"runs across chunk edges", base, with(base, {63, 64, 65, 127, 128, 500, 501, 502}), 0},
        {"this file longer", base + "tail", base, 0},
        {"the other longer", base, base + "tail", 0},
        {"this file empty", "", base, 0},
        {"the other empty", base, "", 0},
        {"both empty", "", "", 0},
        {"zeros against zeros", zeros, zeros, 0},
        {"zeros against data in zeros", zeros, marked, 0},
        {"holes around data", holey, with(holey, {10, 2999, 3001}), 0},
        {"unrelated", base, randomBytes(1000, 2), 0},
        {"a positive offset", base, "xyz" + base, 3},
        {"a negative offset", "xyz" + base, base, -3},
        {"an offset past the other's end", base, base, 2000},
    };
}

// Whether this file's byte x differs from the other's x + delta, as the reference walk reckons it.
bool differsAt(const Case& c, std::int64_t x) {
    for (const auto& r : referenceRuns(c.a, c.b, c.delta))
        if (x >= r.offset && x < r.offset + r.length) return true;
    return false;
}

// Every run and byte counted, and the first difference from several starts, as the reference finds them,
// through chunks small enough that runs cross their edges, with holes reported or not.
TEST(FileCompare, FindsEveryDifferenceAsAByteWalkDoes) {
    for (const auto& c : pairs()) {
        SCOPED_TRACE(c.name);
        const auto want = referenceRuns(c.a, c.b, c.delta);
        std::int64_t bytes = 0;
        for (const auto& r : want) bytes += r.length;
        for (const std::int64_t holesFrom : {0, 100}) {
            for (const std::size_t chunk : {std::size_t{64}, std::size_t{1000}, std::size_t{1} << 20}) {
                SCOPED_TRACE(std::to_string(holesFrom) + " / " + std::to_string(chunk));
                Pair p(c.a, c.b, holesFrom);
                FileCompare compare(p.files, 1, 2, c.delta, chunk);
                FileCompare::Differences all;
                EXPECT_EQ(compare.countDifferences(0, kNoDeadline, all), compare.end());
                EXPECT_EQ(all.listed, want);
                EXPECT_EQ(all.runs, static_cast<std::int64_t>(want.size()));
                EXPECT_EQ(all.bytes, bytes);
                // With the list full early the rest is counted a block at a time: the same figures.
                for (const std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
                    FileCompare::Differences few;
                    few.keep = keep;
                    compare.countDifferences(0, kNoDeadline, few);
                    EXPECT_EQ(few.runs, all.runs) << keep;
                    EXPECT_EQ(few.bytes, bytes) << keep;
                    EXPECT_EQ(few.listed, std::vector<FileCompare::Run>(
                                              want.begin(), want.begin() + static_cast<std::ptrdiff_t>(
                                                                               std::min(keep, want.size()))));
                }
                for (const std::int64_t from : {std::int64_t{0}, std::int64_t{64}, std::int64_t{1000}}) {
                    std::optional<std::int64_t> expected;
                    for (const auto& r : want)
                        if (r.offset + r.length > from) {
                            expected = std::max(r.offset, from);
                            break;
                        }
                    std::int64_t reached = 0;
                    EXPECT_EQ(compare.firstDifference(from, kNoDeadline, reached), expected) << from;
                    if (!expected) {
                        EXPECT_EQ(reached, compare.end());
                    }
                }
            }
        }
    }
}

// A count that meets its deadline goes on where it stopped and ends with what one pass finds.
TEST(FileCompare, ACountInSlicesAddsUpToOnePass) {
    // Long enough for more than five rounds (a call walks one at most, however the threads are run).
    const std::string a = randomBytes(400000, 3);
    std::string b = a;
    for (std::size_t i = 0; i < b.size(); i += 997) b[i] = static_cast<char>(~b[i]);
    // Runs over the seams of segments the two threads walk, over the end of a round, and so over the ends
    // of slices.
    for (const std::size_t from : {3900, 8000, 16300, 32700, 65400})
        for (std::size_t i = from; i < from + 400; ++i) b[i] = static_cast<char>(~b[i]);
    Pair p(a, b);
    FileCompare compare(p.files, 1, 2, 0, 64);
    FileCompare::Differences all;
    std::int64_t at = 0;
    int slices = 0;
    while (at < compare.end()) {
        at = compare.countDifferences(at, FileCompare::Clock::now(), all);  // one chunk a slice
        ++slices;
    }
    EXPECT_GT(slices, 5);
    EXPECT_EQ(all.listed, referenceRuns(a, b, 0));
}

// Going forward to the next difference or agreement, and back to the last one, lands where a walk byte by
// byte does, across chunk edges and holes; the page shows the other file's bytes and marks the same
// differences.
TEST(FileCompare, StepsBothWaysAndMarksThePageAsAByteWalkDoes) {
    for (const auto& c : pairs()) {
        SCOPED_TRACE(c.name);
        const auto la = static_cast<std::int64_t>(c.a.size()), lb = static_cast<std::int64_t>(c.b.size());
        const std::int64_t begin = std::max<std::int64_t>(0, -c.delta), end = std::max(la, lb - c.delta);
        std::vector<bool> differ(static_cast<std::size_t>(std::max<std::int64_t>(end, 0)));
        for (std::int64_t x = begin; x < end; ++x) differ[static_cast<std::size_t>(x)] = differsAt(c, x);
        for (const std::int64_t holesFrom : {0, 100}) {
            Pair p(c.a, c.b, holesFrom);
            FileCompare compare(p.files, 1, 2, c.delta, 64);
            for (std::int64_t at = 0; at <= end + 1; at += at < 140 ? 1 : 29) {
                for (const bool want : {true, false}) {
                    SCOPED_TRACE(std::to_string(holesFrom) + " at " + std::to_string(at) +
                                 (want ? " differ" : " agree"));
                    std::optional<std::int64_t> next, last;
                    for (std::int64_t x = std::max(at, begin); x < end && !next; ++x)
                        if (differ[static_cast<std::size_t>(x)] == want) next = x;
                    for (std::int64_t x = std::min(at, end) - 1; x >= begin && !last; --x)
                        if (differ[static_cast<std::size_t>(x)] == want) last = x;
                    std::int64_t reached = 0;
                    EXPECT_EQ(compare.firstWhere(at, want, kNoDeadline, reached), next);
                    EXPECT_EQ(compare.lastWhere(at, want, kNoDeadline, reached), last);
                    if (!last) {
                        EXPECT_EQ(reached, begin);
                    }
                }
            }
            for (const std::int64_t start : {std::int64_t{-5}, std::int64_t{0}, std::int64_t{990}, end - 3}) {
                const FileCompare::Page page = compare.page(start, 40);
                for (std::int64_t i = 0; i < 40; ++i) {
                    const std::int64_t x = start + i, y = x + c.delta;
                    const auto k = static_cast<std::size_t>(i);
                    EXPECT_EQ(page.mine[k], x >= 0 && x < la
                                                ? static_cast<std::uint8_t>(c.a[static_cast<std::size_t>(x)])
                                                : -1)
                        << x;
                    EXPECT_EQ(page.other[k], y >= 0 && y < lb
                                                 ? static_cast<std::uint8_t>(c.b[static_cast<std::size_t>(y)])
                                                 : -1)
                        << x;
                    EXPECT_EQ(page.differ[k], x >= begin && x < end && differ[static_cast<std::size_t>(x)])
                        << x;
                }
            }
        }
    }
}

// Going back in slices that meet their deadline gets there in the end, by way of where it stopped.
TEST(FileCompare, GoingBackInSlicesGoesOnWhereItStopped) {
    const std::string a = randomBytes(20000, 8);
    std::string b = a;
    b[10] = static_cast<char>(~b[10]);
    Pair p(a, b);
    FileCompare compare(p.files, 1, 2, 0, 64);
    std::int64_t before = compare.end(), reached = 0;
    int slices = 0;
    std::optional<std::int64_t> found;
    while (!found && before > compare.begin()) {
        found = compare.lastWhere(before, true, FileCompare::Clock::now(), reached);
        EXPECT_LT(reached, before);
        before = reached;
        ++slices;
    }
    EXPECT_EQ(found, 10);
    EXPECT_GT(slices, 10);
}

// The map's slices are marked where a difference lies, and only there.
TEST(FileCompare, MarksTheSlicesThatHoldADifference) {
    const std::string a = randomBytes(10000, 9);
    std::string b = a + "tail";
    b[150] = static_cast<char>(~b[150]);
    for (std::size_t i = 2990; i < 3010; ++i) b[i] = static_cast<char>(~b[i]);
    Pair p(a, b);
    FileCompare compare(p.files, 1, 2, 0, 64);
    FileCompare::Differences all;
    all.sliceLength = 1000;
    all.slices.assign(11, false);
    compare.countDifferences(0, kNoDeadline, all);
    const std::vector<bool> want = {true, false, true, true, false, false, false, false, false, false, true};
    EXPECT_EQ(all.slices, want);
    FileCompare::Differences unlisted = all;  // counted a block at a time
    unlisted = {};
    unlisted.keep = 0;
    unlisted.sliceLength = 1000;
    unlisted.slices.assign(11, false);
    compare.countDifferences(0, kNoDeadline, unlisted);
    EXPECT_EQ(unlisted.slices, want);
}

// After bytes were inserted into or deleted from the other file, realign finds the shift that brings the
// files back in step; with none within reach, it says so.
TEST(FileCompare, RealignFindsTheShiftOfAnInsertionOrADeletion) {
    const std::string a = randomBytes(200000, 4);
    for (const int n : {1, 2, 7, 255, 256, 300}) {
        for (const bool inserted : {true, false}) {
            SCOPED_TRACE(std::to_string(n) + (inserted ? " inserted" : " deleted"));
            std::string b = a;
            const std::size_t at = 70000;
            if (inserted)
                b.insert(at, randomBytes(static_cast<std::size_t>(n), 5));
            else
                b.erase(at, static_cast<std::size_t>(n));
            Pair p(a, b);
            FileCompare compare(p.files, 1, 2, 0, 4096);
            EXPECT_EQ(compare.realign(1000), inserted ? n : -n);
            // In step again with the delta found: no difference right after the change.
            FileCompare shifted(p.files, 1, 2, inserted ? n : -n, 4096);
            std::int64_t reached = 0;
            const auto next = shifted.firstDifference(at + static_cast<std::size_t>(inserted ? 0 : n),
                                                      kNoDeadline, reached);
            EXPECT_TRUE(!next || *next >= static_cast<std::int64_t>(a.size()) - n) << *next;
        }
    }
    Pair unrelated(a, randomBytes(200000, 6));
    EXPECT_EQ(FileCompare(unrelated.files, 1, 2).realign(0), std::nullopt);
    Pair same(a, a);
    EXPECT_EQ(FileCompare(same.files, 1, 2).realign(0), std::nullopt);  // nothing to realign
}

// A read that fails ends the comparison with the error, never with "no differences".
TEST(FileCompare, AReadErrorIsThrownNotTakenForEqual) {
    const std::string a = randomBytes(5000, 7);
    Pair p(a, a);
    p.files.failReadsAfter = 3;
    FileCompare compare(p.files, 1, 2, 0, 256);
    std::int64_t reached = 0;
    EXPECT_THROW(compare.firstDifference(0, kNoDeadline, reached), ReadError);
}

}  // namespace
}  // namespace zpeek::test
