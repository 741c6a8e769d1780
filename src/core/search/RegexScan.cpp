#include "RegexScan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>

namespace zpeek {
namespace {

// RE2's work between looks at the clock, where few ends cost much each.
constexpr std::int64_t kWorkBetweenClocks = 4 << 20;
// Bytes a followed match steps through between looks at the clock.
constexpr std::int64_t kFollowBetweenClocks = 1 << 20;

// The first place from from on, before to, that marks has marked (bit k of marks[w] is place 64w + k); to
// where there is none.
std::int64_t nextMarked(const std::uint64_t* marks, std::int64_t from, std::int64_t to) {
    for (std::int64_t p = from; p < to; p = (p / 64 + 1) * 64)
        if (const std::uint64_t bits = marks[p / 64] >> (p % 64))
            return std::min(to, p + std::countr_zero(bits));
    return to;
}

// The same for a place not marked.
std::int64_t nextUnmarked(const std::uint64_t* marks, std::int64_t from, std::int64_t to) {
    for (std::int64_t p = from; p < to; p = (p / 64 + 1) * 64)
        if (const std::uint64_t bits = ~marks[p / 64] >> (p % 64))
            return std::min(to, p + std::countr_zero(bits));
    return to;
}

// Of the runs of marked places from from to to (bit k of marks[w] is place 64w + k), one beginning at from
// where it is marked: how many begin before the last one, and where that one begins (-1: none begins).
struct RunStarts {
    std::int64_t before = 0, last = -1;
};
RunStarts runStarts(const std::uint64_t* marks, std::int64_t from, std::int64_t to) {
    RunStarts r;
    for (std::int64_t at = from & ~std::int64_t{63}; at < to; at += 64) {
        const std::size_t w = static_cast<std::size_t>(at / 64);
        const std::uint64_t before = at > from ? marks[w - 1] >> 63 : 0;
        std::uint64_t starts = marks[w] & ~(marks[w] << 1 | before);
        if (at < from) {
            starts &= ~std::uint64_t{0} << (from - at);
            starts |= marks[w] & std::uint64_t{1} << (from - at);
        }
        if (to - at < 64) starts &= (std::uint64_t{1} << (to - at)) - 1;
        if (!starts) continue;
        if (r.last >= 0) ++r.before;
        r.before += std::popcount(starts) - 1;
        r.last = at + 63 - std::countl_zero(starts);
    }
    return r;
}

}  // namespace

RegexScan::Lane::Lane(const RegexPattern& regex) : scratch(regex) {}
RegexScan::Lane::~Lane() = default;

RegexScan::RegexScan(std::shared_ptr<const RegexPattern> regex, FileHandles& files, int no, std::int64_t from,
                     std::size_t pieceSize, unsigned threads)
    : m_regex(std::move(regex)),
      m_files(files),
      m_no(no),
      m_pos(std::max<std::int64_t>(0, from)),
      m_floor(m_pos),
      m_pieceSize(std::max<std::size_t>(1, pieceSize)) {
    m_lanes[0] = std::make_unique<Lane>(*m_regex);
    if (threads > 1) {
        m_lanes[1] = std::make_unique<Lane>(*m_regex);
        m_worker = std::make_unique<ScanWorker>();
    }
    m_second = std::make_unique<SecondPiece>();
}

RegexScan::~RegexScan() = default;

std::int64_t RegexScan::lookedAt() const {
    std::int64_t n = 0;
    for (const auto& lane : m_lanes)
        if (lane) n += lane->lookedAt;
    return n;
}

bool RegexScan::add(const Match& m, Found& found) {
    if (m.offset >= found.stop) return false;
    ++found.count;
    if (found.head.size() < Found::kHead) found.head.push_back(m);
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
        // A second piece still going on holds the bytes from where the first is: no zeros are skipped.
        if (!(m_second->active || skipZeros(length, found)) || !scanTwo(length, found, deadline))
            m_over = true;
        if (Clock::now() >= deadline) break;
    }
    return m_over;
}

