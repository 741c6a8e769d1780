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
    if (done()) return {};
    const std::int64_t at = m_offset + m_walked;
    const std::int64_t left = m_length - m_walked;
    const FileHandles::Extent x = m_files.dataExtent(m_no, at);
    if (x.dataFrom > at) {
        // A hole reads as zeros, as far as the file still reaches.
        const std::int64_t n = std::min({left, x.dataFrom - at, std::max<std::int64_t>(1, maxHole)});
        const std::int64_t length = m_files.length(m_no);
        if (length < at + n) throw ReadError("the file ends before the range does", length);
        m_walked += n;
        return {nullptr, n};
    }
    m_map.reset();
    if (m_way && m_mapUpTo > 0 && m_way->mapNext()) {
        const auto n =
            static_cast<std::size_t>(std::min({left, x.dataTo - at, static_cast<std::int64_t>(m_mapUpTo)}));
        const auto t0 = ReadWay::Clock::now();
        m_map = m_files.map(m_no, at, n);
        m_way->took(true, m_map ? static_cast<std::int64_t>(n) : 0, ReadWay::Clock::now() - t0);
        if (m_map) {
            m_walked += static_cast<std::int64_t>(n);
            return {m_map.get(), static_cast<std::int64_t>(n), true};
        }
    }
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

}  // namespace zpeek
