/*
 * Finds the printable runs in a range of a file, working ahead on threads, and hands them to the
 * caller in file order. claim cuts the range into segments in a ring under the mutex; threads, or
 * the caller when its next segment is not ready, read them with the mutex let go. run takes the
 * segments strictly in ring order, and take joins runs that cross them through m_run. An error is
 * kept in its segment and thrown when run gets there.
 */
#include "StringsFinder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "StringsLines.h"

namespace zpeek {
namespace {

constexpr std::int64_t kSegment = 256 << 10;
constexpr std::size_t kSlack = 16;

// Makes v at least n long, with room to spare, so that buffers reused for segments of a varying need are
// seldom grown (and filled) again.
void grow(std::vector<char>& v, std::size_t n) {
    if (v.size() < n) v.resize(n + n / 2);
}

}  // namespace

// The ring has 4 segments with no threads, all filled by the caller, and 8 with one thread. endRun
// relies on m_min being at least 1 to drop an empty run.
StringsFinder::StringsFinder(FileHandles& files, int no, std::int64_t offset, std::int64_t length,
                             int minLength, bool utf16, unsigned threads, Output output)
    : m_files(files),
      m_no(no),
      m_offset(std::max<std::int64_t>(0, offset)),
      m_end(m_offset + std::max<std::int64_t>(0, length)),
      m_min(static_cast<std::size_t>(std::max(1, minLength))),
      m_utf16(utf16),
      m_output(output),
      m_cursor(m_offset) {
    // Enough segments that the threads can run ahead while the caller takes the runs of one.
    m_segments.resize(4 * threads + 4);
    if (threads > 0) m_work.start(threads, [this](unsigned) { work(); });
}

StringsFinder::~StringsFinder() {
    {
        // Set under the mutex so that a thread between testing its wait condition and going to
        // sleep cannot miss the change.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_work.stop();
}

// The difference between m_planned and m_handed is the number of ring slots in use, so a slot is
// not claimed again until run has handed over what it holds.
bool StringsFinder::canClaim() const {
    return m_cursor < m_end && m_planned < m_handed + m_segments.size();
}

// Needs m_mutex held and canClaim true. plan moves m_cursor under that same lock, which keeps the
// slots in file order.
StringsFinder::Segment& StringsFinder::claim() {
    Segment& s = m_segments[m_planned++ % m_segments.size()];
    s.error = nullptr;
    try {
        plan(s);
    } catch (...) {
        s.error = std::current_exception();
        // Ends the planning: nothing past the failure is claimed, and run throws it after handing
        // over the segments before it.
        m_cursor = m_end;
    }
    return s;
}

// From claim until ready is set, the segment belongs to whoever claimed it, so it is filled
// without the lock. A failed segment becomes ready too, or the caller would wait for it without
// end.
void StringsFinder::work(std::unique_lock<std::mutex>& lock, Segment& s, Scratch& scratch) {
    lock.unlock();
    if (!s.error && !s.hole) {
        try {
            fill(s, scratch);
        } catch (...) {
            s.error = std::current_exception();
        }
    }
    lock.lock();
    s.ready = true;
}

void StringsFinder::work() {
    Scratch scratch;
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_changed.wait(lock, [this] { return m_stopping || m_cursor >= m_end || canClaim(); });
        --m_idle;
        if (m_stopping || m_cursor >= m_end) return;
        work(lock, claim(), scratch);
        if (m_callerWaits) m_changed.notify_all();
    }
}

void StringsFinder::plan(Segment& s) {
    // Segments follow the file's holes, so that a hole of any size is one segment and costs no reads; the
    // file is asked where its data lies only when a stretch of data known so far is used up.
    s.at = m_cursor;
    if (m_cursor >= m_dataTo) {
        const FileHandles::Extent x = m_files.dataExtent(m_no, m_cursor);
        if (x.dataFrom > m_cursor) {
            s.hole = true;
            s.n = std::min(m_end, x.dataFrom) - m_cursor;
            m_cursor += s.n;
            // A hole is not read, so without this check a file too short would go unnoticed.
            if (m_files.length(m_no) < m_cursor)
                throw ReadError("the file ends before the range does", m_files.length(m_no));
            return;
        }
        // At least one byte counts as data, so the cursor moves on even if the extent is empty.
        m_dataTo = std::max(x.dataTo, m_cursor + 1);
    }
    s.hole = false;
    s.n = std::min({m_end, m_dataTo, m_cursor + kSegment}) - m_cursor;
    m_cursor += s.n;
}

void StringsFinder::fill(Segment& s, Scratch& scratch) {
    const auto n = static_cast<std::size_t>(s.n);
    // Room past the bytes for the copies of whole 16-byte blocks that keep makes.
    if (scratch.bytes.size() < n + kSlack) scratch.bytes.resize(n + kSlack);
    for (std::size_t got = 0; got < n;) {
        const std::size_t more = readOrSay(m_files, m_no, s.at + static_cast<std::int64_t>(got),
                                           scratch.bytes.data() + got, n - got);
        if (more == 0)
            throw ReadError("the file ends before the range does", s.at + static_cast<std::int64_t>(got));
        got += more;
    }
    // Where a pair starts depends on the bytes before this segment, so the scan is left to take,
    // which sees the segments in order.
    if (m_utf16) {
        grow(s.text, n);
        std::memcpy(s.text.data(), scratch.bytes.data(), n);
        return;
    }
    findPrintableRuns(scratch.bytes.data(), n, m_min, scratch.runs);
    keep(s, scratch);
}

void StringsFinder::keep(Segment& s, const Scratch& scratch) const {
    const PrintableRuns& r = scratch.runs;
    const auto n = static_cast<std::size_t>(s.n);
    const char* bytes = reinterpret_cast<const char*>(scratch.bytes.data());
    s.head = r.head;
    s.tail = s.head == n ? 0 : n - r.tail;
    s.count = r.count;
    std::size_t need = s.head + s.tail;
    if (m_output == Output::Lines) {
        grow(s.text, need);
        std::memcpy(s.text.data(), bytes, s.head);
        std::memcpy(s.text.data() + s.head, bytes + r.tail, s.tail);
        s.linesUsed = appendStringsLines(s.lines, 0, s.at, bytes, r.starts.data(), r.ends.data(), r.count);
        return;
    }
    for (std::size_t i = 0; i < r.count; ++i) need += r.ends[i] - r.starts[i];
    grow(s.text, need + kSlack);
    if (s.starts.size() < r.count) s.starts.resize(r.count), s.ends.resize(r.count);
    char* to = s.text.data();
    std::memcpy(to, bytes, s.head);
    std::memcpy(to + s.head, bytes + r.tail, s.tail);
    std::size_t at = s.head + s.tail;
    for (std::size_t i = 0; i < r.count; ++i) {
        const std::size_t from = r.starts[i], length = r.ends[i] - from;
        // Copies up to 15 bytes too many: a run of 20 takes two blocks, 32 bytes. The next run
        // overwrites the 12 extra, and kSlack leaves room for the last run's in both buffers.
        for (std::size_t k = 0; k < length; k += 16) std::memcpy(to + at + k, bytes + from + k, 16);
        at += length;
        s.starts[i] = r.starts[i];
        // starts stays an offset in the segment, while ends becomes one in text: with head 3, tail
        // 2 and a first run at bytes [10, 16), starts is 10 and ends is 11.
        s.ends[i] = static_cast<std::uint32_t>(at);
    }
}

bool StringsFinder::step(std::chrono::steady_clock::time_point deadline, const Found& found) {
    if (m_output == Output::Lines) throw std::logic_error("the finder was made for lines");
    return run(deadline, {&found, nullptr});
}

bool StringsFinder::stepLines(std::chrono::steady_clock::time_point deadline, const Lines& lines) {
    return run(deadline, {nullptr, &lines});
}

bool StringsFinder::run(std::chrono::steady_clock::time_point deadline, const Sink& sink) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_cursor >= m_end && m_handed == m_planned) break;
        Segment& next = m_segments[m_handed % m_segments.size()];
        if (!next.ready) {
            // Rather than wait for the threads, the caller reads and scans a segment of its own.
            if (canClaim()) {
                work(lock, claim(), m_scratch);
                continue;
            }
            // Threads announce a finished segment only while this is set. The loop tests ready
            // again after the wait, so a wake-up for another segment does no harm.
            m_callerWaits = true;
            if (deadline == std::chrono::steady_clock::time_point::max())
                m_changed.wait(lock);
            else
                m_changed.wait_until(lock, deadline);
            m_callerWaits = false;
        } else {
            lock.unlock();
            // ready and m_handed are unchanged when this throws, so a later step throws the same
            // error again.
            if (next.error) std::rethrow_exception(next.error);
            take(next, sink);
            m_walked += next.n;
            lock.lock();
            next.ready = false;
            ++m_handed;
            if (m_idle > 0) m_changed.notify_all();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            flushLines(sink);
            return false;
        }
    }
    // The range ends here, so a low byte left over has no partner and the last run can grow no
    // more.
    m_pending = -1;
    endRun(sink);
    flushLines(sink);
    return true;
}

