#pragma once

// src/core/search: finding bytes fast. SearchPattern turns a Locate text into what the scan looks for
// (ByteSearch's kernels), PageScanner scans the file on both threads (ScanWorker) for the viewer's page
// walk, Previous and Find all, and FindAll counts every match beside the viewer.

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "FileHandles.h"
#include "ScanWorker.h"
#include "SearchPattern.h"

namespace zpeek {

// Finds, by scanning the file's bytes in large pieces, the page the search's page walk would stop on.
// The walk reads pages at start, start + 699, start + 2 * 699, ... and stops at the first page that
// holds the pattern whole, or at the first page that reaches the end of the file.
class PageScanner {
public:
    using Clock = std::chrono::steady_clock;

    // Bytes read at a time into a buffer of each thread's own, small enough to stay in its core's cache.
    static constexpr std::size_t kChunk = 256 << 10;
    static constexpr std::int64_t kHoleEdge = 4096;

    // pieceSize: bytes one thread examines before it looks at the clock and takes the next piece.
    // threads: 2 scans two pieces at once, on a thread of the scanner's own besides the caller's, while
    // the file's bytes are in memory (bytes that must come from the disk are read on the caller's thread
    // alone, as one stream the kernel reads ahead). chunk: bytes read at a time. holeEdge: bytes of zeros
    // scanned after a hole starts and before it ends (at least a walk step and a match's span); every
    // match inside a longer hole is one of those again. Tests make both small.
    explicit PageScanner(std::size_t pieceSize = 4 << 20, unsigned threads = 1, std::size_t chunk = kChunk,
                         std::int64_t holeEdge = kHoleEdge);
    ~PageScanner();

    // The 1-based start of the first walk page from start on that holds a match or reaches length,
    // or, when the deadline passes first, of a page no later than that one. Stops early (returning the
    // page reached) when the file turns out shorter than length. Read errors are thrown. Holes of a
    // sparse file are not read: they are zeros, and only their edges are scanned.
    std::int64_t landingPage(FileHandles& files, int no, const SearchPattern& pattern, std::int64_t start,
                             std::int64_t length, Clock::time_point deadline);

    // A match's start: its 0-based byte, and 1 when it starts at that byte's second hex digit.
    struct Hit {
        std::int64_t offset = 0;
        unsigned digit = 0;
        friend bool operator==(const Hit&, const Hit&) = default;
    };
    // Every match counted so far, the first keep of them listed.
    struct AllMatches {
        std::int64_t count = 0;
        std::int64_t firstDigit = 0;  // of them, those that start at a byte (Ascii) or its first hex digit
        std::vector<Hit> hits;
        std::size_t keep = 100000;
    };
    // Counts every match (overlapping ones too) that starts at 0-based offset from or later, adding to
    // all, until length or the deadline. Returns the offset before which every start has been counted:
    // length when done, or less when the deadline came first; where the file turns out shorter than
    // length, what it holds. Read errors are thrown. A hole's matches are counted without reading it.
    std::int64_t countMatches(FileHandles& files, int no, const SearchPattern& pattern, std::int64_t from,
                              std::int64_t length, Clock::time_point deadline, AllMatches& all);

    // The 0-based start of the last match that starts before offset before, scanning back from there
    // on both threads. Nothing when none starts before it, or when the deadline came first: then
    // reached is the offset from which on every start below before has been tried, to go on from.
    std::optional<std::int64_t> lastMatch(FileHandles& files, int no, const SearchPattern& pattern,
                                          std::int64_t before, std::int64_t length,
                                          Clock::time_point deadline, std::int64_t& reached);

private:
    // One stretch of the file and what its scan found.
    struct Piece {
        std::int64_t offset = 0;   // 0-based file offset of its first byte
        std::int64_t stop = 0;     // its matches start before this offset
        std::int64_t fileEnd = 0;  // the file's length when it was planned
        std::size_t want = 0;      // bytes from offset that its matches may cover
        std::size_t got = 0;
        std::optional<std::int64_t> landing;  // the walk page of its first match that a page holds whole
        AllMatches* counted = nullptr;        // when counting every match: where they go
        std::size_t listed = 0;               // and how many of its own it may list
        bool last = false;                    // landing holds the start of its last match instead
        std::int64_t count = 0;               // matches counted in it
        std::int64_t firstDigit = 0;          // of them, those that start at a byte's first text unit
        std::vector<Hit> hits;                // the first of them, as many as may still be listed
        std::exception_ptr error;
        bool scanned = false;
        bool hole = false;  // planned over a hole: all but its edges are zeros
    };
    struct Walk;
    class Reader;

    // The most pieces planned at once; the deadline usually ends a round well before.
    static constexpr int kRound = 64;

    void scanRound(Piece* pieces, int count, unsigned threads, FileHandles& files, int no,
                   const SearchPattern& pattern, const Walk& walk, Clock::time_point deadline);
    // The pieces from 0-based offset on, as many as a round takes and at most most.
    int plan(Piece* pieces, FileHandles& files, int no, std::int64_t offset, std::int64_t length,
             std::int64_t overlap, int most = kRound) const;
    // The threads a round of pieces is worth.
    unsigned threadsFor(const Piece* pieces, int count, FileHandles& files, int no) const;

    std::size_t m_pieceSize;
    unsigned m_threads;
    std::unique_ptr<Reader> m_readers[2];  // one per thread
    std::unique_ptr<ScanWorker> m_worker;
};

// Distance between the starts of two pages of the walk: pages overlap by 101 bytes.
inline constexpr std::int64_t kWalkStep = 699;

}  // namespace zpeek
