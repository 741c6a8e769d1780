#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "FileHandles.h"
#include "ReadWay.h"

namespace zpeek {

class ScanWorker;

// Compares two open files byte by byte: this file's byte x with the other's byte x + delta. Offsets are
// this file's, 0-based: the other file's first delta bytes (delta > 0) lie at negative ones. The bytes
// compared run from the first either file has to the last; a byte that one file has and the other lacks
// differs, an offset where neither has one does not. The holes of sparse
// files are zeros and are not read: a hole against a hole is equal, and data against a hole is compared
// with zeros.
class FileCompare {
public:
    using Clock = std::chrono::steady_clock;
    struct Run {
        std::int64_t offset = 0, length = 0;
        friend bool operator==(const Run&, const Run&) = default;
    };
    // Every run of differing bytes counted so far, the first keep of them listed.
    struct Differences {
        std::int64_t runs = 0, bytes = 0;
        std::vector<Run> listed;
        std::size_t keep = 100000;
        std::optional<std::int64_t> openRun;  // where a run still going at the offset reached began
        // With sliceLength > 0: slices[i] tells whether [i * sliceLength, (i + 1) * sliceLength) holds a
        // differing byte (the map's marks); the caller sizes slices.
        std::int64_t sliceLength = 0;
        std::vector<bool> slices;
    };
    // The bytes at n offsets from a start: each file's byte there (-1 where it has none) and whether the
    // two differ. An offset not compared (before begin(), past end()) differs not.
    struct Page {
        std::vector<int> mine, other;
        std::vector<bool> differ;
    };

    // Whether a comparison at delta of files of these lengths is one: the offset's size is at most the
    // longer length.
    static bool allows(std::int64_t delta, std::int64_t length, std::int64_t otherLength);
    // Lengths are asked of the files when made; chunk is the bytes read at a time (tests make it small).
    // Throws FileError where allows refuses delta.
    FileCompare(FileHandles& files, int no, int otherNo, std::int64_t delta = 0,
                std::size_t chunk = 256 << 10);
    ~FileCompare();
    FileCompare(const FileCompare&) = delete;
    FileCompare& operator=(const FileCompare&) = delete;

    std::int64_t delta() const { return m_delta; }
    // The first and the last-plus-one offset compared.
    std::int64_t begin() const { return m_begin; }
    std::int64_t end() const { return m_end; }

    // The first differing offset at or after from. Nothing when none is left, or when the deadline came
    // first: then reached is where to go on from (end() when done). Read errors are thrown as ReadError.
    std::optional<std::int64_t> firstDifference(std::int64_t from, Clock::time_point deadline,
                                                std::int64_t& reached) {
        return firstWhere(from, true, deadline, reached);
    }
    // As firstDifference, for the first offset that differs (differ) or agrees (not differ): the first
    // agreeing one after a difference ends its run.
    std::optional<std::int64_t> firstWhere(std::int64_t from, bool differ, Clock::time_point deadline,
                                           std::int64_t& reached);
    // The last offset before before that differs (differ) or agrees, going back. Nothing when none is
    // there, or when the deadline came first: then reached is where to go on back from (begin() when
    // done). Read errors are thrown as ReadError.
    std::optional<std::int64_t> lastWhere(std::int64_t before, bool differ, Clock::time_point deadline,
                                          std::int64_t& reached);
    // The n offsets from start, compared (n is small: a page). Read errors are thrown as ReadError.
    Page page(std::int64_t start, std::size_t n);
    // Counts the differing runs and bytes from from on into all, until the end or the deadline; returns
    // the offset reached (end() when done). A run still going there is closed by the next call, or at the
    // end.
    std::int64_t countDifferences(std::int64_t from, Clock::time_point deadline, Differences& all);
    // The smallest shift s (|s| up to most, the positive first at a tie) of the delta at which the files
    // agree again for agree bytes after the first difference at or after at: this file's bytes from y on
    // equal the other's from y + delta + s on, with y = x for s > 0 (the other file has s bytes more
    // there) and y = x - s for s < 0 (this file has -s bytes more). Nothing when there is no difference or
    // no such shift.
    std::optional<std::int64_t> realign(std::int64_t at, std::int64_t most = 65536, std::size_t agree = 256);

private:
    // Which thread a walk runs on (0 the caller's, 1 the other), whose buffers it reads into, and whether
    // it may map the files rather than read them (where they are in memory).
    struct Lane {
        int index = 0;
        bool map = false;
    };
    // Reads [from, to) of both files a piece at a time, calling onPiece(offset, p, q, n, stop) with the
    // two files' n bytes there (nullptr: a hole, zeros); one that returns false ends the walk at stop.
    // Returns the offset reached. A file cut short under a map is thrown as a ReadError.
    template <typename OnPiece>
    std::int64_t pieces(std::int64_t from, std::int64_t to, Lane lane, OnPiece&& onPiece);
    // Compares [from, to), calling onStretch(offset, n, differ) for each stretch found equal or
    // differing, until it returns false. Returns the offset reached.
    template <typename OnStretch>
    std::int64_t walk(std::int64_t from, std::int64_t to, OnStretch&& onStretch, Lane lane);
    // Counts [from, to) into part: run by run while its list takes more, then a block of bytes at a time.
    void countPart(Differences& part, std::int64_t from, std::int64_t to, Lane lane);

    // Walks [from, to) in rounds of segments, each walked into a Part of its own by walkPart(part, lo, hi,
    // lane) and handed to take(part, lo, hi) in order, until take returns false or the deadline passes
    // between rounds. Where both files hold a round in memory both threads walk its segments, each taking
    // the next as it comes free. Returns the offset reached.
    template <typename Part, typename WalkPart, typename Take>
    std::int64_t inRounds(std::int64_t from, std::int64_t to, Clock::time_point deadline, WalkPart&& walkPart,
                          Take&& take);
    // Where a stretch from x on (before to) that is a hole in both files ends; x when either has data there.
    std::int64_t bothHolesTo(std::int64_t x, std::int64_t to);
    // Where a stretch that ends at to and is a hole in both files begins (not before from); to when either
    // has data just before it.
    std::int64_t bothHolesFrom(std::int64_t from, std::int64_t to);
    bool bothInMemory(std::int64_t from, std::int64_t to);
    // The second thread, made when first needed.
    ScanWorker& worker();

    FileHandles& m_files;
    std::unique_ptr<ScanWorker> m_worker;
    std::unique_ptr<std::uint8_t[]>
        m_buffers[2][2];   // a lane's for this file and for the other, made when first read
    ReadWay m_ways[2][2];  // a lane's for this file and for the other
    int m_no, m_otherNo;
    std::int64_t m_delta;
    std::size_t m_chunk;
    std::int64_t m_length = 0, m_otherLength = 0;
    // [m_begin, m_headEnd): only one file has bytes; [m_headEnd, m_start): neither; [m_start, m_both):
    // both; [m_both, m_end): only one.
    std::int64_t m_begin = 0, m_headEnd = 0, m_start = 0, m_both = 0, m_end = 0;
};

}  // namespace zpeek
