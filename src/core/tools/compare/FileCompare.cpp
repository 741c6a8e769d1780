#include "FileCompare.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>

#include "MappedAccess.h"
#include "RangeReader.h"
#include "ScanWorker.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zpeek {
namespace {

constexpr std::size_t kBlock = 16;
constexpr std::int64_t kLongBlock = 4096;
const std::uint8_t kZeros[kLongBlock] = {};

// The set bits of x, without the instruction the machines the program is built for may lack (a call
// to the library's for each block would cost more than the block).
inline std::int64_t bitsSet(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<std::int64_t>((x * 0x0101010101010101ULL) >> 56);
}

// Bit i set where byte i of the 16 at p and q agree.
inline unsigned agreeMask(const std::uint8_t* p, const std::uint8_t* q) {
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
#else
    unsigned m = 0;
    for (unsigned i = 0; i < kBlock; ++i) m |= static_cast<unsigned>(p[i] == q[i]) << i;
    return m;
#endif
}

constexpr std::int64_t kWide = 64;

// Bit i set where byte i of the 64 at p and q agree.
inline std::uint64_t agreeMask64(const std::uint8_t* p, const std::uint8_t* q) {
    std::uint64_t m = 0;
    for (unsigned k = 0; k < 4; ++k)
        m |= static_cast<std::uint64_t>(agreeMask(p + 16 * k, q + 16 * k)) << (16 * k);
    return m;
}

// How many of the first n bytes of p and q (nullptr: a hole, zeros) agree before the first that differs
// (differ false), or differ before the first that agrees (differ true).
std::int64_t prefix(const std::uint8_t* p, const std::uint8_t* q, std::int64_t n, bool differ) {
    if (!p && !q) return differ ? 0 : n;
    std::int64_t i = 0;
    // Long agreeing stretches a page at a time: the library's compare runs at memory speed.
    if (!differ)
        while (i + kLongBlock <= n && std::memcmp(p ? p + i : kZeros, q ? q + i : kZeros, kLongBlock) == 0)
            i += kLongBlock;
    const unsigned all = (1U << kBlock) - 1;
    for (; i + static_cast<std::int64_t>(kBlock) <= n; i += kBlock) {
        unsigned m = agreeMask(p ? p + i : kZeros, q ? q + i : kZeros);
        if (differ) m = ~m & all;
        if (m != all) return i + std::countr_one(m);
    }
    while (i < n && ((p ? p[i] : 0) != (q ? q[i] : 0)) == differ) ++i;
    return i;
}

void markSlices(FileCompare::Differences& all, std::int64_t offset, std::int64_t n) {
    if (all.sliceLength <= 0 || n <= 0) return;
    // Bytes before this file's start mark its first slice.
    const std::int64_t first = std::max<std::int64_t>(0, offset);
    const std::int64_t last = std::min<std::int64_t>(std::max(first, offset + n - 1) / all.sliceLength,
                                                     static_cast<std::int64_t>(all.slices.size()) - 1);
    for (std::int64_t i = first / all.sliceLength; i <= last; ++i)
        all.slices[static_cast<std::size_t>(i)] = true;
}

// Calls onStretch(offset, n, differ) for each stretch of the n bytes of p and q (nullptr: a hole) at pos
// that agrees or differs throughout; returns false, with stop the end of that stretch, when it does.
template <typename OnStretch>
bool walkPiece(std::int64_t pos, const std::uint8_t* p, const std::uint8_t* q, std::int64_t n,
               OnStretch& onStretch, std::int64_t& stop) {
    const auto at = [](const std::uint8_t* x, std::int64_t i) { return x ? x + i : nullptr; };
    for (std::int64_t i = 0; i < n;) {
        const std::int64_t same = prefix(at(p, i), at(q, i), n - i, false);
        if (same > 0 && !onStretch(pos + i, same, false)) {
            stop = pos + i + same;
            return false;
        }
        i += same;
        if (i >= n) break;
        const std::int64_t differ = prefix(at(p, i), at(q, i), n - i, true);
        if (!onStretch(pos + i, differ, true)) {
            stop = pos + i + differ;
            return false;
        }
        i += differ;
    }
    return true;
}

}  // namespace

