#include "PageScanner.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "ViewerState.h"

namespace zpeek {
namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    return -floorDiv(-a, b);
}

// Index of the first walk page from start that reaches byte end (1-based), 0 when the first one does.
std::int64_t pageReaching(std::int64_t start, std::int64_t end) {
    return std::max<std::int64_t>(0, ceilDiv(end - (kPageSize - 1) - start, kWalkStep));
}

// A buffer that starts on a memory page. The kernel copies a file's pages into it fastest when they line
// up: into a buffer 16 bytes past a page's start (where the allocator puts a large block) the copy takes
// up to twice as long, so the scan's speed would depend on where the allocator happened to put it.
class AlignedBuffer {
public:
    explicit AlignedBuffer(std::size_t n)
        : m_bytes(
              static_cast<std::uint8_t*>(std::aligned_alloc(kAlign, (n + kAlign - 1) / kAlign * kAlign))) {
        if (!m_bytes) throw std::bad_alloc();
    }
    std::uint8_t* data() { return m_bytes.get(); }

private:
    static constexpr std::size_t kAlign = 4096;
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, Free> m_bytes;
};

}  // namespace

// The pages of one walk: page k starts at start + 699 k, and page lastPage reaches the end.
struct PageScanner::Walk {
    std::int64_t start;
    std::int64_t lastPage;

    std::int64_t pageStart(std::int64_t k) const {
        return start + kWalkStep * std::clamp<std::int64_t>(k, 0, lastPage);
    }

    // The walk page of the first match in data (file bytes from 0-based offset) that a page holds
    // whole.
    std::optional<std::int64_t> firstHeld(const SearchPattern& pattern, const std::uint8_t* data,
                                          std::size_t len, std::int64_t offset) const {
        std::uint64_t from = 0;
        while (const auto m = pattern.next(data, len, from)) {
            const std::int64_t first = offset + static_cast<std::int64_t>(m->byte) + 1;
            from = m->textPos + 1;
            if ((first - 1) % static_cast<std::int64_t>(pattern.alignment()) != 0) continue;
            const std::int64_t k = pageReaching(start, first + static_cast<std::int64_t>(m->span) - 1);
            // A match that no page holds whole (it straddles the overlap) is passed over, as in the walk.
            if (pageStart(k) <= first) return pageStart(k);
        }
        return std::nullopt;
    }
};

// Reads one thread's pieces a chunk at a time into a buffer of its own, which stays in the core's cache.
// Holes are filled with zeros instead of read, and the middle of a long one is not looked at.
class PageScanner::Reader {
public:
    Reader(std::size_t chunk, std::int64_t holeEdge)
        : m_chunk(chunk), m_holeEdge(holeEdge), m_buf(chunk + 2 * kPageSize) {}

    // Forgets what it knew of the file's holes, which may have changed since.
    void forget() { m_known = false; }

