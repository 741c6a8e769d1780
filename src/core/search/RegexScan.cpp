#include "RegexScan.h"

#include <algorithm>

namespace zpeek {
namespace {

constexpr auto kLongest = static_cast<std::int64_t>(RegexPattern::kLongest);

}  // namespace

RegexScan::RegexScan(std::shared_ptr<const RegexPattern> regex, FileHandles& files, int no, std::int64_t from,
                     std::size_t pieceSize)
    : m_regex(std::move(regex)),
      m_scratch(*m_regex),
      m_files(files),
      m_no(no),
      m_pos(std::max<std::int64_t>(0, from)),
      m_pieceSize(std::max<std::size_t>(1, pieceSize)) {}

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
        if (!skipZeros(length, found) || !scanPiece(length, found)) m_over = true;
        if (Clock::now() >= deadline) break;
    }
    return m_over;
}

bool RegexScan::scanPiece(std::int64_t length, Found& found) {
    if (m_pos >= length) return true;
    const std::int64_t pieceEnd = std::min(length, m_pos + static_cast<std::int64_t>(m_pieceSize));
    // A byte before for context, then room for matches that start in the piece to end, and a byte after.
    const std::int64_t bufStart = std::max<std::int64_t>(0, m_pos - 1);
    const std::int64_t wanted = std::min(length, pieceEnd + 2 * kLongest + 1);
    m_buffer.resize(static_cast<std::size_t>(wanted - bufStart));
    const std::size_t got = m_files.read(m_no, bufStart, m_buffer.data(), m_buffer.size());
    m_buffer.resize(got);
    const std::int64_t bufEnd = bufStart + static_cast<std::int64_t>(got);
    if (bufEnd <= m_pos) {  // the file is shorter than it said
        m_pos = length;
        return true;
    }
    // '$' may match only at the end of the file: elsewhere the last byte read is context alone.
    const bool atEnd = bufEnd == length || bufEnd < wanted;
    const std::int64_t limit = atEnd ? bufEnd : bufEnd - 1;
    const std::int64_t scanEnd = std::min(bufEnd, pieceEnd + kLongest + 1);
    bool more = true;
    m_regex->candidateEnds(
        m_buffer.data(), static_cast<std::size_t>(scanEnd - bufStart), m_scratch, [&](std::size_t at) {
            const std::int64_t end = bufStart + static_cast<std::int64_t>(at);
            if (end <= m_pos) return true;
            // Matches that start before end - kLongest have ended before end, and were found then.
            const std::int64_t from = std::max(m_pos, end - kLongest);
            const std::int64_t to = std::min(limit, from + 2 * kLongest);
            const auto span =
                m_regex->firstMatch(m_buffer.data(), got, static_cast<std::size_t>(from - bufStart),
                                    static_cast<std::size_t>(to - bufStart));
            if (!span) {
                m_pos = to == bufEnd ? bufEnd : std::max(m_pos, to - kLongest + 1);
                return true;
            }
            const std::int64_t start = bufStart + static_cast<std::int64_t>(span->start);
            if (start >= pieceEnd) return false;  // the next piece's
            const auto matchLength = static_cast<std::int64_t>(span->end - span->start);
            m_pos = start + std::max<std::int64_t>(1, matchLength);
            // A match of no bytes is passed over.
            if (matchLength > 0 && !add({start, matchLength}, found)) more = false;
            return more;
        });
    if (more) m_pos = std::max(m_pos, pieceEnd);
    return more;
}

bool RegexScan::skipZeros(std::int64_t length, Found& found) {
    if (m_pos <= 0) return true;
    const FileHandles::Extent extent = m_files.dataExtent(m_no, m_pos - 1);
    // Zeros from m_pos - 1 to zerosEnd, long enough for the matches there to repeat.
    const std::int64_t zerosEnd = std::min(extent.dataFrom, length);
    if (extent.dataFrom < m_pos || zerosEnd - m_pos < 8 * kLongest) return true;
    // How the matches go from a place amid zeros: the gap before the first and its length.
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(2 * kLongest + 2));
    const auto span = m_regex->firstMatch(zeros.data(), zeros.size(), 1, zeros.size() - 1);
    // The last place q from which the next match is worked out from zeros alone: q + 2 * kLongest + 1 <=
    // zerosEnd.
    const std::int64_t lastFrom = zerosEnd - 2 * kLongest - 1;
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
