#include "RegexScan.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace zpeek {
RegexScan::RegexScan(std::shared_ptr<const RegexPattern> regex, FileHandles& files, int no, std::int64_t from,
                     std::size_t pieceSize, unsigned threads)
    : m_regex(std::move(regex)),
      m_files(files),
      m_no(no),
      m_pos(std::max<std::int64_t>(0, from)),
      m_pieceSize(std::max<std::size_t>(1, pieceSize)) {
    m_lanes[0] = std::make_unique<Lane>(*m_regex);
    if (threads > 1) {
        m_lanes[1] = std::make_unique<Lane>(*m_regex);
        m_worker = std::make_unique<ScanWorker>();
    }
}

RegexScan::~RegexScan() = default;

bool RegexScan::add(const Match& m, Found& found) {
    if (m.offset >= found.stop) return false;
    ++found.count;
    if (found.listed.size() < found.keep) found.listed.push_back(m);
    found.last = m;
    return !found.first;
}

bool RegexScan::run(std::int64_t length, Clock::time_point deadline, Found& found) {
    while (!m_over) {
        if (m_pos >= length || m_pos >= found.stop) {
            m_over = true;
            break;
        }
        if (!skipZeros(length, found) || !scanTwo(length, found, deadline)) m_over = true;
        if (Clock::now() >= deadline) break;
    }
    return m_over;
}

RegexScan::Ended RegexScan::scanPiece(Lane& lane, std::int64_t& pos, std::int64_t pieceEnd,
                                      std::int64_t length, Found& found, Clock::time_point deadline) const {
    if (pos >= pieceEnd) return Ended::Piece;
    const auto longest = static_cast<std::int64_t>(m_regex->longest());
    // The bytes kept from one read to the next: a match's window either side of where it may end.
    const std::int64_t keep = 2 * longest + 2;
    const std::int64_t streamStart = std::max<std::int64_t>(0, pos - 1);  // a byte before, for context
    const std::int64_t scanEnd = std::min(length, pieceEnd + longest + 1);
    const std::int64_t readEnd = std::min(length, pieceEnd + keep);
    // Reads of at least four times what is kept, so that moving it costs little beside them.
    const std::int64_t chunk = std::max<std::int64_t>(kChunk, 4 * keep);
    std::vector<std::uint8_t>& buffer = lane.buffer;
    buffer.resize(static_cast<std::size_t>(chunk + keep));
    std::int64_t bufStart = streamStart, bufEnd = streamStart, scanned = streamStart;
    bool shortFile = false;  // the file ended before its length said
    RegexPattern::Stream stream(*m_regex, lane.scratch);
    std::vector<std::int64_t>& pending = lane.pending;
    pending.clear();
    const RegexPattern::Stream::Each onEnd = [&](std::int64_t end) { pending.push_back(streamStart + end); };

    // What the match where end may be says: 1 go on, 0 the piece is done, -1 found wants no more.
    const auto confirm = [&](std::int64_t end) {
        if (end <= pos) return 1;
        const bool textEnd = shortFile || bufEnd == length;
        // Matches that start before end - longest have ended before end, and were found then; '$' may
        // match only at the end of the file, so elsewhere the last byte read is context alone.
        const std::int64_t from = std::max(pos, end - longest);
        const std::int64_t to = std::min(textEnd ? bufEnd : bufEnd - 1, end + longest);
        const auto span = m_regex->firstMatch(buffer.data(), static_cast<std::size_t>(bufEnd - bufStart),
                                              static_cast<std::size_t>(from - bufStart),
                                              static_cast<std::size_t>(to - bufStart));
        if (!span) {
            pos = textEnd && to == bufEnd ? bufEnd : std::max(pos, to - longest + 1);
            return 1;
        }
        const std::int64_t start = bufStart + static_cast<std::int64_t>(span->start);
        if (start >= pieceEnd) return 0;  // the next piece's
        const auto matchLength = static_cast<std::int64_t>(span->end - span->start);
        pos = start + std::max<std::int64_t>(1, matchLength);
        // A match of no bytes is passed over.
        return matchLength > 0 && !add({start, matchLength}, found) ? -1 : 1;
    };

    for (;;) {
        if (bufEnd < readEnd && !shortFile) {
            if (bufEnd - bufStart + chunk > static_cast<std::int64_t>(buffer.size())) {
                const std::int64_t shift = bufEnd - keep - bufStart;
                std::memmove(buffer.data(), buffer.data() + shift, static_cast<std::size_t>(keep));
                bufStart += shift;
            }
            const auto n = static_cast<std::size_t>(std::min(chunk, readEnd - bufEnd));
            const std::size_t got = m_files.read(m_no, bufEnd, buffer.data() + (bufEnd - bufStart), n);
            bufEnd += static_cast<std::int64_t>(got);
            shortFile = got < n;
            const std::int64_t upTo = std::min(bufEnd, scanEnd);
            if (scanned < upTo) {
                stream.scan(buffer.data() + (scanned - bufStart), static_cast<std::size_t>(upTo - scanned),
                            onEnd);
                scanned = upTo;
            }
        }
        const bool all = bufEnd >= readEnd || shortFile;
        if (all && scanned == bufEnd && (bufEnd == length || shortFile)) stream.close(onEnd);
        if (m_regex->unordered()) std::sort(pending.begin(), pending.end());
        std::size_t done = 0;
        int said = 1;
        for (; done < pending.size() && said > 0; ++done) {
            if (!all && pending[done] + longest + 1 > bufEnd) break;
            // Where nearly every byte ends a match the clock is looked at now and then.
            if ((++lane.looked & 4095) == 0 && Clock::now() >= deadline) return Ended::Deadline;
            said = confirm(pending[done]);
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(done));
        if (said < 0) return Ended::Found;
        if (said == 0 || all) break;
    }
    pos = std::max(pos, pieceEnd);
    return Ended::Piece;
}