    // Scans the piece and records what it was planned for: the first of its matches that a page holds
    // whole, every match, or the last one.
    void scan(Piece& piece, FileHandles& files, int no, const SearchPattern& pattern, const Walk& walk) {
        try {
            m_filled = false;
            scanPiece(piece, files, no, pattern, walk, true);
            // Zeros that stood in for a hole are only right while the file still reaches past them.
            const std::int64_t end = piece.offset + static_cast<std::int64_t>(piece.got);
            if (m_filled && files.length(no) < end) {
                piece.landing.reset();
                piece.count = 0;
                piece.firstDigit = 0;
                piece.hits.clear();
                scanPiece(piece, files, no, pattern, walk, false);
            }
        } catch (...) {
            piece.error = std::current_exception();
        }
    }

private:
    void scanPiece(Piece& piece, FileHandles& files, int no, const SearchPattern& pattern, const Walk& walk,
                   bool holes) {
        const std::int64_t stop = piece.stop;
        const std::int64_t overlap = static_cast<std::int64_t>(pattern.maxSpan()) - 1;
        const std::int64_t bytesEnd = piece.offset + static_cast<std::int64_t>(piece.want);
        // Long enough for every start a page can hold a match at, a walk step's worth of them.
        const std::int64_t edge = std::max(m_holeEdge, kWalkStep + overlap + 1);
        std::int64_t at = piece.offset;
        std::int64_t zerosFrom = at;  // where the hole that at lies in began, as far as this piece knows
        // A hole that began an edge or more before the piece had its first starts scanned there (or
        // counted as zeros), so the piece's own share of it is all middle.
        if (holes && at >= edge && extentAt(files, no, at - edge).dataFrom > at) zerosFrom = at - edge;
        while (at < stop) {
            std::int64_t end = std::min(at + static_cast<std::int64_t>(m_chunk), stop);
            const FileHandles::Extent x = extentAt(files, no, at);
            if (!holes || at >= x.dataFrom) {
                zerosFrom = x.dataTo;
            } else {
                // A match that starts in the middle of a hole lies in zeros only, like one that starts
                // just after the hole's start: the pages hold both alike, so only the edges are scanned.
                // A hole that runs to the end of the file ends there: its last starts must still fit.
                const std::int64_t zerosTo = std::min(x.dataFrom, piece.fileEnd);
                const std::int64_t skipFrom = zerosFrom + edge;
                const std::int64_t skipTo = zerosTo - std::min(zerosTo, edge);
                if (at >= skipFrom && at < skipTo) {
                    const std::int64_t to = std::min(skipTo, stop);
                    m_filled = true;
                    if (piece.counted) countZeros(piece, pattern, at, to);
                    const auto align = static_cast<std::int64_t>(pattern.alignment());
                    if (piece.last && !pattern.unitsMatchingZeros().empty() && (to - 1) / align * align >= at)
                        piece.landing = (to - 1) / align * align;
                    at = to;
                    continue;
                }
                if (at < skipFrom && skipFrom < skipTo) end = std::min(end, skipFrom);
            }
            const auto want =
                static_cast<std::size_t>(std::max<std::int64_t>(0, std::min(end + overlap, bytesEnd) - at));
            const std::size_t got = fill(files, no, at, want, holes);
            piece.got = static_cast<std::size_t>(at - piece.offset) + got;
            if (piece.counted)
                countAll(piece, pattern, got, at, end);
            else if (piece.last)
                lastIn(piece, pattern, got, at, end);
            else
                piece.landing = walk.firstHeld(pattern, m_buf.data(), got, at);
            if ((piece.landing && !piece.last) || got < want) return;
            at = end;
        }
        piece.got = piece.want;
    }

    // Every match in the buffer (file bytes from at) that starts before end.
    void countAll(Piece& piece, const SearchPattern& pattern, std::size_t got, std::int64_t at,
                  std::int64_t end) {
        const std::size_t room = piece.listed;
        // Once nothing more is listed, dense matches are counted 32 starts at a time where the text lets.
        if (piece.hits.size() >= room && pattern.alignment() == 1)
            if (const auto n = pattern.countBefore(m_buf.data(), got, static_cast<std::size_t>(end - at))) {
                piece.count += static_cast<std::int64_t>((*n)[0] + (*n)[1]);
                piece.firstDigit += static_cast<std::int64_t>((*n)[0]);
                return;
            }
        pattern.forEach(m_buf.data(), got, 0, [&](const SearchPattern::Match& m) {
            const std::int64_t start = at + static_cast<std::int64_t>(m.byte);
            if (start >= end) return false;
            if (start % static_cast<std::int64_t>(pattern.alignment()) != 0) return true;
            const auto unit = static_cast<unsigned>(m.textPos % pattern.unitsPerByte());
            ++piece.count;
            if (unit == 0) ++piece.firstDigit;
            if (piece.hits.size() < room) piece.hits.push_back({start, unit});
            return true;
        });
    }

    // The last match in the buffer (file bytes from at) that starts before end, over any found before.
    void lastIn(Piece& piece, const SearchPattern& pattern, std::size_t got, std::int64_t at,
                std::int64_t end) {
        pattern.forEach(m_buf.data(), got, 0, [&](const SearchPattern::Match& m) {
            const std::int64_t start = at + static_cast<std::int64_t>(m.byte);
            if (start >= end) return false;
            if (start % static_cast<std::int64_t>(pattern.alignment()) == 0) piece.landing = start;
            return true;
        });
    }

