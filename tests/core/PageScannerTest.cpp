/*
 * Checks that the page a block-wise search lands on is the one a plain page-by-page walk over the
 * same bytes stops at. Most tests build a file in memory, take the expected page from
 * referenceWalk and compare it with landingPage, either directly or through a helper that runs the
 * search on one thread and on two. Positions count from 1, and searches start at 700, the walk's
 * second page, so that both step over the same pages. Other tests cover a passed deadline, a file
 * shorter than told and which threads do the scanning.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "MemoryFiles.h"
#include "PageScanner.h"
#include "ReferenceWalk.h"

namespace zpeek::test {
namespace {

// Small, so that files of a few thousand bytes already have several block boundaries to place
// matches on.
constexpr std::size_t kBlock = 1600;
// Worked out once when the program starts, so the hour is shared by the tests and does not begin
// anew with each call.
const auto kNoDeadline = PageScanner::Clock::now() + std::chrono::hours(1);

// The landing page as one thread reading copies finds it; two threads scanning in place must agree.
std::int64_t scan(const std::string& file, std::int64_t start, SearchKind kind, const std::string& text,
                  std::size_t block = kBlock) {
    MemoryFiles files;
    files.add("/f", file);
    files.open(1, "/f");
    std::int64_t pages[2];
    for (unsigned threads : {1u, 2u}) {
        PageScanner scanner(block, threads, threads == 2);
        pages[threads - 1] = scanner.landingPage(files, 1, SearchPattern(kind, text), start,
                                                 static_cast<std::int64_t>(file.size()), kNoDeadline);
    }
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns one.
    EXPECT_EQ(pages[0], pages[1]) << "two threads in place against one reading copies";
    return pages[0];
}

// Every placement of a match around block boundaries and around the ends of pages,
// for short texts and for texts longer than the overlap (which some placements make unfindable).
TEST(PageScanner, LandsOnTheWalksPageWhereverTheMatchLies) {
    // Walk pages start 699 apart and show 800 bytes. The page from 1399 ends at 2198 and the next
    // starts at 2098, so a text of 150 bytes at 2050 runs to 2199 and is whole on neither. The
    // scanner must pass it by as the walk does.
    for (const std::size_t n : {1u, 2u, 7u, 101u, 102u, 150u}) {
        const std::string needle = std::string(n - 1, 'n') + "E";
        // Starting 170 before an edge lets even the longest text end before it, and going to 10
        // after lets each text start behind it. Between the two it lies across the edge at each
        // possible byte.
        std::vector<std::size_t> places;
        for (const std::size_t edge : {kBlock, 2 * kBlock - 1, std::size_t{2198}, std::size_t{3597}})
            for (std::size_t at = edge - 170; at <= edge + 10; ++at) places.push_back(at);
        for (const std::size_t at : places) {
            std::string file(6 * kBlock, '.');
            // The places count from 1, string offsets from 0.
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
            // The four bytes read as the digits 5AA55AA0 among zeros. 5, 5a and 5aa5 start on the
            // first byte and a55aa on the second; a5b is nowhere, so for it both must run on to
            // the last page.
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
    // The length 5 is needed: without it the string would end at the zero byte. Zero, tab and
    // space each match one of the three spaces searched for.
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
    // No hex digit is a z, so the last page must follow from the length alone, without reading a
    // byte.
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
    // The text is at positions 40001 to 40003. The first walk page to hold it whole starts at
    // 39844, which is 56 steps after 700.
    const auto target = referenceWalk(file, 1, SearchKind::Ascii, "end").pageStart;
    while (start != target) {
        // The deadline has passed as soon as the call begins, so each call may give up early and
        // return a page to go on from.
        const auto page = scanner.landingPage(files, 1, SearchPattern(SearchKind::Ascii, "end"), start, 50000,
                                              PageScanner::Clock::now());
        ASSERT_EQ((page - 700) % kWalkStep, 0);
        ASSERT_GE(page, start);
        ASSERT_LE(page, target);
        // A call that got nowhere is moved on by one page, as the walk would; otherwise the loop
        // could stay on the same page for ever.
        start = page == start ? page + kWalkStep : page;
        ++landings;
    }
    // Shows that the deadline did cut the search short, rather than one call running through to
    // the match.
    EXPECT_GT(landings, 5);
}

TEST(PageScanner, AFileShorterThanToldEndsAtWhatWasRead) {
    MemoryFiles files;
    files.add("/f", std::string(3000, '.'));
    files.open(1, "/f");
    PageScanner scanner(kBlock);
    // The text is absent, so the expected page is the last one of the 3000 bytes that exist, not
    // of the 90000 told.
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
        InPlace scanInPlace(int no, std::int64_t offset, std::size_t n, const InPlaceScan& scan) override {
            {
                // The set is shared by the scanning threads, so inserting needs the lock. It is
                // let go before the sleep, or the threads would wait for each other and scan in
                // turn.
                std::lock_guard lock(m_seen);
                threads.insert(std::this_thread::get_id());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return MemoryFiles::scanInPlace(no, offset, n, scan);
        }

    private:
        std::mutex m_seen;
    };
    std::string file(40 * kBlock, '.');
    // The match lies in the last hundred bytes, so nearly all forty blocks have to be scanned
    // first and the second thread has time to join in.
    file.replace(file.size() - 100, 3, "end");
    for (const bool resident : {true, false}) {
        SCOPED_TRACE(resident ? "in memory" : "on the disk");
        SlowFiles files;
        files.resident = resident;
        files.add("/f", file);
        files.open(1, "/f");
        PageScanner scanner(kBlock, 2, true);
        EXPECT_EQ(scanner.landingPage(files, 1, SearchPattern(SearchKind::Ascii, "end"), 700,
                                      static_cast<std::int64_t>(file.size()), kNoDeadline),
                  referenceWalk(file, 700, SearchKind::Ascii, "end").pageStart);
        EXPECT_EQ(files.threads.size(), resident ? 2u : 1u);
        // One thread alone could still be a helper, so its id is checked to be the caller's.
        if (!resident) {
            EXPECT_TRUE(files.threads.count(std::this_thread::get_id()));
        }
    }
}

}  // namespace
}  // namespace zpeek::test