RegexScan::Found RegexScan::partOf(const Found& found) {
    Found part;
    part.keep = found.keep - std::min(found.keep, found.listed.size());
    part.stop = found.stop;
    part.first = found.first;
    return part;
}

void RegexScan::addPart(Found& found, Found& part) {
    found.count += part.count;
    found.listed.insert(found.listed.end(), part.listed.begin(), part.listed.end());
    if (part.last) found.last = part.last;
}

bool RegexScan::scanTwo(std::int64_t length, Found& found, Clock::time_point deadline) {
    const auto size = static_cast<std::int64_t>(m_pieceSize);
    if (m_pos >= length) return true;
    std::int64_t firstEnd = std::min(length, m_pos + size);
    const std::int64_t secondEnd = std::min(length, firstEnd + size);
    // Zeros are scanned only a little way into a hole: skipZeros takes the rest of it from there.
    const FileHandles::Extent extent = m_files.dataExtent(m_no, m_pos);
    const std::int64_t holeFrom = extent.dataFrom > m_pos ? m_pos : extent.dataTo;
    const std::int64_t intoHole =
        holeFrom < secondEnd ? holeFrom + 8 * static_cast<std::int64_t>(m_regex->longest()) + 2 : secondEnd;
    const bool capped = intoHole < secondEnd;
    if (capped) firstEnd = std::min(firstEnd, intoHole);
    const bool two = m_worker && !capped && firstEnd < secondEnd &&
                     m_files.inMemory(m_no, m_pos, static_cast<std::size_t>(secondEnd - m_pos));
    Found first = partOf(found);
    if (!two) {
        const Ended ended = scanPiece(*m_lanes[0], m_pos, firstEnd, length, first, deadline);
        addPart(found, first);
        return ended != Ended::Found;
    }
    Found second = partOf(found);
    std::int64_t secondPos = firstEnd;
    Ended secondEnded = Ended::Piece;
    std::exception_ptr error;
    m_worker->start([&] {
        try {
            secondEnded = scanPiece(*m_lanes[1], secondPos, secondEnd, length, second, deadline);
        } catch (...) {
            error = std::current_exception();
        }
    });
    Ended ended = Ended::Piece;
    try {
        ended = scanPiece(*m_lanes[0], m_pos, firstEnd, length, first, deadline);
    } catch (...) {
        m_worker->wait();
        throw;
    }
    m_worker->wait();
    if (error) std::rethrow_exception(error);
    addPart(found, first);
    // Cut short or ended by found: the second piece is scanned again when the scan goes on.
    if (ended != Ended::Piece) return ended != Ended::Found;
    if (m_pos > firstEnd) {
        // A match ran into the second piece: its matches go from where that one ended.
        second = partOf(found);
        secondEnded = scanPiece(*m_lanes[0], m_pos, secondEnd, length, second, deadline);
    } else {
        second.keep = std::min(second.keep, found.keep - std::min(found.keep, found.listed.size()));
        second.listed.resize(std::min(second.listed.size(), second.keep));
        m_pos = secondPos;
    }
    addPart(found, second);
    return secondEnded != Ended::Found;
}