    // The matches starting in [from, to), all inside a hole: one at every byte for each way the text
    // matches zeros. Only the ones still to be listed are visited, never the hole's every byte.
    static void countZeros(Piece& piece, const SearchPattern& pattern, std::int64_t from, std::int64_t to) {
        const std::vector<unsigned> units = pattern.unitsMatchingZeros();
        if (units.empty()) return;
        // Only the starts at multiples of the alignment count.
        const auto align = static_cast<std::int64_t>(pattern.alignment());
        from = (from + align - 1) / align * align;
        if (from >= to) return;
        const std::int64_t starts = (to - from + align - 1) / align;
        const auto perByte = static_cast<std::int64_t>(units.size());
        piece.count += starts * perByte;
        if (units.front() == 0) piece.firstDigit += starts;
        const auto room = static_cast<std::int64_t>(piece.listed - std::min(piece.listed, piece.hits.size()));
        const std::int64_t listed = std::min(starts, (room + perByte - 1) / perByte);
        for (std::int64_t i = 0; i < listed; ++i)
            for (const unsigned u : units)
                if (piece.hits.size() < piece.listed) piece.hits.push_back({from + i * align, u});
    }

    // Bytes [at, at + n) into the buffer; fewer only where the file ends.
    std::size_t fill(FileHandles& files, int no, std::int64_t at, std::size_t n, bool holes) {
        std::size_t got = 0;
        while (got < n) {
            const std::int64_t pos = at + static_cast<std::int64_t>(got);
            const FileHandles::Extent x = extentAt(files, no, pos);
            if (holes && pos < x.dataFrom) {
                const auto k = static_cast<std::size_t>(
                    std::min<std::int64_t>(static_cast<std::int64_t>(n - got), x.dataFrom - pos));
                std::memset(m_buf.data() + got, 0, k);
                m_filled = true;
                got += k;
                continue;
            }
            const std::size_t k = x.dataTo > pos ? static_cast<std::size_t>(std::min<std::int64_t>(
                                                       static_cast<std::int64_t>(n - got), x.dataTo - pos))
                                                 : n - got;
            const std::size_t r = readOrSay(files, no, pos, m_buf.data() + got, k);
            got += r;
            if (r < k) break;
        }
        return got;
    }

    // The extent that at lies in, asked of the file only when at lies outside the one known.
    FileHandles::Extent extentAt(FileHandles& files, int no, std::int64_t at) {
        if (!m_known || at < m_from || at >= m_extent.dataTo) {
            m_extent = files.dataExtent(no, at);
            m_extent.dataFrom = std::max(m_extent.dataFrom, at);
            m_extent.dataTo = std::max(m_extent.dataTo, m_extent.dataFrom);
            m_from = at;
            m_known = m_extent.dataTo > at;
        }
        return m_extent;
    }

    std::size_t m_chunk;
    std::int64_t m_holeEdge;
    AlignedBuffer m_buf;
    bool m_known = false;
    std::int64_t m_from = 0;  // the offset the known extent was asked for
    FileHandles::Extent m_extent{0, 0};
    bool m_filled = false;  // the piece took zeros for a hole
};

PageScanner::PageScanner(std::size_t pieceSize, unsigned threads, std::size_t chunk, std::int64_t holeEdge)
    : m_pieceSize(std::max<std::size_t>(pieceSize, 2 * kPageSize)), m_threads(threads) {
    chunk = std::clamp<std::size_t>(chunk, 64, m_pieceSize);
    for (auto& reader : m_readers) reader = std::make_unique<Reader>(chunk, holeEdge);
}

PageScanner::~PageScanner() = default;

void PageScanner::scanRound(Piece* pieces, int count, unsigned threads, FileHandles& files, int no,
                            const SearchPattern& pattern, const Walk& walk, Clock::time_point deadline) {
    // The threads take the pieces in turn as they come free, and stop taking them once the deadline has
    // passed or a piece ends the search (a match, the end of the file, an error): the pieces after that
    // one no longer matter. Looking at the clock after every piece, rather than after a fixed number,
    // keeps both threads busy until the pause instead of one waiting for the other at every look.
    std::atomic<int> next{0};
    std::atomic<int> decided{count};
    std::atomic<bool> late{false};
    auto work = [&](Reader& reader) {
        for (int i = next++; i < count && i < decided.load() && !late.load(); i = next++) {
            Piece& p = pieces[i];
            reader.scan(p, files, no, pattern, walk);
            p.scanned = true;
            if (p.landing || p.error || p.got < p.want)
                for (int d = decided.load(); i < d && !decided.compare_exchange_weak(d, i);) {
                }
            if (Clock::now() >= deadline) late = true;
        }
    };
    const bool helped = threads > 1 && count > 1;
    if (helped) {
        if (!m_worker) m_worker = std::make_unique<ScanWorker>();
        m_worker->start([&] { work(*m_readers[1]); });
    }
    work(*m_readers[0]);
    if (helped) m_worker->wait();
}