RegexScan::Ended RegexScan::scanPiece(Lane& lane, std::int64_t& pos, std::int64_t& floor,
                                      std::int64_t pieceEnd, std::int64_t length, Found& found,
                                      Clock::time_point deadline) const {
    if (pos >= pieceEnd) return Ended::Piece;
    const std::int64_t firstFloor = floor;
    lane.neededFloor = false;
    if (const ByteClass* bytes = m_regex->byteClass())
        return scanClass(lane, *bytes, pos, floor, pieceEnd, length, found, deadline);
    if (const RegexPattern::Sequence* sequence = m_regex->sequence())
        return scanSequence(lane, *sequence, pos, floor, pieceEnd, length, found, deadline);
    if (const RegexPattern::Run* run = m_regex->run())
        return scanRun(lane, *run, pos, floor, pieceEnd, length, found, deadline);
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

    // The machines step through these bytes before they read any.
    lane.held = nullptr;
    const auto hold = [&] {
        lane.held = buffer.data();
        lane.heldFrom = bufStart;
        lane.heldTo = bufEnd;
    };
    // What the match where end may be says: 1 go on, 0 the piece is done, -1 found wants no more.
    const auto fixed = m_regex->fixedLength();
    const auto confirm = [&](std::int64_t end) {
        if (end <= pos) return 1;
        if (fixed) {
            // The quick scan's end is a match's: no second engine is asked. One that overlaps the last
            // match found is not one.
            const std::int64_t start = end - static_cast<std::int64_t>(*fixed);
            if (start < pos) return 1;
            if (start >= pieceEnd) return 0;  // the next piece's
            pos = floor = end;
            return add({start, end - start}, found) ? 1 : -1;
        }
        const bool textEnd = shortFile || bufEnd == length;
        // Matches that start before end - longest have ended before end, and were found then; '$' may
        // match only at the end of the file, so elsewhere the last byte read is context alone.
        const std::int64_t from = std::max(pos, end - longest);
        // Where matches may be longer than the window, the machine follows each to its end, so RE2 needs
        // only enough beyond to find where it starts: it looks ahead the whole window while the budget for
        // looking ahead lasts (x.*y|x looks to the window's end from every x), then a byte.
        const std::int64_t reach =
            m_regex->program() ? std::clamp<std::int64_t>(lane.budget, 2, longest) : longest;
        const std::int64_t cap = textEnd ? bufEnd : bufEnd - 1;
        std::int64_t to = std::min(cap, end + reach);
        const auto match = [&] {
            return m_regex->firstMatch(buffer.data(), static_cast<std::size_t>(bufEnd - bufStart),
                                       static_cast<std::size_t>(from - bufStart),
                                       static_cast<std::size_t>(to - bufStart), &lane.scratch);
        };
        auto span = match();
        // A match that starts after the end reported may run past the window, which would cut it short:
        // it is looked for again with the whole of its longest in view.
        if (span && !m_regex->program() && bufStart + static_cast<std::int64_t>(span->start) + longest > to &&
            to < cap) {
            to = std::min(cap, bufStart + static_cast<std::int64_t>(span->start) + longest);
            span = match();
        }
        // What RE2 looked at: up to the match it found, or the whole window; past a match that is followed,
        // as far as the machine finds a thread of it alive (told once it has been followed).
        const std::int64_t looked = span ? bufStart + static_cast<std::int64_t>(span->end) - from : to - from;
        lane.work += looked;
        lane.lookedAt += looked;
        const bool followed = m_regex->program() != nullptr;
        if (!span && !followed) {
            pos = textEnd && to == bufEnd ? bufEnd : std::max(pos, to - longest + 1);
            return 1;
        }
        std::int64_t start = span ? bufStart + static_cast<std::int64_t>(span->start) : end;
        std::int64_t matchEnd = span ? bufStart + static_cast<std::int64_t>(span->end) : end;
        // Where matches may be longer than the window, one that ends here may begin before the window (RE2
        // sees none in it, or one at its very start), back to the last match's end: the next match from
        // there is found by the expression's program, its end going on and its start back from that.
        if (followed && (!span || (start == from && from > floor))) {
            if (floor == firstFloor) lane.neededFloor = true;
            const auto next = nextEnd(lane, floor, length, deadline);
            if (!next) return -2;
            if (*next < 0) {
                pos = std::max(pos, length);  // none is left in the file
                return 0;
            }
            const auto begun = findStart(lane, *next, floor, length, deadline);
            if (!begun) return -2;
            start = std::max(floor, *begun);
            matchEnd = *next;
        } else if (followed) {
            // Where RE2 stopped at the window's end, a thread ranked above the match it took may still
            // have been going: the match is followed from its start until no such thread is left, for the
            // end the whole file gives it (for most expressions just past the end RE2 found).
            if (start >= pieceEnd) return 0;
            const auto last = followMatch(lane, start, length, deadline);
            if (!last) return -2;
            if (*last > start) matchEnd = *last;
            // RE2 looked past the match only while a thread of it lived, as the machine did: what it
            // looked at in vain ends where the machine stopped.
            const std::int64_t seen = std::min(to, lane.followedTo);
            lane.budget -= std::max<std::int64_t>(0, seen - matchEnd);
            const std::int64_t past =
                std::max<std::int64_t>(0, seen - (bufStart + static_cast<std::int64_t>(span->end)));
            lane.work += past;
            lane.lookedAt += past;
        }
        if (start >= pieceEnd) return 0;  // the next piece's
        const auto matchLength = matchEnd - start;
        pos = std::max(pos, start + std::max<std::int64_t>(1, matchLength));
        if (matchLength <= 0) {
            // A match of no bytes is passed over, and the next begins after it, as finditer has it.
            floor = pos;
            return 1;
        }
        // The machine may look ahead a few times the bytes the scan passes.
        lane.budget += 8 * (pos - floor);
        floor = pos;
        return add({start, matchLength}, found) ? 1 : -1;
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
            // Where nearly every byte ends a match, or a few ends cost RE2 much, the clock is looked at
            // now and then.
            if ((++lane.looked & 4095) == 0 || lane.work >= kWorkBetweenClocks) {
                lane.work = 0;
                if (Clock::now() >= deadline) return Ended::Deadline;
            }
            hold();
            // A match found that ends before this end (one after a match of no bytes, say) may leave
            // another that ends here, whose end was heard already.
            for (std::int64_t before = -1; said == 1 && pos < pending[done] && pos != before;) {
                before = pos;
                said = confirm(pending[done]);
            }
        }
        if (said == -2) return Ended::Deadline;
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(done));
        if (said < 0) return Ended::Found;
        if (pos >= pieceEnd) break;  // a match followed past the piece
        if (said == 0 || all) break;
    }
    pos = std::max(pos, pieceEnd);
    return Ended::Piece;
}