void StringsFinder::take(const Segment& s, const Sink& sink) {
    if (s.hole) {
        // Zeros: the first may be the high byte of a UTF-16LE character whose low byte came last; then
        // they end any run, and hold none.
        if (m_utf16 && m_pending >= 0 && s.n > 0) {
            const std::uint8_t zero = 0;
            scanUtf16(&zero, 1, s.at, sink);
        }
        // A zero is not printable, so no character can start in the hole and no byte need be
        // carried past it.
        m_pending = -1;
        endRun(sink);
        return;
    }
    const char* text = s.text.data();
    if (m_utf16) {
        scanUtf16(reinterpret_cast<const std::uint8_t*>(text), static_cast<std::size_t>(s.n), s.at, sink);
        return;
    }
    if (s.head > 0) {
        extendRun(sink, s.at, text, s.head);
    }
    if (s.head == static_cast<std::size_t>(s.n)) return;
    // Needed even when head is 0: a run left from the segment before then ends at this one's first
    // byte.
    endRun(sink);
    if (m_output == Output::Lines) {
        m_count += static_cast<std::int64_t>(s.count);
        // Lines held back come from earlier in the file than this segment's own, so they must go
        // out first.
        flushLines(sink);
        if (s.linesUsed > 0) (*sink.lines)(std::string_view(s.lines.data(), s.linesUsed));
    } else {
        std::size_t from = s.head + s.tail;
        for (std::size_t i = 0; i < s.count; ++i) {
            handOver(sink, s.at + s.starts[i], std::string_view(text + from, s.ends[i] - from));
            from = s.ends[i];
        }
    }
    if (s.tail > 0) {
        extendRun(sink, s.at + s.n - static_cast<std::int64_t>(s.tail), text + s.head, s.tail);
    }
}

