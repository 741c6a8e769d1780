#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CompareCount.h"
#include "FileCompare.h"
#include "MemoryFiles.h"

namespace zpeek::test {
namespace {

const auto kNoDeadline = FileCompare::Clock::time_point::max();

// The differing runs as a plain byte-by-byte walk finds them: this file's byte x against the other's x +
// delta, from the first offset either file has a byte at to the last, a byte only one has differing.
std::int64_t referenceBegin(std::int64_t delta) {
    return std::min<std::int64_t>(0, -delta);
}

std::vector<FileCompare::Run> referenceRuns(const std::string& a, const std::string& b, std::int64_t delta) {
    std::vector<FileCompare::Run> runs;
    const auto la = static_cast<std::int64_t>(a.size()), lb = static_cast<std::int64_t>(b.size());
    const std::int64_t end = std::max(la, lb - delta);
    for (std::int64_t x = referenceBegin(delta); x < end; ++x) {
        const bool inA = x >= 0 && x < la, inB = x + delta >= 0 && x + delta < lb;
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
        {"an offset at the other's end", base, base, 1000},
        {"an offset at this file's end", base, base, -1000},
        // Offsets where neither file has a byte lie between the one's bytes and the other's.
        {"the other wholly before this file", base, "xyz", 500},
        {"this file wholly before the other", "xyz", base, -500},
        {"this file empty at an offset", "", "xyz", 3},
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
                EXPECT_EQ(compare.begin(), referenceBegin(c.delta));
                EXPECT_EQ(compare.countDifferences(compare.begin(), kNoDeadline, all), compare.end());
                EXPECT_EQ(all.listed, want);
                EXPECT_EQ(all.runs, static_cast<std::int64_t>(want.size()));
                EXPECT_EQ(all.bytes, bytes);
                // With the list full early the rest is counted a block at a time: the same figures.
                for (const std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
                    FileCompare::Differences few;
                    few.keep = keep;
                    compare.countDifferences(compare.begin(), kNoDeadline, few);
                    EXPECT_EQ(few.runs, all.runs) << keep;
                    EXPECT_EQ(few.bytes, bytes) << keep;
                    EXPECT_EQ(few.listed, std::vector<FileCompare::Run>(
                                              want.begin(), want.begin() + static_cast<std::ptrdiff_t>(
                                                                               std::min(keep, want.size()))));
                }
                for (const std::int64_t from : {std::int64_t{-501}, std::int64_t{-2}, std::int64_t{0},
                                                std::int64_t{64}, std::int64_t{1000}}) {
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
        const std::int64_t begin = referenceBegin(c.delta), end = std::max(la, lb - c.delta);
        // differ[x - begin]: whether offset x differs.
        std::vector<bool> differ(static_cast<std::size_t>(std::max<std::int64_t>(end - begin, 0)));
        for (std::int64_t x = begin; x < end; ++x)
            differ[static_cast<std::size_t>(x - begin)] = differsAt(c, x);
        for (const std::int64_t holesFrom : {0, 100}) {
            Pair p(c.a, c.b, holesFrom);
            FileCompare compare(p.files, 1, 2, c.delta, 64);
            for (std::int64_t at = begin - 1; at <= end + 1; at += at < 140 ? 1 : 29) {
                for (const bool want : {true, false}) {
                    SCOPED_TRACE(std::to_string(holesFrom) + " at " + std::to_string(at) +
                                 (want ? " differ" : " agree"));
                    std::optional<std::int64_t> next, last;
                    for (std::int64_t x = std::max(at, begin); x < end && !next; ++x)
                        if (differ[static_cast<std::size_t>(x - begin)] == want) next = x;
                    for (std::int64_t x = std::min(at, end) - 1; x >= begin && !last; --x)
                        if (differ[static_cast<std::size_t>(x - begin)] == want) last = x;
                    std::int64_t reached = 0;
                    EXPECT_EQ(compare.firstWhere(at, want, kNoDeadline, reached), next);
                    EXPECT_EQ(compare.lastWhere(at, want, kNoDeadline, reached), last);
                    if (!last) {
                        EXPECT_EQ(reached, begin);
                    }
                }
            }
            for (const std::int64_t start :
                 {begin - 2, std::int64_t{-5}, std::int64_t{0}, std::int64_t{990}, end - 3}) {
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
                    EXPECT_EQ(page.differ[k],
                              x >= begin && x < end && differ[static_cast<std::size_t>(x - begin)])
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
    // The other file's bytes before this file's start mark the first slice.
    Pair inserted(a, "xyz" + a);
    FileCompare shifted(inserted.files, 1, 2, 3, 64);
    FileCompare::Differences head;
    head.sliceLength = 1000;
    head.slices.assign(10, false);
    shifted.countDifferences(shifted.begin(), kNoDeadline, head);
    EXPECT_EQ(head.listed, (std::vector<FileCompare::Run>{{-3, 3}}));
    EXPECT_EQ(head.slices,
              std::vector<bool>({true, false, false, false, false, false, false, false, false, false}));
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

// Files of a terabyte that are holes but for a few stretches of data, which count the questions asked
// of them: none of them is ever held whole.
class SparseFiles : public FileHandles {
public:
    struct File {
        std::int64_t length = 0;
        std::map<std::int64_t, std::string> data;  // by offset
    };
    std::map<int, File> files;
    std::int64_t extents = 0, bytesRead = 0;

    int freeHandle() override { return 3; }
    void open(int, const std::string&) override {}
    void close(int) override {}
    std::int64_t length(int no) override { return files.at(no).length; }
    std::size_t read(int no, std::int64_t offset, std::uint8_t* buf, std::size_t n) override {
        const File& f = files.at(no);
        const std::int64_t end = std::min(f.length, offset + static_cast<std::int64_t>(n));
        if (offset >= end) return 0;
        std::fill(buf, buf + (end - offset), std::uint8_t{0});
        for (const auto& [at, bytes] : f.data)
            for (std::int64_t i = std::max(at, offset); i < std::min(end, at + std::ssize(bytes)); ++i)
                buf[i - offset] = static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i - at)]);
        bytesRead += end - offset;
        return static_cast<std::size_t>(end - offset);
    }
    Extent dataExtent(int no, std::int64_t offset) override {
        ++extents;
        for (const auto& [at, bytes] : files.at(no).data)
            if (at + std::ssize(bytes) > offset) return {std::max(at, offset), at + std::ssize(bytes)};
        return {INT64_MAX, INT64_MAX};
    }
};

// Going back over holes asks the file system a few times rather than walking them: the last difference
// of two terabyte files, wherever it lies, at the cost of a few questions and of reading the data alone.
TEST(FileCompare, GoingBackOverHolesIsAsQuickAsGoingOn) {
    constexpr std::int64_t kTiB = std::int64_t{1} << 40;
    struct Case {
        const char* name;
        std::map<std::int64_t, std::string> mine, theirs;
        std::optional<std::int64_t> last;
    };
    const Case cases[] = {
        {"equal data far apart",
         {{100, "abc"}, {kTiB - 5000, "xyz"}},
         {{100, "abc"}, {kTiB - 5000, "xyz"}},
         std::nullopt},
        {"a difference near the start",
         {{100, "abc"}, {kTiB - 5000, "xyz"}},
         {{100, "aXc"}, {kTiB - 5000, "xyz"}},
         101},
        {"data against a hole", {{1 << 20, "data"}}, {}, (1 << 20) + 3},
        {"zeros as data against a hole",
         {{7, std::string(4, '\0')}, {kTiB / 2, "q"}},
         {{kTiB / 2, "q"}},
         std::nullopt},
        {"a difference at the very end", {{kTiB - 1, "a"}}, {{kTiB - 1, "b"}}, kTiB - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SparseFiles files;
        files.files[1] = {kTiB, c.mine};
        files.files[2] = {kTiB, c.theirs};
        FileCompare compare(files, 1, 2);
        std::int64_t reached = 0;
        EXPECT_EQ(compare.lastWhere(compare.end(), true, kNoDeadline, reached), c.last);
        if (!c.last) {
            EXPECT_EQ(reached, compare.begin());
        }
        EXPECT_LT(files.extents, 2000);
        EXPECT_LT(files.bytesRead, std::int64_t{16} << 20);
        // The last agreeing byte before the end is found as quickly.
        EXPECT_EQ(compare.lastWhere(compare.end(), false, kNoDeadline, reached),
                  c.last == kTiB - 1 ? std::optional<std::int64_t>(kTiB - 2) : kTiB - 1);
    }
}

// An offset is taken only while its size is at most the longer file's length: one past that, or at the
// extremes of 64 bits, leaves nothing to compare and is refused, never counted.
TEST(FileCompare, AnOffsetLargerThanBothFilesIsRefused) {
    constexpr std::int64_t kMax = INT64_MAX, kMin = INT64_MIN;
    const struct {
        std::int64_t delta, length, otherLength;
        bool allowed;
    } cases[] = {
        {0, 8, 8, true},
        {8, 8, 8, true},
        {-8, 8, 8, true},
        {9, 8, 8, false},
        {-9, 8, 8, false},
        {9, 3, 9, true},
        {-9, 9, 3, true},
        {kMax, 8, 8, false},
        {kMin, 8, 8, false},
        {kMin + 1, 8, 8, false},
        {kMax, kMax, 8, true},
        {kMin, kMax, 8, false},
        {-kMax, kMax, kMax, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.delta) + " " + std::to_string(c.length) + " " +
                     std::to_string(c.otherLength));
        EXPECT_EQ(FileCompare::allows(c.delta, c.length, c.otherLength), c.allowed);
    }
    // Two equal 8-byte files at an offset of -2^63 once counted "1 run, 8 bytes".
    Pair p("12345678", "12345678");
    for (const std::int64_t delta : {kMin, kMax, std::int64_t{-9}, std::int64_t{9}})
        EXPECT_THROW(FileCompare(p.files, 1, 2, delta), FileError) << delta;
    FileCompare edge(p.files, 1, 2, -8);
    FileCompare::Differences all;
    edge.countDifferences(edge.begin(), kNoDeadline, all);
    EXPECT_EQ(all.runs, 1);
    EXPECT_EQ(all.bytes, 16);  // this file's eight bytes, which the other lacks there, then the other's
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

// The count on a thread of its own: the same runs, bytes and map slices as the caller's own count; a stop
// leaves what was counted before it; a read that fails is its error, not a count.
TEST(CompareCount, CountsOnItsOwnThreadWhatTheCallersCountGives) {
    const std::string a = randomBytes(300000, 5);
    std::string b = a;
    for (std::size_t i = 0; i < b.size(); i += 1009) b[i] = static_cast<char>(~b[i]);
    b.resize(b.size() - 100);
    const auto withSlices = [] {
        FileCompare::Differences all;
        all.sliceLength = 1000;
        all.slices.assign(301, false);
        return all;
    };
    Pair p(a, b), q(a, b);
    FileCompare compare(p.files, 1, 2);
    FileCompare::Differences want = withSlices();
    for (std::int64_t at = compare.begin(); at < compare.end();)
        at = compare.countDifferences(at, kNoDeadline, want);
    CompareCount count(q.files, 1, 2, 0, withSlices());
    while (!count.finished()) std::this_thread::yield();
    EXPECT_FALSE(count.error());
    EXPECT_EQ(count.done(), compare.end() - compare.begin());
    EXPECT_EQ(count.differences().runs, want.runs);
    EXPECT_EQ(count.differences().bytes, want.bytes);
    EXPECT_EQ(count.differences().listed, want.listed);
    EXPECT_EQ(count.differences().slices, want.slices);

    Pair broken(a, b);
    broken.files.failReadsAfter = 1;
    CompareCount failing(broken.files, 1, 2, 0, withSlices());
    while (!failing.finished()) std::this_thread::yield();
    EXPECT_THROW(std::rethrow_exception(failing.error()), ReadError);

    Pair big(std::string(64 << 20, 'a'), std::string(64 << 20, 'b'));
    CompareCount stopped(big.files, 1, 2, 0, withSlices());
    stopped.stop();
    EXPECT_TRUE(stopped.finished());
    EXPECT_EQ(stopped.differences().bytes, stopped.done());  // every byte counted differs
}

}  // namespace
}  // namespace zpeek::test