RegexScan::Ended RegexScan::scanClass(Lane& lane, const ByteClass& bytes, std::int64_t& pos,
                                      std::int64_t& floor, std::int64_t pieceEnd, std::int64_t length,
                                      Found& found, Clock::time_point deadline) const {
    const std::int64_t end = std::min({pieceEnd, length, found.stop});
    std::vector<std::uint8_t>& buffer = lane.buffer;
    buffer.resize(kChunk);
    while (pos < end) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(kChunk, end - pos));
        const std::size_t got = m_files.read(m_no, pos, buffer.data(), n);
        std::size_t i = 0;
        // One by one while found lists them, or wants the first alone; then many at a time.
        for (; i < got && (found.first || found.listed.size() < found.keep); ++i) {
            if (!bytes.has(buffer[i])) continue;
            floor = pos + static_cast<std::int64_t>(i) + 1;
            if (!add({floor - 1, 1}, found)) {
                pos = floor;
                return Ended::Found;
            }
        }
        if (i < got) {
            found.count += bytes.count(buffer.data() + i, got - i);
            for (std::size_t k = got; k > i; --k) {
                if (!bytes.has(buffer[k - 1])) continue;
                floor = pos + static_cast<std::int64_t>(k);
                found.last = Match{floor - 1, 1};
                break;
            }
        }
        pos += static_cast<std::int64_t>(got);
        if (got < n) break;  // the file ended before its length said
        if (pos < end && Clock::now() >= deadline) return Ended::Deadline;
    }
    pos = std::max(pos, pieceEnd);
    return Ended::Piece;
}