void StringsFinder::extendRun(const Sink& sink, std::int64_t offset, const char* text, std::size_t n) {
    if (m_run.empty() && !m_runOpen) m_runStart = offset;
    m_run.append(text, n);
    // A part goes out only once the run is long enough to count: with a minimum of 100000, a run
    // of 70000 is past kPart but is kept, and dropped if it ends there.
    if (m_run.size() >= kPart && m_run.size() >= m_min) handPart(sink);
}

void StringsFinder::handPart(const Sink& sink) {
    if (sink.found) {
        (*sink.found)(m_runStart, m_run);
    } else if (m_runOpen) {
        m_lines += m_run;
    } else {
        appendStringsLine(m_lines, m_runStart, m_run);
        m_lines.pop_back();  // the line goes on with the next part
    }
    if (!m_runOpen) ++m_count;
    m_runOpen = true;
    m_run.clear();
    if (m_lines.size() >= (64 << 10)) flushLines(sink);
}

void StringsFinder::endRun(const Sink& sink) {
    // The rest of a run already handed over in part goes out however short, since the run has met
    // the minimum. As a line it needs its newline even with nothing left.
    if (m_runOpen) {
        if (sink.found && !m_run.empty()) (*sink.found)(m_runStart, m_run);
        if (!sink.found) m_lines += m_run + '\n';
        m_runOpen = false;
    } else if (m_run.size() >= m_min) {
        handOver(sink, m_runStart, m_run);
    }
    m_run.clear();
}

void StringsFinder::handOver(const Sink& sink, std::int64_t offset, std::string_view text) {
    ++m_count;
    if (sink.found) {
        (*sink.found)(offset, text);
        return;
    }
    // Lines made here (runs across segments, UTF-16LE runs) are handed over together, in order.
    appendStringsLine(m_lines, offset, text);
    if (m_lines.size() >= (64 << 10)) flushLines(sink);
}

void StringsFinder::flushLines(const Sink& sink) {
    if (!sink.lines || m_lines.empty()) return;
    (*sink.lines)(m_lines);
    m_lines.clear();
}

void StringsFinder::scanUtf16(const std::uint8_t* bytes, std::size_t n, std::int64_t at, const Sink& sink) {
    // Characters are pairs from wherever a run starts; a pair that is not one ends the run, and the search
    // goes on from the pair's second byte.
    auto isChar = [](std::uint8_t low, std::uint8_t high) { return high == 0 && isPrintable(low); };
    std::size_t i = 0;
    if (m_pending >= 0 && n > 0) {
        const auto low = static_cast<std::uint8_t>(m_pending);
        m_pending = -1;
        if (isChar(low, bytes[0])) {
            extendRun(sink, at - 1, reinterpret_cast<const char*>(&low), 1);
            i = 1;
        } else {
            endRun(sink);
        }
    }
    while (i < n) {
        if (i + 1 == n) {
            m_pending = bytes[i];
            return;
        }
        if (isChar(bytes[i], bytes[i + 1])) {
            extendRun(sink, at + static_cast<std::int64_t>(i), reinterpret_cast<const char*>(bytes + i), 1);
            i += 2;
        } else {
            endRun(sink);
            // Moves by one byte: in 00 41 00 the pair 00 41 fails, then 41 00 gives a character at
            // offset 1.
            ++i;
        }
    }
}

}  // namespace zpeek
