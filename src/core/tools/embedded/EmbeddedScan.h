#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EmbeddedFormats.h"
#include "FileHandles.h"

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

    // A scan of the file under no from 0-based offset from to its end.
    EmbeddedScan(FileHandles& files, int no, std::int64_t from = 0);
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
    // The candidates whose start lies in [from, to), the chunk's bytes read into m_buffer.
    void candidates(std::int64_t from, std::int64_t to);
    static int onMatch(unsigned id, unsigned long long, unsigned long long to, unsigned, void* context);

    FileHandles& m_files;
    int m_no;
    std::int64_t m_from, m_pos, m_length;
    hs_database* m_database = nullptr;
    hs_scratch* m_scratch = nullptr;
    std::int64_t m_reach = 0;  // the most bytes a magic and its offset take
    std::vector<std::uint8_t> m_buffer;
    std::int64_t m_bufferFrom = 0, m_bufferTo = 0;
    std::vector<Candidate> m_candidates;
    std::vector<std::int64_t> m_coveredTo;  // per format: where its last find with a length ends
};

}  // namespace zpeek