int PageScanner::plan(Piece* pieces, FileHandles& files, int no, std::int64_t offset, std::int64_t length,
                      std::int64_t overlap, int most) const {
    const auto step = static_cast<std::int64_t>(m_pieceSize);
    int count = 0;
    FileHandles::Extent x{0, 0};  // the stretch last asked about: data in [dataFrom, dataTo)
    for (std::int64_t at = offset; count < most && at < length;) {
        std::int64_t end = (at / step + 1) * step;  // the next grid point
        // A hole that covers the next grid point and more is one piece up to the grid point before its
        // data, however long: it costs its edges only, and a round of thousands of empty pieces handed
        // between threads would wait for a core at every hand-over on a busy machine.
        if (at < x.dataFrom || at >= x.dataTo) x = files.dataExtent(no, at);
        const std::int64_t zerosTo = std::min(x.dataFrom, length);
        const bool hole = zerosTo >= end + step;
        if (hole) end = zerosTo / step * step;
        const bool last = end + overlap >= length;
        pieces[count].offset = at;
        pieces[count].fileEnd = length;
        pieces[count].stop = last ? length : end;
        pieces[count].hole = hole;
        pieces[count++].want = static_cast<std::size_t>(std::min(end + overlap, length) - at);
        if (last) break;
        at = end;
    }
    return count;
}

unsigned PageScanner::threadsFor(const Piece* pieces, int count, FileHandles& files, int no) const {
    if (m_threads < 2) return 1;
    // Only pieces of data are worth a second thread; and bytes still on the disk come fastest as one
    // stream, so a round that must read them reads them on one thread.
    const Piece* data[2] = {};
    int n = 0;
    for (int i = 0; i < count && n < 2; ++i)
        if (!pieces[i].hole) data[n++] = &pieces[i];
    if (n < 2) return 1;
    return files.inMemory(no, data[0]->offset, data[0]->want) ? m_threads : 1;
}

std::int64_t PageScanner::countMatches(FileHandles& files, int no, const SearchPattern& pattern,
                                       std::int64_t from, std::int64_t length, Clock::time_point deadline,
                                       AllMatches& all) {
    if (pattern.never() || pattern.empty() || from >= length) return length;
    for (auto& reader : m_readers) reader->forget();
    const std::int64_t overlap = static_cast<std::int64_t>(pattern.maxSpan()) - 1;
    const Walk walk{1, 0};
    std::int64_t offset = from;
    int listing = 2;  // pieces in a round while matches may still be listed
    for (;;) {
        const std::size_t listedBefore = all.hits.size();
        Piece pieces[kRound];
        // Each piece lists as many matches as may still be listed; while some may, rounds are short where
        // matches are found, so that the pieces after the first ones do not each list that many for
        // nothing.
        const std::size_t room = all.keep - std::min(all.keep, all.hits.size());
        const int count = plan(pieces, files, no, offset, length, overlap, room > 0 ? listing : kRound);
        for (int i = 0; i < count; ++i) {
            pieces[i].counted = &all;
            pieces[i].listed = room;
        }
        scanRound(pieces, count, threadsFor(pieces, count, files, no), files, no, pattern, walk, deadline);
        for (int i = 0; i < count && pieces[i].scanned; ++i) {
            Piece& p = pieces[i];
            if (p.error) std::rethrow_exception(p.error);
            all.count += p.count;
            all.firstDigit += p.firstDigit;
            const std::size_t room = all.keep - std::min(all.keep, all.hits.size());
            all.hits.insert(all.hits.end(), p.hits.begin(),
                            p.hits.begin() + static_cast<std::ptrdiff_t>(std::min(room, p.hits.size())));
            if (p.got < p.want) return p.offset + static_cast<std::int64_t>(p.got);
            offset = p.stop;
            if (offset >= length) return length;
        }
        // Rounds grow again while they list nothing.
        listing = all.hits.size() > listedBefore ? 2 : std::min(kRound, 2 * listing);
        if (Clock::now() >= deadline) return offset;
    }
}