RegexScan::Ended RegexScan::scanSequence(Lane& lane, const RegexPattern::Sequence& sequence,
                                         std::int64_t& pos, std::int64_t& floor, std::int64_t pieceEnd,
                                         std::int64_t length, Found& found,
                                         Clock::time_point deadline) const {
    const auto n = static_cast<std::int64_t>(sequence.of.size());
    const std::int64_t startEnd = std::min({pieceEnd, length, found.stop});  // matches start before it
    const std::int64_t readEnd = std::min(length, startEnd + n - 1);
    constexpr std::size_t kWords = kChunk / 64 + 1;
    lane.buffer.resize(kChunk);
    lane.marks.resize(sequence.classes.size() * kWords);
    lane.starts.resize(kWords);
    while (pos < startEnd) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kChunk, readEnd - pos));
        const std::size_t got = m_files.read(m_no, pos, lane.buffer.data(), want);
        const std::size_t words = (got + 63) / 64;
        for (std::size_t c = 0; c < sequence.classes.size(); ++c) {
            if (sequence.classes[c].all()) continue;  // every byte: nothing to mark or test
            std::uint64_t* m = lane.marks.data() + c * kWords;
            sequence.classes[c].mark(lane.buffer.data(), got, m);
            m[words] = 0;
        }
        // Bit k of word w: the n bytes from 64w + k on are of the sequence's classes in turn (those past
        // what was read are judged with the next read).
        for (std::size_t w = 0; w < words; ++w) {
            std::uint64_t all = ~std::uint64_t{0};
            for (std::size_t k = 0; k < sequence.tested.size(); ++k) {  // no branch on the bits
                const std::size_t j = sequence.tested[k];
                const std::uint64_t* m = lane.marks.data() + sequence.of[j] * kWords + w;
                all &= j ? (m[0] >> j) | (m[1] << (64 - j)) : m[0];
            }
            lane.starts[w] = all;
        }
        // Starts whose bytes were all read; later ones are judged with the next read.
        const std::int64_t base = pos,
                           limit = std::min(startEnd, base + static_cast<std::int64_t>(got) - n + 1);
        std::int64_t p = base, lastEnd = base;
        while ((p = base + nextMarked(lane.starts.data(), p - base, limit - base)) < limit) {
            if (found.first || found.listed.size() < found.keep) {
                lastEnd = floor = p + n;
                if (!add({p, n}, found)) {
                    pos = floor;
                    return Ended::Found;
                }
                p = lastEnd;
                continue;
            }
            // No more listed: the rest of what was read is counted at once.
            const GreedyStarts::Taken taken =
                sequence.matches.take(lane.starts.data(), p - base, limit - base);
            found.count += taken.count;
            found.last = Match{base + taken.last, n};
            lastEnd = floor = base + taken.last + n;
            break;
        }
        pos = std::max(lastEnd, limit);
        if (got < want || base + static_cast<std::int64_t>(got) >= readEnd) break;
        if (pos < startEnd && Clock::now() >= deadline) return Ended::Deadline;
    }
    pos = std::max(pos, pieceEnd);
    return Ended::Piece;
}

RegexScan::Ended RegexScan::scanRun(Lane& lane, const RegexPattern::Run& run, std::int64_t& pos,
                                    std::int64_t& floor, std::int64_t pieceEnd, std::int64_t length,
                                    Found& found, Clock::time_point deadline) const {
    const std::int64_t startEnd = std::min({pieceEnd, length, found.stop});  // matches start before it
    lane.buffer.resize(kChunk);
    lane.marks.resize(kChunk / 64 + 1);
    // The matches of the run [i, j), after: the byte after it (-1: none); false when found wants no more.
    // next: where the next match may start.
    const auto matchesOf = [&](std::int64_t i, std::int64_t j, int after, std::int64_t& next) {
        next = j;
        const std::int64_t r = j - i;
        if (r < run.min) return true;
        if (run.then) {  // the whole run and the byte after it, where that byte is of the class
            if (after < 0 || !run.then->has(static_cast<std::uint8_t>(after))) return true;
            floor = next = j + 1;
            return add({i, r + 1}, found);
        }
        if (run.max < 0) {
            floor = next;
            return add({i, r}, found);
        }
        const std::int64_t most = run.max, whole = r / most, rest = r % most;
        // Those that start before startEnd; the rest are the next piece's.
        const std::int64_t ours = std::min(whole, (startEnd - i + most - 1) / most);
        std::int64_t k = 0;
        for (; k < ours && (found.first || found.listed.size() < found.keep); ++k) {
            floor = next = i + (k + 1) * most;
            if (!add({i + k * most, most}, found)) return false;
        }
        if (k < ours) {
            found.count += ours - k;
            found.last = Match{i + (ours - 1) * most, most};
        }
        next = i + ours * most;
        if (ours > 0) floor = next;
        if (ours < whole || (rest >= run.min && next >= startEnd)) return true;  // the rest: the next piece's
        if (rest >= run.min) {
            floor = next = j;
            return add({j - rest, rest}, found);
        }
        next = j;
        return true;
    };
    while (pos < startEnd) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kChunk, length - pos));
        const std::size_t got = m_files.read(m_no, pos, lane.buffer.data(), want);
        run.bytes.mark(lane.buffer.data(), got, lane.marks.data());
        lane.marks[(got + 63) / 64] = 0;
        const std::int64_t base = pos, chunkEnd = base + static_cast<std::int64_t>(got);
        const std::int64_t searchTo = std::min(startEnd, chunkEnd);
        std::int64_t p = base, decided = searchTo;
        if (run.max < 0 && run.min == 1 && !run.then && !found.first && found.listed.size() >= found.keep) {
            // No more listed: every run that begins here is a match, counted by its first byte, but the
            // last, which is followed to its end below.
            const RunStarts starts = runStarts(lane.marks.data(), 0, searchTo - base);
            found.count += starts.before;
            p = starts.last < 0 ? searchTo : base + starts.last;
        }
        while (p < searchTo) {
            const std::int64_t i = base + nextMarked(lane.marks.data(), p - base, searchTo - base);
            if (i >= searchTo) break;
            std::int64_t j = base + nextUnmarked(lane.marks.data(), i - base, chunkEnd - base);
            if (j == chunkEnd && got == want && chunkEnd < length) {
                // The run goes on past what was read.
                if (lane.runStart != i) {
                    lane.runStart = i;
                    lane.runReached = j;
                }
                // A run of bounded matches is followed only as far as the last match that starts
                // before startEnd may reach: from there on the matches are the next piece's.
                const std::int64_t until =
                    run.max < 0 ? length
                                : std::min(length, i + (startEnd - i + run.max - 1) / run.max * run.max);
                const auto end = runEnd(lane, run.bytes, until, deadline);
                if (!end) {
                    pos = p;  // the next call finds the same run, and goes on where this one got to
                    return Ended::Deadline;
                }
                j = *end;
            }
            lane.runStart = -1;
            int after = -1;
            if (run.then && j < chunkEnd) {
                after = lane.buffer[static_cast<std::size_t>(j - base)];
            } else if (run.then && j < length) {
                std::uint8_t b = 0;
                if (m_files.read(m_no, j, &b, 1) == 1) after = b;
            }
            std::int64_t next = j;
            if (!matchesOf(i, j, after, next)) {
                pos = floor;
                return Ended::Found;
            }
            p = next;
            decided = std::max(decided, next);
        }
        pos = decided;
        if (got < want || chunkEnd >= length) break;
        if (pos < startEnd && Clock::now() >= deadline) return Ended::Deadline;
    }
    pos = std::max(pos, pieceEnd);
    return Ended::Piece;
}