FileCompare::FileCompare(FileHandles& files, int no, int otherNo, std::int64_t delta, std::size_t chunk)
    : m_files(files),
      m_no(no),
      m_otherNo(otherNo),
      m_delta(delta),
      m_chunk(std::max<std::size_t>(64, chunk)) {
    m_length = files.length(no);
    m_otherLength = files.length(otherNo);
    if (!allows(delta, m_length, m_otherLength))
        throw FileError("no byte of one file lies against a byte of the other at that offset");
    // allows keeps |delta| within the longer length, so nothing here leaves 64 bits.
    const std::int64_t otherEnd = m_otherLength - delta;
    m_begin = std::min<std::int64_t>(0, -delta);
    m_start = std::max<std::int64_t>(0, -delta);
    // Before m_start only the file that starts first has bytes: the other's first delta (delta > 0) or
    // this file's first -delta.
    m_headEnd = std::min(m_start, delta > 0 ? otherEnd : m_length);
    m_both = std::max(m_start, std::min(m_length, otherEnd));
    m_end = std::max(m_both, std::max(m_length, otherEnd));
}

bool FileCompare::allows(std::int64_t delta, std::int64_t length, std::int64_t otherLength) {
    // The magnitude unsigned, so that the most negative offset has one. An end past 64 bits (two files
    // of over 4 EiB) is refused too.
    const std::uint64_t size =
        delta < 0 ? 0 - static_cast<std::uint64_t>(delta) : static_cast<std::uint64_t>(delta);
    std::int64_t otherEnd = 0;
    return size <= static_cast<std::uint64_t>(std::max(length, otherLength)) &&
           !__builtin_sub_overflow(otherLength, delta, &otherEnd);
}

FileCompare::~FileCompare() = default;

ScanWorker& FileCompare::worker() {
    if (!m_worker) m_worker = std::make_unique<ScanWorker>();
    return *m_worker;
}

template <typename OnPiece>
std::int64_t FileCompare::pieces(std::int64_t from, std::int64_t to, Lane lane, OnPiece&& onPiece) {
    if (from >= to) return to;
    auto& buffers = m_buffers[lane.index];
    for (auto& b : buffers)
        if (!b) b.reset(new std::uint8_t[m_chunk]);
    RangeReader mine(m_files, m_no, from, to - from, m_chunk, buffers[0].get());
    RangeReader theirs(m_files, m_otherNo, from + m_delta, to - from, m_chunk, buffers[1].get());
    if (lane.map) {
        // A map of the whole segment, brought into memory a little at a time: a map made and unmade costs
        // more the smaller it is, and the part held counts in the program's memory.
        const auto whole = static_cast<std::size_t>(to - from), step = 8 * m_chunk;
        mine.mapBy(&m_ways[lane.index][0], whole, step);
        theirs.mapBy(&m_ways[lane.index][1], whole, step);
    }
    RangeReader::Piece a, b;
    std::int64_t aUsed = 0, bUsed = 0;
    for (std::int64_t pos = from; pos < to;) {
        if (aUsed == a.n) a = mine.next(), aUsed = 0;
        if (bUsed == b.n) b = theirs.next(), bUsed = 0;
        const std::int64_t n = std::min(a.n - aUsed, b.n - bUsed);
        std::int64_t stop = -1;
        bool more = true;
        const auto hand = [&] {
            more = onPiece(pos, a.bytes ? a.bytes + aUsed : nullptr, b.bytes ? b.bytes + bUsed : nullptr, n,
                           stop);
        };
        if (!a.mapped && !b.mapped)
            hand();
        else if (!touchMapped(hand))
            throw ReadError("the file ends before the range does", pos);
        if (!more) return stop;
        pos += n;
        aUsed += n;
        bUsed += n;
    }
    return to;
}

template <typename OnStretch>
std::int64_t FileCompare::walk(std::int64_t from, std::int64_t to, OnStretch&& onStretch, Lane lane) {
    return pieces(from, to, lane,
                  [&](std::int64_t pos, const std::uint8_t* p, const std::uint8_t* q, std::int64_t n,
                      std::int64_t& stop) { return walkPiece(pos, p, q, n, onStretch, stop); });
}

std::int64_t FileCompare::bothHolesFrom(std::int64_t from, std::int64_t to) {
    return holesStartBefore(from, to, [&](std::int64_t lo) { return bothHolesTo(lo, to) == to; });
}

