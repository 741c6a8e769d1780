#include "PageScanner.h"

#include <algorithm>
#include <atomic>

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

}  // namespace

// The pages of one walk: page k starts at start + 699 k, and page lastPage reaches the end.
struct PageScanner::Walk {
    std::int64_t start;
    std::int64_t lastPage;

    std::int64_t pageStart(std::int64_t k) const {
        return start + kWalkStep * std::clamp<std::int64_t>(k, 0, lastPage);
    }

    // The walk page of the first match in data (file bytes from 0-based offset) that a page holds
    // whole. Holds nothing that needs releasing, so a scan in place may abandon it.
    std::optional<std::int64_t> firstHeld(const SearchPattern& pattern, const std::uint8_t* data,
                                          std::size_t len, std::int64_t offset) const {
        std::uint64_t from = 0;
        while (const auto m = pattern.next(data, len, from)) {
            const std::int64_t first = offset + static_cast<std::int64_t>(m->byte) + 1;
            const std::int64_t k = pageReaching(start, first + static_cast<std::int64_t>(m->span) - 1);
            // A match that no page holds whole (it straddles the overlap) is passed over, as in the walk.
            if (pageStart(k) <= first) return pageStart(k);
            from = m->textPos + 1;
        }
        return std::nullopt;
    }
};

PageScanner::PageScanner(std::size_t pieceSize, unsigned threads, bool inPlace)
    : m_pieceSize(std::max<std::size_t>(pieceSize, 2 * kPageSize)), m_threads(threads), m_inPlace(inPlace) {}

PageScanner::~PageScanner() = default;

void PageScanner::scan(Piece& piece, std::vector<std::uint8_t>& buf, FileHandles& files, int no,
                       const SearchPattern& pattern, const Walk& walk) const {
    try {
        if (m_inPlace) {
            const auto found =
                files.scanInPlace(no, piece.offset, piece.want, [&](const std::uint8_t* bytes) {
                    piece.landing = walk.firstHeld(pattern, bytes, piece.want, piece.offset);
                });
            // Bytes that were there all through the scan are what a read would have given; a file that
            // shrank meanwhile is read again, so that only what is left counts.
            if (found == FileHandles::InPlace::Done &&
                files.length(no) >= piece.offset + static_cast<std::int64_t>(piece.want)) {
                piece.got = piece.want;
                return;
            }
            piece.landing.reset();
        }
        buf.resize(m_pieceSize + 2 * kPageSize);
        piece.got = files.read(no, piece.offset, buf.data(), piece.want);
        piece.landing = walk.firstHeld(pattern, buf.data(), piece.got, piece.offset);
    } catch (...) {
        piece.error = std::current_exception();
    }
}

void PageScanner::scanRound(Piece* pieces, int count, unsigned threads, FileHandles& files, int no,
                            const SearchPattern& pattern, const Walk& walk, Clock::time_point deadline) {
    // The threads take the pieces in turn as they come free, and stop taking them once the deadline has
    // passed or a piece ends the search (a match, the end of the file, an error): the pieces after that
    // one no longer matter. Looking at the clock after every piece, rather than after a fixed number,
    // keeps both threads busy until the pause instead of one waiting for the other at every look.
    std::atomic<int> next{0};
    std::atomic<int> decided{count};
    std::atomic<bool> late{false};
    auto work = [&](std::vector<std::uint8_t>& buf) {
        for (int i = next++; i < count && i < decided.load() && !late.load(); i = next++) {
            Piece& p = pieces[i];
            scan(p, buf, files, no, pattern, walk);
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
        m_worker->start([&] { work(m_buf[1]); });
    }
    work(m_buf[0]);
    if (helped) m_worker->wait();
}

std::int64_t PageScanner::landingPage(FileHandles& files, int no, const SearchPattern& pattern,
                                      std::int64_t start, std::int64_t length, Clock::time_point deadline) {
    const Walk walk{start, pageReaching(start, length)};
    if (pattern.never()) return walk.pageStart(walk.lastPage);
    if (pattern.empty() || walk.lastPage == 0) return start;

    // Pieces start on a grid of their own size, so that a map of one starts where the file's large pages
    // do; each reaches past its end by a match's span less one, so every match lies whole in one of them.
    const std::int64_t overlap = static_cast<std::int64_t>(pattern.maxSpan()) - 1;
    const auto step = static_cast<std::int64_t>(m_pieceSize);
    std::int64_t offset = start - 1;
    for (;;) {
        Piece pieces[kRound];
        int count = 0;
        for (std::int64_t at = offset; count < kRound && at < length;) {
            const std::int64_t end = (at / step + 1) * step;  // the next grid point
            pieces[count].offset = at;
            pieces[count++].want = static_cast<std::size_t>(std::min(end + overlap, length) - at);
            if (end + overlap >= length) break;
            at = end;
        }
        // Bytes still on the disk come fastest as one stream, so the round reads them on one thread.
        const auto ahead = static_cast<std::size_t>(std::min<std::int64_t>(step, length - offset));
        const unsigned threads = m_threads > 1 && files.inMemory(no, offset, ahead) ? m_threads : 1;
        scanRound(pieces, count, threads, files, no, pattern, walk, deadline);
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
