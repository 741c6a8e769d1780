#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EmbeddedFormats.h"
#include "FileHandles.h"
#include "ScanWorker.h"

struct hs_database;
struct hs_scratch;

namespace zpeek {

// Every place in a file where a file of a known format starts: one pass over the file's bytes with one
// Vectorscan database of the formats' magic numbers, each candidate confirmed by its format's rule (a
// stray "PK" is no find), a step at a time to a deadline. Holes are passed over unread. A file of a
// format with a length found inside another of the same format (a ZIP's own entries) is not listed again.
class EmbeddedScan {
public:
    using Clock = std::chrono::steady_clock;
    struct Find {
        std::int64_t offset = 0;
        std::int64_t length = -1;  // -1 where the format does not tell it
        const EmbeddedFormat* format = nullptr;
    };

    // A scan of the file under no from 0-based offset from to its end. threads: 2 reads and searches two
    // chunks at once, the second on a thread of the scan's own; the finds are confirmed in order.
    EmbeddedScan(FileHandles& files, int no, std::int64_t from = 0, unsigned threads = 1);
    ~EmbeddedScan();
    EmbeddedScan(const EmbeddedScan&) = delete;
    EmbeddedScan& operator=(const EmbeddedScan&) = delete;

    // Scans on until the deadline or the end of the file, handing each find in order to found; returns
    // whether the scan is over. Read errors are thrown as ReadError.
    bool step(Clock::time_point deadline, const std::function<void(const Find&)>& found);
    // Bytes scanned so far, and in all.
    std::int64_t done() const { return m_pos - m_from; }
    std::int64_t total() const { return m_length - m_from; }

private:
    struct Candidate {
        std::int64_t start;
        const EmbeddedFormat* format;
    };
    // What one thread reads a chunk into and finds its candidates with, on cache lines apart from the
    // other thread's.
    struct alignas(64) Lane {
        ~Lane();
        hs_scratch* scratch = nullptr;
        std::vector<std::uint8_t> buffer;
        std::int64_t from = 0, to = 0;    // the bytes held: the chunk's and the reach past it
        std::int64_t start = 0, end = 0;  // the chunk: candidates that start in it
        std::int64_t searchFrom = 0;      // where the bytes being searched begin
        std::int64_t newFrom = 0;         // where the bytes not searched before begin
        bool shortRead = false;           // the file ended before its length said
        bool anyStart = false;            // candidates are kept wherever they start
        std::vector<Candidate> candidates;
        std::exception_ptr error;
    };
    // The next chunk of data from pos on, holes passed over; false at the file's end.
    bool nextChunk(std::int64_t pos, std::int64_t& start, std::int64_t& end);
    // Reads lane's chunk and finds the candidates that start in it, in order.
    void search(Lane& lane) const;
    // The shortest run of at most kLongestRun bytes that n bytes repeat over and over; 0 if none.
    static std::size_t periodOf(const std::uint8_t* bytes, std::size_t n);
    // Finds the candidates whose magic ends in lane's buffer from from to to.
    void searchBytes(Lane& lane, std::size_t from, std::size_t to) const;
    // The candidates of a chunk that repeats a run of period bytes, less those judged alike in bulk.
    void repeats(Lane& lane, std::size_t period) const;
    // The length of the file a candidate starts, -1 where untold; nothing if its bytes are no header.
    static std::optional<std::int64_t> judge(const EmbeddedReader& in, const Candidate& c);
    // Confirms lane's candidates in order and hands the finds on.
    void confirm(const Lane& lane, const std::function<void(const Find&)>& found);
    static int onMatch(unsigned id, unsigned long long, unsigned long long to, unsigned, void* context);

    FileHandles& m_files;
    int m_no;
    std::int64_t m_from, m_pos, m_length;
    const hs_database* m_database = nullptr;  // the program's one database of the magic numbers
    std::int64_t m_reach = 0;                 // the most bytes a magic and its offset take
    Lane m_lanes[2];
    std::unique_ptr<ScanWorker> m_worker;   // only with two threads
    std::vector<std::int64_t> m_coveredTo;  // per format: where its last find with a length ends
};

}  // namespace zpeek