std::optional<std::int64_t> RegexScan::runEnd(Lane& lane, const ByteClass& bytes, std::int64_t until,
                                              Clock::time_point deadline) const {
    const bool zeros = bytes.has(0);
    std::int64_t& j = lane.runReached;
    while (j < until) {
        if (zeros) {
            const FileHandles::Extent extent = m_files.dataExtent(m_no, j);
            if (extent.dataFrom > j) {  // a hole: zeros all the way
                j = std::min(extent.dataFrom, until);
                continue;
            }
        }
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kChunk, until - j));
        const std::size_t got = m_files.read(m_no, j, lane.buffer.data(), want);
        bytes.mark(lane.buffer.data(), got, lane.marks.data());
        const auto n = static_cast<std::int64_t>(got);
        if (const std::int64_t k = nextUnmarked(lane.marks.data(), 0, n); k < n) return j + k;
        j += n;
        if (got < want) return j;  // the file ended before its length said
        if (j < until && Clock::now() >= deadline) return std::nullopt;
    }
    return j;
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

std::optional<bool> RegexScan::scanOneOrBegin(std::int64_t length, Found& found, Clock::time_point deadline) {
    const auto size = static_cast<std::int64_t>(m_pieceSize);
    if (m_pos >= length) return true;
    const std::int64_t firstEnd = std::min(length, m_pos + size);
    const std::int64_t secondEnd = std::min(length, firstEnd + size);
    // Zeros are scanned only a little way into a hole: skipZeros takes the rest of it from there.
    const FileHandles::Extent extent = m_files.dataExtent(m_no, m_pos);
    const std::int64_t holeFrom = extent.dataFrom > m_pos ? m_pos : extent.dataTo;
    const std::int64_t intoHole =
        holeFrom < secondEnd ? holeFrom + 8 * static_cast<std::int64_t>(m_regex->longest()) + 2 : secondEnd;
    const bool capped = intoHole < secondEnd;
    const bool two = m_worker && !capped && firstEnd < secondEnd &&
                     m_files.inMemory(m_no, m_pos, static_cast<std::size_t>(secondEnd - m_pos));
    if (!two) {
        Found first = partOf(found);
        const Ended ended =
            scanPiece(*m_lanes[0], m_pos, m_floor, capped ? std::min(firstEnd, intoHole) : firstEnd, length,
                      first, deadline);
        addPart(found, first);
        return ended != Ended::Found;
    }
    SecondPiece& piece = *m_second;
    piece.active = true;
    piece.start = piece.pos = piece.floor = firstEnd;
    piece.end = secondEnd;
    piece.neededFloor = false;
    piece.ended = Ended::Deadline;  // as one cut short: it has yet to run
    piece.found = partOf(found);
    return std::nullopt;
}