std::int64_t FileCompare::bothHolesTo(std::int64_t x, std::int64_t to) {
    const std::int64_t mine = m_files.dataExtent(m_no, x).dataFrom;
    const std::int64_t theirs = m_files.dataExtent(m_otherNo, x + m_delta).dataFrom;
    return std::clamp(std::min(mine, theirs == INT64_MAX ? INT64_MAX : theirs - m_delta), x, to);
}

bool FileCompare::bothInMemory(std::int64_t from, std::int64_t to) {
    const auto n = static_cast<std::size_t>(to - from);
    return m_files.inMemory(m_no, from, n) && m_files.inMemory(m_otherNo, from + m_delta, n);
}

template <typename Part, typename WalkPart, typename Take>
std::int64_t FileCompare::inRounds(std::int64_t from, std::int64_t to, Clock::time_point deadline,
                                   WalkPart&& walkPart, Take&& take) {
    // In memory, larger segments, mapped where that is cheaper than reading: a fresh map costs most of
    // its time in making and unmaking it, which a large one shares over more bytes.
    const auto read = static_cast<std::int64_t>(16 * m_chunk),
               mapped = static_cast<std::int64_t>(32 * m_chunk);
    // A round's segments, taken by each thread as it comes free: the threads wait for each other only
    // at a round's end, so one the machine holds back for a while costs little.
    constexpr int kSegments = 32;
    for (std::int64_t x = from; x < to;) {
        // Where both files are holes they agree throughout: walked here, at no cost.
        if (const std::int64_t holes = bothHolesTo(x, to); holes > x) {
            Part part = Part();
            walkPart(part, x, holes, Lane{});
            if (!take(part, x, holes)) return holes;
            x = holes;
            continue;
        }
        // Both threads only where both are in memory: two streams from a disk are slower than one. A
        // round is made shorter where only its start is in memory yet.
        int segments = kSegments;
        while (segments > 2 && !bothInMemory(x, std::min(to, x + segments * mapped))) segments /= 2;
        const bool warm = bothInMemory(x, std::min(to, x + segments * mapped));
        const std::int64_t segment = warm ? mapped : read;
        const std::int64_t end = std::min(to, x + (warm ? segments : 1) * segment);
        const int count = static_cast<int>((end - x + segment - 1) / segment);
        const auto bounds = [&](int i) {
            return std::pair{x + i * segment, std::min(end, x + (i + 1) * segment)};
        };
        std::array<Part, kSegments> parts{};
        std::array<std::atomic<bool>, kSegments> done{};
        std::atomic<int> next{0};
        std::atomic<bool> stop{false};
        int taken = 0;
        bool ended = false;  // take said so
        // Hands the parts walked so far to take, in order; false once take says to end.
        const auto takeDone = [&] {
            for (; taken < count && done[static_cast<std::size_t>(taken)].load(std::memory_order_acquire);) {
                const auto [lo, hi] = bounds(taken);
                if (!take(parts[static_cast<std::size_t>(taken++)], lo, hi)) return !(ended = true);
            }
            return true;
        };
        // Walks the next segment not taken until none is left or stop; on this thread (mine), also hands
        // on what is walked and looks at the clock after each.
        const auto walkSome = [&](Lane lane, bool mine) {
            while (!stop.load(std::memory_order_relaxed)) {
                const int i = next.fetch_add(1);
                if (i >= count) return;
                const auto [lo, hi] = bounds(i);
                walkPart(parts[static_cast<std::size_t>(i)], lo, hi, lane);
                done[static_cast<std::size_t>(i)].store(true, std::memory_order_release);
                if (mine && (!takeDone() || Clock::now() >= deadline)) stop = true;
            }
        };
        if (warm && count > 1) {
            std::exception_ptr error;
            ScanWorker& other = worker();
            other.start([&] {
                try {
                    walkSome(Lane{1, true}, false);
                } catch (...) {
                    error = std::current_exception();
                    stop = true;
                }
            });
            try {
                walkSome(Lane{0, true}, true);
            } catch (...) {
                stop = true;
                other.wait();
                throw;
            }
            other.wait();
            if (error) std::rethrow_exception(error);
        } else {
            walkSome(Lane{0, warm}, true);
        }
        // Every segment begun is walked by now, so those not yet taken follow on without a gap.
        if (!ended) takeDone();
        if (ended || taken < count) return taken > 0 ? bounds(taken - 1).second : x;
        x = end;
        if (x < to && Clock::now() >= deadline) return x;
    }
    return to;
}