std::optional<std::int64_t> PageScanner::lastMatch(FileHandles& files, int no, const SearchPattern& pattern,
                                                   std::int64_t before, std::int64_t length,
                                                   Clock::time_point deadline, std::int64_t& reached) {
    reached = 0;
    // A file cut short since the page on screen was read: no match starts past its end.
    before = std::min(before, length);
    if (pattern.never() || pattern.empty() || before <= 0) return std::nullopt;
    for (auto& reader : m_readers) reader->forget();
    const std::int64_t overlap = static_cast<std::int64_t>(pattern.maxSpan()) - 1;
    const auto step = static_cast<std::int64_t>(m_pieceSize);
    const Walk walk{1, 0};
    for (std::int64_t hi = before;;) {
        // Pieces from the one that ends at hi back towards the start of the file, nearest first.
        Piece pieces[kRound];
        int count = 0;
        for (std::int64_t stop = hi; count < kRound && stop > 0; ++count) {
            Piece& p = pieces[count];
            p.offset = (stop - 1) / step * step;
            p.fileEnd = length;
            p.stop = stop;
            p.want = static_cast<std::size_t>(
                std::max<std::int64_t>(0, std::min(stop + overlap, length) - p.offset));
            p.last = true;
            stop = p.offset;
        }
        const unsigned threads =
            m_threads > 1 &&
                    files.inMemory(no, pieces[0].offset, static_cast<std::size_t>(hi - pieces[0].offset))
                ? m_threads
                : 1;
        scanRound(pieces, count, threads, files, no, pattern, walk, deadline);
        for (int i = 0; i < count && pieces[i].scanned; ++i) {
            const Piece& p = pieces[i];
            if (p.error) std::rethrow_exception(p.error);
            if (p.landing) return p.landing;
            hi = p.offset;
            if (hi == 0) return std::nullopt;
        }
        if (Clock::now() >= deadline) {
            reached = hi;
            return std::nullopt;
        }
    }
}

std::int64_t PageScanner::landingPage(FileHandles& files, int no, const SearchPattern& pattern,
                                      std::int64_t start, std::int64_t length, Clock::time_point deadline) {
    const Walk walk{start, pageReaching(start, length)};
    if (pattern.never()) return walk.pageStart(walk.lastPage);
    if (pattern.empty() || walk.lastPage == 0) return start;
    for (auto& reader : m_readers) reader->forget();

    // Pieces start on a grid of their own size; each reaches past its end by a match's span less one, so
    // every match lies whole in one of them.
    const std::int64_t overlap = static_cast<std::int64_t>(pattern.maxSpan()) - 1;
    std::int64_t offset = start - 1;
    for (;;) {
        Piece pieces[kRound];
        const int count = plan(pieces, files, no, offset, length, overlap);
        scanRound(pieces, count, threadsFor(pieces, count, files, no), files, no, pattern, walk, deadline);
        // Pieces are taken in order, so the ones scanned run from the first up to the first one not
        // scanned; one the other thread finished past that gap is scanned again next time.
        for (int i = 0; i < count && pieces[i].scanned; ++i) {
            const Piece& p = pieces[i];
            if (p.error) std::rethrow_exception(p.error);
            if (p.landing) return *p.landing;
            const std::int64_t end = p.offset + static_cast<std::int64_t>(p.got);
            if (p.got < p.want || end >= length) return walk.pageStart(pageReaching(start, end));
            offset = end - overlap;  // the next grid point: every match starting before it has been tried
        }
        if (Clock::now() >= deadline) {
            // Every match ending before the unexamined part has been tried, so no page ending there
            // holds one; landing on the last such page keeps the walk exact.
            return walk.pageStart(floorDiv(offset + 1 - kPageSize - start, kWalkStep));
        }
    }
}

}  // namespace zpeek
