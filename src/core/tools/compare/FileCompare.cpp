#include "FileCompare.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "RangeReader.h"

namespace zpeek {
namespace {

constexpr std::size_t kBlock = 64;
const std::uint8_t kZeros[kBlock] = {};

// The byte at i of a piece; a piece without bytes is a hole: zeros.
inline std::uint8_t at(const std::uint8_t* p, std::int64_t i) {
    return p ? p[i] : 0;
}

// How many of the first n bytes of p and q agree before the first that differs.
std::int64_t equalPrefix(const std::uint8_t* p, const std::uint8_t* q, std::int64_t n) {
    if (!p && !q) return n;
    std::int64_t i = 0;
    // Whole blocks at a time while they agree: the library's compare runs at memory speed.
    while (i + static_cast<std::int64_t>(kBlock) <= n &&
           std::memcmp(p ? p + i : kZeros, q ? q + i : kZeros, kBlock) == 0)
        i += kBlock;
    while (i < n && at(p, i) == at(q, i)) ++i;
    return i;
}

// How many of the first n bytes of p and q differ before the first that agrees.
std::int64_t differingPrefix(const std::uint8_t* p, const std::uint8_t* q, std::int64_t n) {
    std::int64_t i = 0;
    while (i < n && at(p, i) != at(q, i)) ++i;
    return i;
}

void markSlices(FileCompare::Differences& all, std::int64_t offset, std::int64_t n) {
    if (all.sliceLength <= 0 || n <= 0) return;
    const std::int64_t last = std::min<std::int64_t>((offset + n - 1) / all.sliceLength,
                                                     static_cast<std::int64_t>(all.slices.size()) - 1);
    for (std::int64_t i = offset / all.sliceLength; i <= last; ++i) all.slices[static_cast<std::size_t>(i)] = true;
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
    m_begin = std::max<std::int64_t>(0, -delta);
    m_both = std::max(m_begin, std::min(m_length, m_otherLength - delta));
    m_end = std::max(m_both, std::max(m_length, m_otherLength - delta));
}

template <typename OnStretch>
std::int64_t FileCompare::walk(std::int64_t from, std::int64_t to, Clock::time_point deadline,
                               OnStretch&& onStretch) {
    if (from >= to) return to;
    RangeReader mine(m_files, m_no, from, to - from, m_chunk);
    RangeReader theirs(m_files, m_otherNo, from + m_delta, to - from, m_chunk);
    RangeReader::Piece a, b;
    std::int64_t aUsed = 0, bUsed = 0;
    for (std::int64_t pos = from; pos < to;) {
        if (aUsed == a.n) a = mine.next(), aUsed = 0;
        if (bUsed == b.n) b = theirs.next(), bUsed = 0;
        const std::int64_t n = std::min(a.n - aUsed, b.n - bUsed);
        const std::uint8_t* p = a.bytes ? a.bytes + aUsed : nullptr;
        const std::uint8_t* q = b.bytes ? b.bytes + bUsed : nullptr;
        for (std::int64_t i = 0; i < n;) {
            const std::int64_t same = equalPrefix(p ? p + i : nullptr, q ? q + i : nullptr, n - i);
            if (same > 0 && !onStretch(pos + i, same, false)) return pos + i + same;
            i += same;
            if (i >= n) break;
            const std::int64_t differ = differingPrefix(p ? p + i : nullptr, q ? q + i : nullptr, n - i);
            if (!onStretch(pos + i, differ, true)) return pos + i + differ;
            i += differ;
        }
        pos += n;
        aUsed += n;
        bUsed += n;
        if (pos < to && Clock::now() >= deadline) return pos;
    }
    return to;
}

std::optional<std::int64_t> FileCompare::firstWhere(std::int64_t from, bool differ,
                                                    Clock::time_point deadline, std::int64_t& reached) {
    from = std::max(from, m_begin);
    std::optional<std::int64_t> found;
    reached = walk(from, m_both, deadline, [&](std::int64_t offset, std::int64_t, bool differs) {
        if (differs == differ) found = offset;
        return differs != differ;
    });
    if (found) return found;
    if (reached < m_both) return std::nullopt;
    // Past the shorter file every byte differs: one has it, the other does not.
    reached = m_end;
    if (differ && std::max(from, m_both) < m_end) return std::max(from, m_both);
    return std::nullopt;
}

std::optional<std::int64_t> FileCompare::lastWhere(std::int64_t before, bool differ, Clock::time_point deadline,
                                                   std::int64_t& reached) {
    before = std::min(before, m_end);
    if (before > m_both) {
        if (differ) return reached = before - 1;  // the tail past the shorter file differs throughout
        before = m_both;
    }
    // Back a chunk at a time, each walked forwards for its last such offset.
    for (std::int64_t hi = before; hi > m_begin;) {
        const std::int64_t lo = std::max(m_begin, hi - static_cast<std::int64_t>(m_chunk));
        std::optional<std::int64_t> found;
        walk(lo, hi, Clock::time_point::max(), [&](std::int64_t offset, std::int64_t n, bool differs) {
            if (differs == differ) found = offset + n - 1;
            return true;
        });
        reached = hi = lo;
        if (found) return found;
        if (hi > m_begin && Clock::now() >= deadline) return std::nullopt;
    }
    reached = m_begin;
    return std::nullopt;
}

FileCompare::Page FileCompare::page(std::int64_t start, std::size_t n) {
    const auto count = static_cast<std::int64_t>(n);
    // Which of the n offsets a file has bytes at (its offset x + shift within its length), read.
    const auto bytesOf = [&](int no, std::int64_t length, std::int64_t shift, std::vector<std::uint8_t>& bytes) {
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

std::int64_t FileCompare::countDifferences(std::int64_t from, Clock::time_point deadline, Differences& all) {
    from = std::max(from, m_begin);
    auto add = [&](std::int64_t offset, std::int64_t n, bool differ) {
        if (differ) {
            all.bytes += n;
            markSlices(all, offset, n);
            if (!all.openRun) all.openRun = offset;
        } else if (all.openRun) {
            ++all.runs;
            if (all.listed.size() < all.keep) all.listed.push_back({*all.openRun, offset - *all.openRun});
            all.openRun.reset();
        }
        return true;
    };
    std::int64_t reached = walk(from, m_both, deadline, add);
    if (reached < m_both) return reached;
    const std::int64_t tail = std::max(from, m_both);
    if (tail < m_end) add(tail, m_end - tail, true);
    add(m_end, 0, false);  // closes a run that reaches the end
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