std::optional<std::int64_t> FileCompare::firstWhere(std::int64_t from, bool differ,
                                                    Clock::time_point deadline, std::int64_t& reached) {
    from = std::max(from, m_begin);
    if (from < m_start) {
        // The head differs throughout; the offsets between it and m_start, where neither file has a byte,
        // do not.
        if (from < m_headEnd && differ) return reached = from;
        if (from >= m_headEnd && !differ) return reached = from;
        if (!differ && m_headEnd < m_start) return reached = m_headEnd;
        from = m_start;
    }
    std::optional<std::int64_t> found;
    reached = inRounds<std::optional<std::int64_t>>(
        from, m_both, deadline,
        [&](std::optional<std::int64_t>& part, std::int64_t lo, std::int64_t hi, Lane lane) {
            walk(
                lo, hi,
                [&](std::int64_t offset, std::int64_t, bool differs) {
                    if (differs == differ) part = offset;
                    return differs != differ;
                },
                lane);
        },
        [&](const std::optional<std::int64_t>& part, std::int64_t, std::int64_t) {
            found = part;
            return !part;
        });
    if (found) return found;
    if (reached < m_both) return std::nullopt;
    // Past the shorter file every byte differs: one has it, the other does not.
    reached = m_end;
    if (differ && std::max(from, m_both) < m_end) return std::max(from, m_both);
    return std::nullopt;
}

std::optional<std::int64_t> FileCompare::lastWhere(std::int64_t before, bool differ,
                                                   Clock::time_point deadline, std::int64_t& reached) {
    before = std::min(before, m_end);
    if (before > m_both) {
        if (differ) return reached = before - 1;  // the tail past the shorter file differs throughout
        before = m_both;
    }
    // Back a chunk at a time, each walked forwards for its last such offset; holes in both agree, and are
    // passed at once.
    for (std::int64_t hi = before; hi > m_start;) {
        if (const std::int64_t holes = bothHolesFrom(m_start, hi); holes < hi) {
            if (!differ) return reached = hi - 1;
            reached = hi = holes;
            continue;
        }
        const std::int64_t lo = std::max(m_start, hi - static_cast<std::int64_t>(m_chunk));
        std::optional<std::int64_t> found;
        walk(
            lo, hi,
            [&](std::int64_t offset, std::int64_t n, bool differs) {
                if (differs == differ) found = offset + n - 1;
                return true;
            },
            Lane{});
        reached = hi = lo;
        if (found) return found;
        if (hi > m_start && Clock::now() >= deadline) return std::nullopt;
    }
    before = std::min(before, m_start);
    if (before > m_headEnd) {
        if (!differ) return reached = before - 1;  // neither file has a byte there
        before = m_headEnd;
    }
    reached = m_begin;
    if (differ && before > m_begin) return reached = before - 1;  // the head differs throughout
    return std::nullopt;
}

FileCompare::Page FileCompare::page(std::int64_t start, std::size_t n) {
    const auto count = static_cast<std::int64_t>(n);
    // Which of the n offsets a file has bytes at (its offset x + shift within its length), read.
    const auto bytesOf = [&](int no, std::int64_t length, std::int64_t shift,
                             std::vector<std::uint8_t>& bytes) {
        const std::int64_t lo = std::clamp<std::int64_t>(-(start + shift), 0, count);
        const std::int64_t hi = std::clamp<std::int64_t>(length - (start + shift), lo, count);
        if (hi > lo)
            readOrSay(m_files, no, start + shift + lo, bytes.data() + lo, static_cast<std::size_t>(hi - lo));
        return std::pair{lo, hi};
    };
    std::vector<std::uint8_t> mine(n), theirs(n);
    const auto [mineLo, mineHi] = bytesOf(m_no, m_length, 0, mine);
    const auto [theirsLo, theirsHi] = bytesOf(m_otherNo, m_otherLength, m_delta, theirs);
    Page page{std::vector<int>(n, -1), std::vector<int>(n, -1), std::vector<bool>(n, false)};
    for (std::int64_t i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const bool mineHas = i >= mineLo && i < mineHi, theirsHas = i >= theirsLo && i < theirsHi;
        if (mineHas) page.mine[k] = mine[k];
        if (theirsHas) page.other[k] = theirs[k];
        const std::int64_t x = start + i;
        page.differ[k] = x >= m_begin && x < m_end && (mineHas != theirsHas || mine[k] != theirs[k]);
    }
    return page;
}