bool RegexScan::scanTwo(std::int64_t length, Found& found, Clock::time_point deadline) {
    SecondPiece& piece = *m_second;
    if (!piece.active)
        if (const auto one = scanOneOrBegin(length, found, deadline)) return *one;
    const std::int64_t firstEnd = piece.start, secondEnd = piece.end;
    std::exception_ptr error;
    // A second piece that ended (its end reached, or found wanting no more) waits for the first.
    const bool goesOn = piece.ended == Ended::Deadline;
    if (goesOn)
        m_worker->start([&] {
            try {
                piece.ended =
                    scanPiece(*m_lanes[1], piece.pos, piece.floor, secondEnd, length, piece.found, deadline);
                piece.neededFloor = piece.neededFloor || m_lanes[1]->neededFloor;
            } catch (...) {
                error = std::current_exception();
            }
        });
    Found first = partOf(found);
    Ended ended = Ended::Piece;
    try {
        ended = scanPiece(*m_lanes[0], m_pos, m_floor, firstEnd, length, first, deadline);
    } catch (...) {
        if (goesOn) m_worker->wait();
        piece.active = false;
        throw;
    }
    if (goesOn) m_worker->wait();
    addPart(found, first);
    if (error) {
        piece.active = false;
        std::rethrow_exception(error);
    }
    // Cut short: both pieces go on from where they got to when the scan goes on.
    if (ended == Ended::Deadline) return true;
    piece.active = false;
    if (ended == Ended::Found) return false;
    Found& second = piece.found;
    // A match that ran into the second piece, or one that the second piece's scan looked for back to
    // its own start (a long match, which may have begun in the first piece): the second piece's matches
    // go from where the first piece's last one ended.
    if (m_pos > firstEnd && piece.ended == Ended::Piece && !piece.neededFloor &&
        takeFromSync(found, second, firstEnd)) {
        // The first piece's last match may run past the whole second piece, whose matches are then none.
        m_pos = std::max(m_pos, piece.pos);
        if (second.count > 0) m_floor = piece.floor;
    } else if (m_pos > firstEnd || piece.neededFloor) {
        // A match ran into the second piece: its matches go from where that one ended.
        second = partOf(found);
        piece.ended = scanPiece(*m_lanes[0], m_pos, m_floor, secondEnd, length, second, deadline);
    } else {
        second.keep = std::min(second.keep, found.keep - std::min(found.keep, found.listed.size()));
        second.listed.resize(std::min(second.listed.size(), second.keep));
        m_pos = piece.pos;
        if (piece.floor != firstEnd) m_floor = piece.floor;  // the second piece's last match ended there
    }
    addPart(found, second);
    return piece.ended != Ended::Found;
}

bool RegexScan::takeFromSync(const Found& found, Found& second, std::int64_t secondStart) const {
    // The next match from any place is the leftmost that starts there or later, whatever came before: so
    // where the second piece's scan passed the first piece's end (the end of one of its matches, or its
    // start) and went on to a match that starts there or later, that match is the one the scan from the
    // first piece's end finds, and the rest follow alike.
    if (second.head.size() != std::min<std::size_t>(Found::kHead, static_cast<std::size_t>(second.count)))
        return false;  // some were counted without being kept
    std::int64_t passed = secondStart;
    std::size_t k = 0;
    for (; k < second.head.size() && second.head[k].offset < m_pos; ++k)
        passed = second.head[k].offset + second.head[k].length;
    if (passed > m_pos || (k == second.head.size() && static_cast<std::int64_t>(k) < second.count))
        return false;
    // Of the second piece's listed matches those before the place are not matches; where it listed as many
    // as it could, the ones after them that it only counted would be missed from the list.
    const std::size_t room = found.keep - std::min(found.keep, found.listed.size());
    const std::size_t left = second.listed.size() - std::min(k, second.listed.size());
    if (static_cast<std::int64_t>(left) < second.count - static_cast<std::int64_t>(k) && room > left)
        return false;
    second.count -= static_cast<std::int64_t>(k);
    second.listed.erase(second.listed.begin(), second.listed.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                           k, second.listed.size())));
    second.listed.resize(std::min(second.listed.size(), room));
    if (second.count == 0) second.last.reset();
    return true;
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
    // A match that fills the zeros looked at runs on past them: the scan follows it through them.
    if (m_regex->program() && span->end + 1 >= zeros.size()) return true;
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
            m_floor = m_pos = first + k * period + matchLength;
            return false;
        }
    if (k < repeats) {
        found.count += repeats - k;
        found.last = Match{first + (repeats - 1) * period, matchLength};
    }
    if (repeats > 0) m_floor = first + (repeats - 1) * period + matchLength;
    m_pos += repeats * period;
    return true;
}

