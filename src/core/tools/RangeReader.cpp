#include "RangeReader.h"

#include <algorithm>

namespace zpeek {

RangeReader::RangeReader(FileHandles& files, int no, std::int64_t offset, std::int64_t length,
                         std::size_t chunk, std::uint8_t* buffer)
    : m_files(files),
      m_no(no),
      m_offset(std::max<std::int64_t>(0, offset)),
      m_length(std::max<std::int64_t>(0, length)),
      m_chunk(std::max<std::size_t>(1, chunk)),
      m_given(buffer) {}

RangeReader::Piece RangeReader::next(std::int64_t maxHole) {
    if (m_held > 0) {
        m_map->drop(m_heldAt, m_held);
        m_held = 0;
    }
    if (done()) return {};
    const std::int64_t at = m_offset + m_walked;
    const std::int64_t left = m_length - m_walked;
    // The file system is asked again only past the data it told of last.
    if (at < m_extent.dataFrom || at >= m_extent.dataTo) m_extent = m_files.dataExtent(m_no, at);
    const FileHandles::Extent x = m_extent;
    if (x.dataFrom > at) {
        // A hole reads as zeros, as far as the file still reaches.
        const std::int64_t n = std::min({left, x.dataFrom - at, std::max<std::int64_t>(1, maxHole)});
        const std::int64_t length = m_files.length(m_no);
        if (length < at + n) throw ReadError("the file ends before the range does", length);
        m_walked += n;
        return {nullptr, n};
    }
    if (m_way && m_window > 0)
        if (const Piece mapped = fromMap(at, std::min(x.dataTo, at + left)); mapped.n > 0) return mapped;
    const auto want =
        static_cast<std::size_t>(std::min({left, x.dataTo - at, static_cast<std::int64_t>(m_chunk)}));
    // Not zero-filled: the read writes what is looked at.
    if (!m_given && !m_buffer) m_buffer.reset(new std::uint8_t[m_chunk]);
    std::uint8_t* into = m_given ? m_given : m_buffer.get();
    const auto t0 = ReadWay::Clock::now();
    const std::size_t got = readOrSay(m_files, m_no, at, into, std::max<std::size_t>(1, want));
    if (m_way) m_way->took(false, static_cast<std::int64_t>(got), ReadWay::Clock::now() - t0);
    if (got == 0) throw ReadError("the file ends before the range does", at);
    m_walked += static_cast<std::int64_t>(got);
    return {into, static_cast<std::int64_t>(got)};
}

RangeReader::Piece RangeReader::fromMap(std::int64_t at, std::int64_t dataTo) {
    if (!m_map || at < m_mapAt || at >= m_mapEnd) {
        m_map.reset();
        if (!m_way->mapNext()) return {};
        const auto n = static_cast<std::size_t>(std::min(dataTo - at, static_cast<std::int64_t>(m_window)));
        m_map = m_files.map(m_no, at, n);
        if (!m_map) {
            m_way->took(true, 0, {});
            return {};
        }
        m_mapAt = at;
        m_mapEnd = at + static_cast<std::int64_t>(n);
    }
    const auto offset = static_cast<std::size_t>(at - m_mapAt);
    // Steps that start at a multiple of step in the file, as the page cache's large folios do, so that
    // one is brought in and let go whole.
    const auto step = static_cast<std::int64_t>(m_step);
    const auto n = static_cast<std::size_t>(std::min({m_mapEnd, dataTo, (at / step + 1) * step}) - at);
    const auto t0 = ReadWay::Clock::now();
    const bool brought = m_map->bring(offset, n);
    m_way->took(true, brought ? static_cast<std::int64_t>(n) : 0, ReadWay::Clock::now() - t0);
    if (!brought) {
        m_map.reset();  // read instead, which tells a file that ends too soon
        return {};
    }
    m_heldAt = offset;
    m_held = n;
    m_walked += static_cast<std::int64_t>(n);
    return {m_map->data() + offset, static_cast<std::int64_t>(n), true};
}

}  // namespace zpeek