namespace {

// Counts a stretch of n bytes at offset, differing or not, into all.
void addStretch(FileCompare::Differences& all, std::int64_t offset, std::int64_t n, bool differ) {
    if (differ) {
        all.bytes += n;
        markSlices(all, offset, n);
        if (!all.openRun) all.openRun = offset;
    } else if (all.openRun) {
        ++all.runs;
        if (all.listed.size() < all.keep) all.listed.push_back({*all.openRun, offset - *all.openRun});
        all.openRun.reset();
    }
}

// Adds part, the differences counted from offset at on as if nothing came before, to all, counted up to at:
// a run all has open at at and one part begins with there are one run.
void merge(FileCompare::Differences& all, FileCompare::Differences&& part, std::int64_t at) {
    all.bytes += part.bytes;
    for (std::size_t i = 0; i < part.slices.size() && i < all.slices.size(); ++i)
        if (part.slices[i]) all.slices[i] = true;
    if (all.openRun) {
        if (part.openRun == at && part.runs == 0) return;  // the run goes on through the part
        if (part.runs > 0 && part.listed.front().offset == at) {
            // The part's first run goes on from all's open one.
            part.listed.front() = {*all.openRun,
                                   part.listed.front().offset + part.listed.front().length - *all.openRun};
        } else {
            addStretch(all, at, 0, false);  // all's run ended where the part begins
        }
        all.openRun.reset();
    }
    all.runs += part.runs;
    for (std::size_t i = 0; i < part.listed.size() && all.listed.size() < all.keep; ++i)
        all.listed.push_back(part.listed[i]);
    all.openRun = part.openRun;
}

}  // namespace

namespace {

// Marks the slices of differing bytes, remembering the slice marked last (most marks fall in it).
struct SliceMarker {
    FileCompare::Differences& part;
    std::int64_t from = 0, to = 0;
    void operator()(std::int64_t offset) {
        if (offset >= from && offset < to) return;
        markSlices(part, offset, 1);
        from = offset / part.sliceLength * part.sliceLength;
        to = from + part.sliceLength;
    }
};

// What a tally has found of the blocks it has seen.
struct BlockTally {
    std::int64_t runs = 0, bytes = 0;
    bool open = false;                    // the byte before differs
    std::optional<std::int64_t> started;  // where the last run begun here began
};

template <bool kInstruction>
[[gnu::always_inline]] inline std::int64_t setBits(std::uint64_t x) {
    if constexpr (kInstruction)
        return __builtin_popcountll(x);
    else
        return bitsSet(x);
}

// Tallies a 64-byte block at at whose differing bytes are the set bits of differ.
template <bool kInstruction>
[[gnu::always_inline]] inline void tallyBlock(BlockTally& t, std::int64_t at, std::uint64_t differ,
                                              SliceMarker* mark) {
    const std::uint64_t before = (differ << 1) | (t.open ? 1U : 0U);  // bit k: byte k - 1 differs
    const std::uint64_t starts = differ & ~before;
    t.runs += setBits<kInstruction>(~differ & before);  // runs that end here
    t.bytes += setBits<kInstruction>(differ);
    if (starts) t.started = at + 63 - std::countl_zero(starts);
    if (differ && mark) {
        // A block reaches into two slices at most: its first and last differing bytes mark them.
        (*mark)(at + std::countr_zero(differ));
        (*mark)(at + 63 - std::countl_zero(differ));
    }
    t.open = (differ >> 63) != 0;
}

// Tallies the whole 64-byte blocks of the n bytes of p and q (nullptr: a hole) at pos; returns how many
// bytes it took.
template <bool kInstruction>
[[gnu::always_inline]] inline std::int64_t tallyBlocks(BlockTally& t, std::int64_t pos, const std::uint8_t* p,
                                                       const std::uint8_t* q, std::int64_t n,
                                                       SliceMarker* mark) {
    BlockTally here = t;  // a copy the compiler may keep in registers
    std::int64_t i = 0;
    for (; i + kWide <= n; i += kWide) {
        const std::uint64_t differ = ~agreeMask64(p ? p + i : kZeros, q ? q + i : kZeros);
        if (differ != 0 || here.open) tallyBlock<kInstruction>(here, pos + i, differ, mark);
    }
    t = here;
    return i;
}

#if defined(__x86_64__) || defined(__i386__)
// The same, with the processor's own count of set bits where it has one.
__attribute__((target("popcnt"))) std::int64_t tallyBlocksCounting(BlockTally& t, std::int64_t pos,
                                                                   const std::uint8_t* p,
                                                                   const std::uint8_t* q, std::int64_t n,
                                                                   SliceMarker* mark) {
    return tallyBlocks<true>(t, pos, p, q, n, mark);
}

// Bit i set where byte i of the 32 at p and q agree, in one compare.
[[gnu::always_inline, gnu::target("avx2")]] inline std::uint64_t agreeMask32(const std::uint8_t* p,
                                                                             const std::uint8_t* q) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, b)));
}

