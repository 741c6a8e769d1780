#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "BackgroundWork.h"
#include "FileHandles.h"
#include "PrintableRuns.h"

namespace zpeek {

// The runs of printable characters in bytes [offset, offset + length) of an open file, as GNU strings
// -a finds them: at least minLength characters of 0x20-0x7E or TAB in a row; or, as UTF-16LE, characters
// of two bytes, such a character then 0. The file is read and its ASCII runs found a segment at a time,
// ahead on threads of its own and by the caller while it would wait; the runs are handed over in order, a
// step at a time.
class StringsFinder {
public:
    // Each run found: its 0-based offset in the file and its characters (for UTF-16LE, their low bytes).
    // A run longer than kPart characters comes in parts, so that no run is kept whole: the first with
    // the run's offset, the others with the same offset, each going on where the one before ended.
    using Found = std::function<void(std::int64_t offset, std::string_view text)>;
    // Whole lines of runs, as GNU strings -t d prints them (see StringsLines.h).
    using Lines = std::function<void(std::string_view lines)>;
    // What the threads make of the runs: runs for step, or lines for stepLines, formatted on the threads.
    enum class Output { Runs, Lines };
    static constexpr std::size_t kPart = 64 << 10;

    // files and no must stay for this work alone while it runs (another open of the same file will do).
    StringsFinder(FileHandles& files, int no, std::int64_t offset, std::int64_t length, int minLength,
                  bool utf16 = false, unsigned threads = 1, Output output = Output::Runs);
    // Stops the threads and waits for them.
    ~StringsFinder();
    StringsFinder(const StringsFinder&) = delete;
    StringsFinder& operator=(const StringsFinder&) = delete;

    // Hands each run found, in order, to found until the range is done or the deadline has passed;
    // returns whether the range is done. A read that fails, or a file that ends before the range does,
    // throws ReadError when the scan gets there.
    bool step(std::chrono::steady_clock::time_point deadline, const Found& found);
    // As step, with the runs handed over as lines, in blocks; for a finder made for Lines, formatted
    // ahead on the threads. A finder is stepped one way only, and step throws std::logic_error for one
    // made for Lines.
    bool stepLines(std::chrono::steady_clock::time_point deadline, const Lines& lines);
    // Bytes handed over so far, and in all.
    std::int64_t done() const { return m_walked; }
    std::int64_t length() const { return m_end - m_offset; }
    // Runs handed over so far.
    std::int64_t count() const { return m_count; }

private:
    struct Segment {
        std::int64_t at = 0, n = 0;
        bool hole = false, ready = false;
        std::exception_ptr error;
        // What is kept of the bytes. ASCII: the printable bytes at the start (head of them; n when all
        // are) and at the end (tail), then the text of each run between, packed one after another: run
        // i is at offset at + starts[i], its text up to ends[i]. UTF-16LE: the bytes as they are.
        std::vector<char> text;
        std::size_t head = 0, tail = 0, count = 0;
        std::vector<std::uint32_t> starts, ends;
        // Made for Lines: the lines of the runs between, not the runs.
        std::vector<char> lines;
        std::size_t linesUsed = 0;
    };
    // Where the runs go: to found, or as lines to lines.
    struct Sink {
        const Found* found = nullptr;
        const Lines* lines = nullptr;
    };
    // A worker's own buffer, read into and scanned while it stays in the core's cache.
    struct Scratch {
        std::vector<std::uint8_t> bytes;
        PrintableRuns runs;
    };

    // The thread's loop: a segment claimed, read and scanned at a time.
    void work();
    bool canClaim() const;
    Segment& claim();
    // Reads and scans s with the lock let go meanwhile.
    void work(std::unique_lock<std::mutex>& lock, Segment& s, Scratch& scratch);
    void plan(Segment& s);
    void fill(Segment& s, Scratch& scratch);
    // Keeps of the scratch what take needs: the edges' text, then the runs' text or their lines.
    void keep(Segment& s, const Scratch& scratch) const;
    bool run(std::chrono::steady_clock::time_point deadline, const Sink& sink);
    void take(const Segment& s, const Sink& sink);
    void scanUtf16(const std::uint8_t* bytes, std::size_t n, std::int64_t at, const Sink& sink);
    // The run that reaches the end of the bytes handed over grows by n characters of text; offset is
    // where they start, for when they begin it.
    void extendRun(const Sink& sink, std::int64_t offset, const char* text, std::size_t n);
    // Hands over what is kept of a long run, as a part of it.
    void handPart(const Sink& sink);
    void endRun(const Sink& sink);
    void handOver(const Sink& sink, std::int64_t offset, std::string_view text);
    void flushLines(const Sink& sink);

    FileHandles& m_files;
    int m_no;
    std::int64_t m_offset, m_end;
    std::size_t m_min;
    bool m_utf16;
    Output m_output;

    // Shared with the threads, under m_mutex: the segments in a ring, where the next one starts, how many
    // have been planned and handed over.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Segment> m_segments;
    std::int64_t m_cursor;
    std::int64_t m_dataTo = 0;  // where the stretch of data known to hold m_cursor ends
    std::size_t m_planned = 0, m_handed = 0;
    bool m_stopping = false;
    unsigned m_idle = 0;         // threads waiting for a segment to claim
    bool m_callerWaits = false;  // the caller waits for the next segment
    BackgroundWork m_work;

    // The caller's side.
    Scratch m_scratch;
    std::int64_t m_walked = 0, m_count = 0;
    std::string m_run;  // the run that reaches the end of the bytes handed over so far, or its part not yet
                        // handed over
    bool m_runOpen = false;  // parts of it have been handed over
    std::string m_lines;     // lines made by the caller, not yet handed over
    std::int64_t m_runStart = 0;
    int m_pending = -1;  // UTF-16LE: a low byte whose high byte is in the next segment
};

}  // namespace zpeek
