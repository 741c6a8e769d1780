#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "FileHandles.h"
#include "ReadWay.h"

namespace zpeek {

// Walks bytes [offset, offset + length) of an open file in pieces: the data read a chunk at a time, and
// the holes of a sparse file told as runs of zeros without being read. Every tool that takes a range
// through (the checksums, Save Selection, the statistics) walks it this way.
class RangeReader {
public:
    struct Piece {
        const std::uint8_t* bytes = nullptr;  // nullptr: a hole, n zero bytes
        std::int64_t n = 0;                   // 0: the range is all walked
        bool mapped = false;                  // bytes a map holds: touch them inside touchMapped
    };

    // Negative offsets and lengths count as 0. buffer: chunk bytes the caller keeps for reader after
    // reader (none: the reader makes its own), so that a walk in many short ranges does not make fresh
    // memory for each.
    RangeReader(FileHandles& files, int no, std::int64_t offset, std::int64_t length,
                std::size_t chunk = 1 << 20, std::uint8_t* buffer = nullptr);
    // With way, data may come mapped instead where way finds it cheaper: windows of up to window bytes,
    // handed out step bytes at a time, each held in memory until the next call.
    void mapBy(ReadWay* way, std::size_t window, std::size_t step) {
        m_way = way;
        m_window = window;
        m_step = std::max<std::size_t>(1, step);
    }

    // The next piece: at most a chunk of data, or a hole of at most maxHole bytes. Throws ReadError when
    // a read fails or the file ends before the range does.
    Piece next(std::int64_t maxHole = INT64_MAX);
    // Where the range starts.
    std::int64_t offset() const { return m_offset; }
    // Bytes walked so far, and in all.
    std::int64_t walked() const { return m_walked; }
    std::int64_t length() const { return m_length; }
    bool done() const { return m_walked >= m_length; }

private:
    // The next step of the window mapped at at (a new window where at is past it), or nothing when the
    // bytes are to be read.
    Piece fromMap(std::int64_t at, std::int64_t dataTo);

    FileHandles& m_files;
    int m_no;
    std::int64_t m_offset, m_length, m_walked = 0;
    std::size_t m_chunk;
    std::uint8_t* m_given;                     // the caller's buffer, or none
    std::unique_ptr<std::uint8_t[]> m_buffer;  // else made at the first read, so that holes cost no memory
    FileHandles::Extent m_extent{0, 0};        // the data found last
    ReadWay* m_way = nullptr;
    std::size_t m_window = 0, m_step = 1;
    std::unique_ptr<MappedBytes> m_map;      // the window mapped now
    std::int64_t m_mapAt = 0, m_mapEnd = 0;  // the file's offsets it maps
    std::size_t m_heldAt = 0, m_held = 0;    // the part of it handed out last, to let go at the next call
};

}  // namespace zpeek