constexpr std::int64_t kAhead = 4096;

// The same, 32 bytes a compare where the processor has them (random files differ in every block: the
// compares are most of the cost).
__attribute__((target("avx2,popcnt"))) std::int64_t tallyBlocksWide(BlockTally& t, std::int64_t pos,
                                                                    const std::uint8_t* p,
                                                                    const std::uint8_t* q, std::int64_t n,
                                                                    SliceMarker* mark) {
    BlockTally here = t;
    std::int64_t i = 0;
    for (; i + kWide <= n; i += kWide) {
        const std::uint8_t* x = p ? p + i : kZeros;
        const std::uint8_t* y = q ? q + i : kZeros;
        if (p && i + kAhead + kWide <= n)
            _mm_prefetch(reinterpret_cast<const char*>(x + kAhead), _MM_HINT_T0);
        if (q && i + kAhead + kWide <= n)
            _mm_prefetch(reinterpret_cast<const char*>(y + kAhead), _MM_HINT_T0);
        const std::uint64_t differ = ~(agreeMask32(x, y) | agreeMask32(x + 32, y + 32) << 32);
        if (differ != 0 || here.open) tallyBlock<true>(here, pos + i, differ, mark);
    }
    t = here;
    return i;
}

#endif

// Tallies the whole 64-byte blocks the best way the processor has.
std::int64_t tallyBlocksHere(BlockTally& t, std::int64_t pos, const std::uint8_t* p, const std::uint8_t* q,
                             std::int64_t n, SliceMarker* mark) {
#if defined(__x86_64__) || defined(__i386__)
    // 2: AVX2 and popcnt, 1: popcnt, 0: neither.
    static const int level = [] {
        __builtin_cpu_init();
        if (!__builtin_cpu_supports("popcnt")) return 0;
        return __builtin_cpu_supports("avx2") ? 2 : 1;
    }();
    if (level == 2) return tallyBlocksWide(t, pos, p, q, n, mark);
    if (level == 1) return tallyBlocksCounting(t, pos, p, q, n, mark);
#endif
    return tallyBlocks<false>(t, pos, p, q, n, mark);
}

// Tallies the n bytes of p and q (nullptr: a hole) at pos.
void tallyPiece(BlockTally& t, std::int64_t pos, const std::uint8_t* p, const std::uint8_t* q, std::int64_t n,
                SliceMarker* mark) {
    if (!p && !q) {
        t.runs += t.open ? 1 : 0;
        t.open = false;
        return;
    }
    std::int64_t i = tallyBlocksHere(t, pos, p, q, n, mark);
    for (; i < n; ++i) {
        const bool differ = (p ? p[i] : 0) != (q ? q[i] : 0);
        if (differ) {
            ++t.bytes;
            if (mark) (*mark)(pos + i);
            if (!t.open) t.started = pos + i;
        } else if (t.open) {
            ++t.runs;
        }
        t.open = differ;
    }
}

// Adds what a tally found to part.
void addTally(FileCompare::Differences& part, const BlockTally& t) {
    part.runs += t.runs;
    part.bytes += t.bytes;
    if (!t.open)
        part.openRun.reset();
    else if (t.started)
        part.openRun = t.started;
}

}  // namespace