bool RegexScan::followZeros(RegexMachine& machine, Following& f, std::int64_t n, int step) {
    while (n > 0) {
        const std::uint64_t generation = machine.generation();
        const RegexMachine::Step s = machine.step(f.state, 0);
        if (s.matched) f.end = f.at;
        if (machine.dead(s.state)) {
            f.state = s.state;
            return false;
        }
        if (s.state == f.state && machine.generation() == generation) {
            // Each further zero does the same: all of them at once.
            if (s.matched) f.end = f.at + step * (n - 1);
            f.at += step * n;
            return true;
        }
        f.state = s.state;
        f.at += step;
        --n;
    }
    return true;
}

__attribute__((always_inline)) inline std::size_t RegexScan::passBytes(RegexMachine& machine, Following& f,
                                                                       const std::uint8_t* run,
                                                                       std::size_t most, int step,
                                                                       bool& live) {
    const std::uint64_t generation = machine.generation();
    const RegexMachine::Step s = machine.step(f.state, run[0]);
    std::size_t n = 1;
    // Only a run the state stays the same over is counted, so that a machine that stops on its first
    // zero does not pay for the rest; a page's worth at a time.
    if (run[0] == 0 && s.state == f.state && machine.generation() == generation) {
        most = std::min<std::size_t>(most, 4096);
        while (n < most && run[step * static_cast<std::ptrdiff_t>(n)] == 0) ++n;
    }
    if (s.matched) f.end = f.at + step * static_cast<std::int64_t>(n - 1);
    f.state = s.state;
    f.at += step * static_cast<std::int64_t>(n);
    live = !machine.dead(s.state);
    return n;
}

namespace {

// Where the hole that ends at at begins (not before floor); at where a byte of data is just before it.
std::int64_t holeStartBefore(FileHandles& files, int no, std::int64_t at, std::int64_t floor) {
    return holesStartBefore(floor, at,
                            [&](std::int64_t from) { return files.dataExtent(no, from).dataFrom >= at; });
}

}  // namespace

std::optional<std::int64_t> RegexScan::findStart(Lane& lane, std::int64_t end, std::int64_t floor,
                                                 std::int64_t length, Clock::time_point deadline) const {
    if (!lane.back)
        lane.back = std::make_unique<RegexMachine>(m_regex->backwards(), RegexMachine::Mode::Longest);
    RegexMachine& machine = *lane.back;
    Following& f = lane.backwards;
    if (f.start != end || f.generation != machine.generation()) {
        // Read backwards, the byte after the match is the one "before" it, and the file's end its start.
        std::uint8_t after = 0;
        const bool last = end >= length || readOrSay(m_files, m_no, end, &after, 1) == 0;
        f = {end, end, -1, machine.start(last ? -1 : after), machine.generation()};
    }
    lane.ahead.resize(kChunk);
    std::int64_t since = 0;
    bool live = !machine.dead(f.state);
    std::int64_t read = 4096;
    while (live && f.at > floor) {
        const std::int64_t from = f.at;
        const bool held = lane.held && f.at > lane.heldFrom && f.at <= lane.heldTo;
        if (const std::int64_t hole = held ? f.at : holeStartBefore(m_files, m_no, f.at, floor);
            hole < f.at) {
            live = followZeros(machine, f, f.at - hole, -1);
        } else {
            // The bytes the scan holds, else reads that grow from a page.
            const std::int64_t lo = std::max(floor, held ? lane.heldFrom : f.at - read);
            read = std::min<std::int64_t>(static_cast<std::int64_t>(kChunk), 2 * read);
            const auto want = static_cast<std::size_t>(f.at - lo);
            const std::uint8_t* bytes = held ? lane.held + (lo - lane.heldFrom) : lane.ahead.data();
            if (!held && readOrSay(m_files, m_no, lo, lane.ahead.data(), want) < want)
                throw ReadError("the file ends before the range does", lo);
            for (std::size_t i = want; live && i > 0;) {
                ++lane.lookedAt;
                i -= passBytes(machine, f, bytes + i - 1, i, -1, live);
            }
        }
        f.generation = machine.generation();
        if ((since += from - f.at) >= kFollowBetweenClocks) {
            since = 0;
            if (live && f.at > floor && Clock::now() >= deadline) return std::nullopt;
        }
    }
    if (live && f.at == floor) {
        // Whether a match begins at floor itself: the byte before it (none at the file's start) decides.
        std::uint8_t before = 0;
        if (floor == 0 || readOrSay(m_files, m_no, floor - 1, &before, 1) == 0) {
            if (machine.matchesAtEnd(f.state)) f.end = floor;
        } else if (machine.step(f.state, before).matched) {
            f.end = floor;
        }
    }
    f.start = -1;
    return f.end;
}