bool RegexScan::skipZeros(std::int64_t length, Found& found) {
    if (m_pos <= 0) return true;
    const auto longest = static_cast<std::int64_t>(m_regex->longest());
    const FileHandles::Extent extent = m_files.dataExtent(m_no, m_pos - 1);
    // Zeros from m_pos - 1 to zerosEnd, long enough for the matches there to repeat.
    const std::int64_t zerosEnd = std::min(extent.dataFrom, length);
    if (extent.dataFrom < m_pos || zerosEnd - m_pos < 8 * longest) return true;
    // How the matches go from a place amid zeros: the gap before the first and its length.
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(2 * longest + 2));
    const auto span = m_regex->firstMatch(zeros.data(), zeros.size(), 1, zeros.size() - 1);
    // The last place q from which the next match is worked out from zeros alone: q + 2 * longest + 1 <=
    // zerosEnd.
    const std::int64_t lastFrom = zerosEnd - 2 * longest - 1;
    if (!span || span->end == span->start) {
        m_pos = std::max(m_pos, lastFrom);
        return true;
    }
    const auto gap = static_cast<std::int64_t>(span->start) - 1;
    const auto matchLength = static_cast<std::int64_t>(span->end - span->start);
    const std::int64_t period = gap + matchLength;
    const std::int64_t first = m_pos + gap;
    std::int64_t repeats = (lastFrom - m_pos) / period + 1;
    if (found.stop != INT64_MAX)  // only those that start before it
        repeats = std::min(repeats, std::max<std::int64_t>(0, (found.stop - first + period - 1) / period));
    // Listed one by one while they are wanted so, then counted together.
    std::int64_t k = 0;
    for (; k < repeats && (found.first || found.listed.size() < found.keep); ++k)
        if (!add({first + k * period, matchLength}, found)) {
            m_pos = first + k * period + matchLength;
            return false;
        }
    if (k < repeats) {
        found.count += repeats - k;
        found.last = Match{first + (repeats - 1) * period, matchLength};
    }
    m_pos += repeats * period;
    return true;
}

std::optional<RegexScan::Match> RegexScan::lastBefore(std::shared_ptr<const RegexPattern> regex,
                                                      FileHandles& files, int no, std::int64_t before,
                                                      std::int64_t length, Clock::time_point deadline,
                                                      std::int64_t& reached, std::int64_t stretch) {
    reached = std::min(before, length);
    // Stretches further and further back, each scanned whole from its start; longer ones after empty
    // ones, so that a long hole or a long stretch without a match is passed quickly.
    for (stretch = std::max<std::int64_t>(1, stretch); reached > 0;
         stretch = std::max(stretch, std::min<std::int64_t>(stretch * 2, std::int64_t{64} << 20))) {
        const std::int64_t from = std::max<std::int64_t>(0, reached - stretch);
        RegexScan scan(regex, files, no, from);
        Found found;
        found.keep = 0;
        found.stop = reached;
        scan.run(length, Clock::time_point::max(), found);
        if (found.last) return found.last;
        reached = from;
        if (Clock::now() >= deadline) break;
    }
    return std::nullopt;
}

}  // namespace zpeek
