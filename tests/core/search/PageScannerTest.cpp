#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "MemoryFiles.h"
#include "PageScanner.h"
#include "ReferenceWalk.h"
#include "ViewerState.h"

namespace zpeek::test {
namespace {

constexpr std::size_t kBlock = 1600;
const auto kNoDeadline = PageScanner::Clock::now() + std::chrono::hours(1);

// How a scan reads: threads, bytes read at a time, and the shortest run of zeros the file reports as a
// hole (0: none).
struct Setup {
    unsigned threads;
    std::size_t chunk;
    std::int64_t holesFrom;
};

std::int64_t scanWith(const std::string& file, std::int64_t start, SearchKind kind, const std::string& text,
                      std::size_t block, Setup setup) {
    MemoryFiles files;
    files.holesFrom = setup.holesFrom;
    files.add("/f", file);
    files.open(1, "/f");
    PageScanner scanner(block, setup.threads, setup.chunk, 0);
    return scanner.landingPage(files, 1, SearchPattern(kind, text), start,
                               static_cast<std::int64_t>(file.size()), kNoDeadline);
}

// The landing page as one thread reading whole pieces finds it; two threads, chunks smaller than a piece
// and runs of zeros taken as holes must agree.
std::int64_t scan(const std::string& file, std::int64_t start, SearchKind kind, const std::string& text,
                  std::size_t block = kBlock) {
    const std::int64_t page = scanWith(file, start, kind, text, block, {1, block, 0});
    for (const Setup setup : {Setup{2, PageScanner::kChunk, 0}, Setup{2, 500, 0}, Setup{2, 333, 1},
                              Setup{1, 700, 40}, Setup{2, 1024, 400}})
        EXPECT_EQ(scanWith(file, start, kind, text, block, setup), page)
            << setup.threads << " threads, chunk " << setup.chunk << ", holes from " << setup.holesFrom;
    return page;
}

// Every placement of a match around block boundaries and around the ends of pages,
// for short texts and for texts longer than the overlap (which some placements make unfindable).
TEST(PageScanner, LandsOnTheWalksPageWhereverTheMatchLies) {
    for (const std::size_t n : {1u, 2u, 7u, 101u, 102u, 150u}) {
        const std::string needle = std::string(n - 1, 'n') + "E";
        std::vector<std::size_t> places;
        for (const std::size_t edge : {kBlock, 2 * kBlock - 1, std::size_t{2198}, std::size_t{3597}})
            for (std::size_t at = edge - 170; at <= edge + 10; ++at) places.push_back(at);
        for (const std::size_t at : places) {
            std::string file(6 * kBlock, '.');
            file.replace(at - 1, n, needle);
            const auto ref = referenceWalk(file, 1, SearchKind::Ascii, needle);
            // The walk stops on the page after its own first one; the scanner starts there.
            if (ref.pageStart == 1) continue;
            ASSERT_EQ(scan(file, 700, SearchKind::Ascii, needle), ref.pageStart) << "n " << n << " at " << at;
        }
    }
}

TEST(PageScanner, HexMatchesAtEitherDigitAroundBoundaries) {
    for (const char* text : {"5", "5a", "a5b", "5aa5", "a55aa"}) {
        for (std::size_t at = 2 * kBlock - 8; at <= 2 * kBlock + 8; ++at) {
            std::string file(4 * kBlock, '\0');
            file[at - 1] = '\x5a';
            file[at] = '\xa5';
            file[at + 1] = '\x5a';
            file[at + 2] = '\xa0';
            const auto ref = referenceWalk(file, 700, SearchKind::Hex, text);
            ASSERT_EQ(scan(file, 700, SearchKind::Hex, text), ref.pageStart) << text << " at " << at;
        }
    }
}

TEST(PageScanner, SpacesStandForNulTabAndSpace) {
    std::string file(5000, 'x');
    file.replace(3000, 5, std::string("a\0\t b", 5));
    EXPECT_EQ(scan(file, 700, SearchKind::Ascii, "a   b"),
              referenceWalk(file, 700, SearchKind::Ascii, "a   b").pageStart);
    EXPECT_EQ(scan(file, 700, SearchKind::Ascii, "   "),
              referenceWalk(file, 700, SearchKind::Ascii, "   ").pageStart);
}

TEST(PageScanner, ATextThatCanNeverMatchGoesStraightToTheLastPage) {
    MemoryFiles files;
    files.add("/f", std::string(100000, 'x'));
    files.open(1, "/f");
    PageScanner scanner(kBlock);
    const auto last =
        scanner.landingPage(files, 1, SearchPattern(SearchKind::Hex, "zz"), 700, 100000, kNoDeadline);
    EXPECT_EQ(files.reads, 0);
    EXPECT_EQ(last, referenceWalk(std::string(100000, 'x'), 700, SearchKind::Hex, "zz").pageStart);
}

TEST(PageScanner, APassedDeadlineLandsOnAWalkPageBeforeAnyMatch) {
    std::string file(50000, '.');
    file.replace(40000, 3, "end");
    MemoryFiles files;
    files.add("/f", file);
    files.open(1, "/f");
    PageScanner scanner(kBlock);
    std::int64_t start = 700;
    int landings = 0;
    const auto target = referenceWalk(file, 1, SearchKind::Ascii, "end").pageStart;
    while (start != target) {
        const auto page = scanner.landingPage(files, 1, SearchPattern(SearchKind::Ascii, "end"), start, 50000,
                                              PageScanner::Clock::now());
        ASSERT_EQ((page - 700) % kWalkStep, 0);
        ASSERT_GE(page, start);
        ASSERT_LE(page, target);
        start = page == start ? page + kWalkStep : page;
        ++landings;
    }
    EXPECT_GT(landings, 5);
}

TEST(PageScanner, AFileShorterThanToldEndsAtWhatWasRead) {
    MemoryFiles files;
    files.add("/f", std::string(3000, '.'));
    files.open(1, "/f");
    PageScanner scanner(kBlock);
    EXPECT_EQ(scanner.landingPage(files, 1, SearchPattern(SearchKind::Ascii, "q"), 700, 90000, kNoDeadline),
              referenceWalk(std::string(3000, '.'), 700, SearchKind::Ascii, "q").pageStart);
}

// Bytes still on the disk come fastest as one stream: the calling thread scans them alone. Bytes in
// memory are shared between both threads.
TEST(PageScanner, BytesOnTheDiskAreScannedByTheCallingThreadAlone) {
    // Records which threads scan, each scan taking long enough for the other thread to take pieces too.
    class SlowFiles : public MemoryFiles {
    public:
        std::set<std::thread::id> threads;
        std::size_t read(int no, std::int64_t offset, std::uint8_t* buf, std::size_t n) override {
            {
                std::lock_guard lock(m_seen);
                threads.insert(std::this_thread::get_id());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return MemoryFiles::read(no, offset, buf, n);
        }

    private:
        std::mutex m_seen;
    };
    std::string file(40 * kBlock, '.');
    file.replace(file.size() - 100, 3, "end");
    for (const bool resident : {true, false}) {
        SCOPED_TRACE(resident ? "in memory" : "on the disk");
        SlowFiles files;
        files.resident = resident;
        files.add("/f", file);
        files.open(1, "/f");
        PageScanner scanner(kBlock, 2);
        EXPECT_EQ(scanner.landingPage(files, 1, SearchPattern(SearchKind::Ascii, "end"), 700,
                                      static_cast<std::int64_t>(file.size()), kNoDeadline),
                  referenceWalk(file, 700, SearchKind::Ascii, "end").pageStart);
        EXPECT_EQ(files.threads.size(), resident ? 2u : 1u);
        if (!resident) {
            EXPECT_TRUE(files.threads.count(std::this_thread::get_id()));
        }
    }
}

// A hole is zeros: whether a text can match there is worked out without reading it, and the landing is
// the walk's whether the match lies before, inside, across the edges of or after a long hole.
TEST(PageScanner, HolesAreNotReadAndLandWhereTheWalkDoes) {
    struct Case {
        const char* name;
        SearchKind kind;
        std::string text;
        std::string put;  // bytes put into the file
        std::size_t at;   // where, or npos for nowhere
    };
    const std::size_t npos = std::string::npos;
    // The file: data, a hole of 60,000 bytes from 5,000, data, a hole of 30,000 to the end but for 3 bytes.
    const std::size_t holeFrom = 5000, holeTo = 65000, tailFrom = 70000, size = 100000;
    const Case cases[] = {
        {"absent text", SearchKind::Ascii, "zq!", "", npos},
        {"in the data after the first hole", SearchKind::Ascii, "zq!", "zq!", 66000},
        {"in the last data", SearchKind::Ascii, "zq!", "zq!", size - 3},
        {"spaces match zeros at the hole's start", SearchKind::Ascii, "  ", "", npos},
        {"a long run of spaces", SearchKind::Ascii, std::string(300, ' '), "", npos},
        {"zero digits from the second digit", SearchKind::Hex, "000", "", npos},
        {"across the hole's end", SearchKind::Ascii, std::string(5, ' ') + "zq", "zq", holeTo},
        {"hex across the hole's start", SearchKind::Hex, "7a0000", "z", holeFrom - 1},
        {"hex absent", SearchKind::Hex, "7a7b", "", npos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file(size, '.');
        std::fill(file.begin() + holeFrom, file.begin() + holeTo, '\0');
        std::fill(file.begin() + tailFrom, file.end() - 3, '\0');
        if (c.at != npos) file.replace(c.at, c.put.size(), c.put);
        for (const unsigned threads : {1u, 2u}) {
            MemoryFiles files;
            files.holesFrom = 1000;
            files.add("/f", file);
            files.open(1, "/f");
            PageScanner scanner(8192, threads);
            EXPECT_EQ(scanner.landingPage(files, 1, SearchPattern(c.kind, c.text), 700,
                                          static_cast<std::int64_t>(size), kNoDeadline),
                      referenceWalk(file, 700, c.kind, c.text).pageStart);
            // The data and the zeros at the holes' edges: far less than the 90,000 bytes of holes.
            EXPECT_LT(files.bytesRead.load(), 20000);
        }
    }
}

// A terabyte that is one hole but for a few bytes of data near its end, as lseek's SEEK_DATA tells it;
// it counts how often it is asked about its holes and on which threads it is used.
class SparseTail : public FileHandles {
public:
    static constexpr std::int64_t kLength = std::int64_t{1} << 40;
    static constexpr std::int64_t kDataFrom = kLength - 4096;
    const std::string tail = "....zq!.";

    int freeHandle() override { return 1; }
    void open(int, const std::string&) override {}
    void close(int) override {}
    std::int64_t length(int) override { return kLength; }
    std::size_t read(int, std::int64_t offset, std::uint8_t* buf, std::size_t n) override {
        used();
        const std::size_t got =
            offset >= kLength ? 0 : static_cast<std::size_t>(std::min<std::int64_t>(n, kLength - offset));
        for (std::size_t i = 0; i < got; ++i) {
            const std::int64_t at = offset + static_cast<std::int64_t>(i) - kDataFrom;
            buf[i] = at >= 0 && at < static_cast<std::int64_t>(tail.size())
                         ? static_cast<std::uint8_t>(tail[static_cast<std::size_t>(at)])
                         : 0;
        }
        return got;
    }
    Extent dataExtent(int, std::int64_t offset) override {
        used();
        ++asked;
        if (offset >= kLength) return {INT64_MAX, INT64_MAX};
        return {std::max(offset, kDataFrom), kLength};
    }
    bool inMemory(int, std::int64_t, std::size_t) override { return true; }

    std::atomic<std::int64_t> asked = 0;
    std::atomic<bool> otherThread = false;

private:
    void used() {
        if (std::this_thread::get_id() != m_owner) otherThread = true;
    }
    std::thread::id m_owner = std::this_thread::get_id();
};

// However long a hole, the forward scans step over it in one piece on the caller's thread: the hole is
// not planned as a grid of pieces each asked about and handed to the other thread, which on a busy
// machine waits for a core at every hand-over.
TEST(PageScanner, AHoleOfATerabyteIsOnePieceOnTheCallersThread) {
    const std::int64_t marker = SparseTail::kDataFrom + 4;
    struct Case {
        const char* name;
        SearchKind kind;
        std::string text;
        std::int64_t count;  // matches that start at a byte (not at its second hex digit)
    };
    const Case cases[] = {
        {"text in the data", SearchKind::Ascii, "zq!", 1},
        {"absent text", SearchKind::Ascii, "xyz", 0},
        // Every byte of the hole but the tail's: the data's 8 bytes are dots and "zq!".
        {"zeros", SearchKind::Hex, "00", SparseTail::kLength - 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchPattern pattern(c.kind, c.text);
        {
            SparseTail files;
            PageScanner scanner(4 << 20, 2);
            PageScanner::AllMatches all;
            EXPECT_EQ(scanner.countMatches(files, 1, pattern, 0, SparseTail::kLength, kNoDeadline, all),
                      SparseTail::kLength);
            EXPECT_EQ(all.firstDigit, c.count);
            if (c.count == 1) {
                EXPECT_EQ(all.hits.at(0).offset, marker);
            }
            EXPECT_LT(files.asked.load(), 1000);
            EXPECT_FALSE(files.otherThread.load());
        }
        if (c.kind == SearchKind::Hex) continue;  // zeros land on the first page
        SparseTail files;
        PageScanner scanner(4 << 20, 2);
        const std::int64_t page = scanner.landingPage(files, 1, pattern, 1, SparseTail::kLength, kNoDeadline);
        if (c.count == 1) {
            EXPECT_LE(page, marker + 1);
            EXPECT_GE(page + kPageSize - 1, marker + 3);
        } else {
            EXPECT_GE(page + kPageSize - 1, SparseTail::kLength);
        }
        EXPECT_LT(files.asked.load(), 1000);
        EXPECT_FALSE(files.otherThread.load());
    }
}

// A file that shrinks during the scan ends it where a read meets the end, even in a hole.
TEST(PageScanner, AFileCutShortInAHoleEndsWhereTheReadsEnd) {
    std::string file(50000, '\0');
    MemoryFiles files;
    files.holesFrom = 1000;
    auto bytes = files.add("/f", file);
    files.open(1, "/f");
    bytes->resize(20000);  // the length told below is the one before
    PageScanner scanner(4096, 1);
    EXPECT_EQ(scanner.landingPage(files, 1, SearchPattern(SearchKind::Ascii, "x"), 700, 50000, kNoDeadline),
              referenceWalk(std::string(20000, '\0'), 700, SearchKind::Ascii, "x").pageStart);
}

}  // namespace
}  // namespace zpeek::test