void FileCompare::countPart(Differences& part, std::int64_t from, std::int64_t to, Lane lane) {
    // Run by run while the list takes more; then, where the map's slices allow, a block at a time.
    const bool blocks = part.sliceLength == 0 || part.sliceLength >= kWide;
    const auto onStretch = [&](std::int64_t offset, std::int64_t n, bool differ) {
        addStretch(part, offset, n, differ);
        return !blocks || part.listed.size() < part.keep;
    };
    BlockTally t;
    bool tallying = false;
    SliceMarker marker{part};
    SliceMarker* mark = part.sliceLength > 0 ? &marker : nullptr;
    pieces(
        from, to, lane,
        [&](std::int64_t pos, const std::uint8_t* p, const std::uint8_t* q, std::int64_t n, std::int64_t&) {
            std::int64_t i = 0;
            if (!tallying) {
                std::int64_t stop = pos + n;
                if (walkPiece(pos, p, q, n, onStretch, stop)) return true;
                tallying = true;
                t.open = part.openRun.has_value();
                i = stop - pos;
            }
            tallyPiece(t, pos + i, p ? p + i : nullptr, q ? q + i : nullptr, n - i, mark);
            return true;
        });
    if (tallying) addTally(part, t);
}

std::int64_t FileCompare::countDifferences(std::int64_t from, Clock::time_point deadline, Differences& all) {
    from = std::max(from, m_begin);
    if (from < m_start) {
        if (from < m_headEnd) addStretch(all, from, m_headEnd - from, true);
        const std::int64_t none = std::max(from, m_headEnd);
        if (none < m_start) addStretch(all, none, m_start - none, false);
        from = m_start;
    }
    // How many all lists, for the threads walking parts while all takes the ones before: a part walked
    // ahead lists more than is kept, never fewer.
    std::atomic<std::size_t> listed = all.listed.size();
    std::int64_t reached = inRounds<Differences>(
        from, m_both, deadline,
        [&](Differences& part, std::int64_t lo, std::int64_t hi, Lane lane) {
            // At least one, so that a run going on from the part before is seen to.
            part.keep = std::max<std::size_t>(1, all.keep - std::min(all.keep, listed.load()));
            part.sliceLength = all.sliceLength;
            part.slices.assign(all.slices.size(), false);
            countPart(part, lo, hi, lane);
        },
        [&](Differences& part, std::int64_t lo, std::int64_t) {
            merge(all, std::move(part), lo);
            listed = all.listed.size();
            return true;
        });
    if (reached < m_both) return reached;
    const std::int64_t tail = std::max(from, m_both);
    if (tail < m_end) addStretch(all, tail, m_end - tail, true);
    addStretch(all, m_end, 0, false);  // closes a run that reaches the end
    return m_end;
}

std::optional<std::int64_t> FileCompare::realign(std::int64_t at, std::int64_t most, std::size_t agree) {
    std::int64_t reached = 0;
    const auto x = firstDifference(at, Clock::time_point::max(), reached);
    if (!x || agree == 0) return std::nullopt;
    const auto window = static_cast<std::size_t>(most) + agree;
    // This file's bytes from x, and the other's from x + delta - most, as far as each file reaches.
    std::vector<std::uint8_t> mine(window), theirs(2 * static_cast<std::size_t>(most) + agree);
    const std::size_t mineGot = readOrSay(m_files, m_no, *x, mine.data(), mine.size());
    const std::int64_t theirsFrom = *x + m_delta - most;
    const std::int64_t skip = std::max<std::int64_t>(0, -theirsFrom);  // before the other file's start
    const std::size_t theirsGot = skip >= static_cast<std::int64_t>(theirs.size())
                                      ? 0
                                      : readOrSay(m_files, m_otherNo, theirsFrom + skip, theirs.data() + skip,
                                                  theirs.size() - static_cast<std::size_t>(skip));
    const auto have = [&](std::int64_t mineAt, std::int64_t theirsAt) {
        return mineAt >= 0 && theirsAt >= skip &&
               mineAt + static_cast<std::int64_t>(agree) <= static_cast<std::int64_t>(mineGot) &&
               theirsAt + static_cast<std::int64_t>(agree) <= skip + static_cast<std::int64_t>(theirsGot);
    };
    for (std::int64_t s = 1; s <= most; ++s) {
        for (const std::int64_t shift : {s, -s}) {
            // y = x (s > 0) or x - s (s < 0), against the other's y + delta + shift.
            const std::int64_t y = shift > 0 ? 0 : -shift;
            const std::int64_t theirsAt = y + most + shift;
            if (have(y, theirsAt) && std::memcmp(mine.data() + y, theirs.data() + theirsAt, agree) == 0)
                return shift;
        }
    }
    return std::nullopt;
}

}  // namespace zpeek