bool RegexScan::stepThrough(Lane& lane, RegexMachine& machine, Following& f, const std::uint8_t* bytes,
                            std::size_t n, std::int64_t ahead) {
    bool live = !machine.dead(f.state);
    for (std::size_t i = 0; live && i < n && f.at - std::max(f.start, f.end) <= ahead;) {
        ++lane.lookedAt;
        i += passBytes(machine, f, bytes + i, n - i, 1, live);
    }
    return live;
}

std::optional<std::int64_t> RegexScan::runOn(Lane& lane, RegexMachine& machine, Following& f,
                                             std::int64_t start, std::int64_t length,
                                             Clock::time_point deadline, std::int64_t ahead) const {
    if (f.start != start || f.generation != machine.generation()) {
        std::uint8_t before = 0;
        const bool held = lane.held && start > lane.heldFrom && start <= lane.heldTo;
        if (held) before = lane.held[start - 1 - lane.heldFrom];
        const bool first = start == 0 || (!held && readOrSay(m_files, m_no, start - 1, &before, 1) == 0);
        f = {start, start, -1, machine.start(first ? -1 : before), machine.generation()};
    }
    lane.ahead.resize(kChunk);
    std::int64_t since = 0;
    // Most matches end within the bytes the scan holds; past them, reads that grow from a page.
    std::size_t read = 4096;
    bool live = !machine.dead(f.state);
    while (live && f.at < length) {
        const std::int64_t from = f.at;
        if (lane.held && f.at >= lane.heldFrom && f.at < std::min(lane.heldTo, length)) {
            live = stepThrough(lane, machine, f, lane.held + (f.at - lane.heldFrom),
                               static_cast<std::size_t>(std::min(lane.heldTo, length) - f.at), ahead);
        } else if (const FileHandles::Extent x = m_files.dataExtent(m_no, f.at); x.dataFrom > f.at) {
            ++lane.lookedAt;
            live = followZeros(machine, f, std::min(x.dataFrom, length) - f.at);
        } else {
            const auto want = static_cast<std::size_t>(
                std::min({static_cast<std::int64_t>(read), x.dataTo - f.at, length - f.at}));
            read = std::min(kChunk, 2 * read);
            const std::size_t got = readOrSay(m_files, m_no, f.at, lane.ahead.data(), want);
            if (got == 0) break;  // the file ends here now
            live = stepThrough(lane, machine, f, lane.ahead.data(), got, ahead);
            if (got < want && live) break;
        }
        // The table may have started afresh on the way: the state in hand is of the new one.
        f.generation = machine.generation();
        if (live && f.at - std::max(f.start, f.end) > ahead) {
            // Looked ahead as far as allowed: the best match met so far stands.
            lane.reachedAt = f.at;
            lane.lastEnd = f.end;
            f.start = -1;
            return f.end;
        }
        if ((since += f.at - from) >= kFollowBetweenClocks) {
            since = 0;
            if (live && f.at < length && Clock::now() >= deadline) return std::nullopt;
        }
    }
    if (live && machine.matchesAtEnd(f.state)) f.end = f.at;
    lane.reachedAt = f.at;
    lane.lastEnd = f.end;
    f.start = -1;
    return f.end;
}

std::optional<std::int64_t> RegexScan::followMatch(Lane& lane, std::int64_t start, std::int64_t length,
                                                   Clock::time_point deadline) const {
    if (!lane.machine) lane.machine = std::make_unique<RegexMachine>(m_regex->program());
    // Past the last match end met, the machine only looks ahead for a better one, which an expression
    // such as x.*y|x does to the file's end from every x: that looking is bounded by what the scan has
    // passed, so the scan stays linear; where it runs out, RE2's match in its window stands.
    const std::int64_t before = lane.following.start == start ? lane.following.at : start;
    // However spent the budget, a match whose ends come a few bytes apart is followed to its last.
    constexpr std::int64_t kLeast = 64;
    const auto end =
        runOn(lane, *lane.machine, lane.following, start, length, deadline, std::max(kLeast, lane.budget));
    const std::int64_t reached = lane.following.start == start ? lane.following.at : lane.reachedAt;
    lane.followedTo = reached;
    lane.budget -= std::max<std::int64_t>(0, reached - std::max(before, lane.lastEnd));
    return end;
}

std::optional<std::int64_t> RegexScan::nextEnd(Lane& lane, std::int64_t from, std::int64_t length,
                                               Clock::time_point deadline) const {
    if (!lane.search)
        lane.search = std::make_unique<RegexMachine>(m_regex->program(), RegexMachine::Mode::Search);
    return runOn(lane, *lane.search, lane.searching, from, length, deadline);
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
