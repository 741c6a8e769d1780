/*
 * Reads bytes, integers and bit fields from a stretch of a file or from a buffer in memory through
 * one interface. Positions are relative to the stream: copy adds m_base, then goes to the shared
 * buffer or to the block cache. The reads check their length with need first, so one past the end
 * throws before the position moves. A substream shares the buffer or cache of its parent and has
 * its own base, size and position. Bits left of a partly read byte wait in m_bits until a
 * byte-wise read or a seek drops them.
 */
#include "KsStream.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "DeflatedSize.h"
#include "FileHandles.h"
#include "KsError.h"

namespace zpeek::ks {

// A few blocks of one file, shared by the streams over its stretches, so that a walk over many small
// structs reads each block once.
class FileWindowCache {
public:
    FileWindowCache(FileHandles& files, int no) : m_files(files), m_no(no) {}

    // Goes block by block, so a range may cross block borders: for offset 70000 the block starts
    // at 65536, at is 4464 and the first piece is at most 61072 bytes.
    void copy(std::int64_t offset, std::uint8_t* out, std::size_t n) {
        while (n > 0) {
            const Block& b = block(offset / kBlock * kBlock);
            const std::size_t at = static_cast<std::size_t>(offset - b.offset);
            const std::size_t take = std::min(n, b.length > at ? b.length - at : 0);
            // A block may hold fewer bytes than kBlock; where it has none at this offset the loop
            // could not advance, so it ends with an error.
            if (take == 0)
                throw KsError(ErrorKind::EndOfStream, "the file ends before the stream does", offset);
            std::memcpy(out, b.data.data() + at, take);
            out += take, offset += static_cast<std::int64_t>(take), n -= take;
        }
    }

private:
    static constexpr std::int64_t kBlock = 64 << 10;
    struct Block {
        std::int64_t offset = -1;
        std::size_t length = 0;
        std::vector<std::uint8_t> data;
        std::uint64_t used = 0;
    };

    // Finds the block that starts at offset, or reads it over the least recently used one; blocks
    // never filled have used 0 and go first. The reference is good only until the next call, which
    // may overwrite that block.
    const Block& block(std::int64_t offset) {
        Block* oldest = &m_blocks[0];
        for (Block& b : m_blocks) {
            if (b.offset == offset) {
                b.used = ++m_clock;
                return b;
            }
            if (b.used < oldest->used) oldest = &b;
        }
        oldest->data.resize(static_cast<std::size_t>(kBlock));
        // Cleared before the read, so that if it throws, partly overwritten data cannot be found
        // under the block's former offset.
        oldest->offset = -1;
        oldest->length = readOrSay(m_files, m_no, offset, oldest->data.data(), oldest->data.size());
        oldest->offset = offset;
        oldest->used = ++m_clock;
        return *oldest;
    }

    FileHandles& m_files;
    int m_no;
    std::array<Block, 4> m_blocks;
    std::uint64_t m_clock = 0;
};

std::shared_ptr<KsStream> KsStream::overFile(FileHandles& files, int no, std::int64_t base,
                                             std::int64_t size) {
    std::shared_ptr<KsStream> s(new KsStream);
    s->m_cache = std::make_shared<FileWindowCache>(files, no);
    s->m_base = base;
    s->m_size = size;
    return s;
}

std::shared_ptr<KsStream> KsStream::overBytes(std::string bytes) {
    std::shared_ptr<KsStream> s(new KsStream);
    s->m_size = static_cast<std::int64_t>(bytes.size());
    s->m_memory = std::make_shared<const std::string>(std::move(bytes));
    return s;
}

void KsStream::seek(std::int64_t pos) {
    // A pos equal to m_size is accepted and puts the stream at its end. The error's offset is
    // clamped so that it stays within the stretch.
    if (pos < 0 || pos > m_size)
        throw KsError(
            ErrorKind::EndOfStream,
            "seek to " + std::to_string(pos) + " outside the stream of " + std::to_string(m_size) + " bytes",
            fileOffset(std::clamp<std::int64_t>(pos, 0, m_size)));
    m_pos = pos;
    alignToByte();
}

void KsStream::need(std::int64_t n) const {
    // Compares n with what is left instead of adding it to m_pos, a sum that a huge n could
    // overflow.
    if (n < 0 || n > m_size - m_pos)
        throw KsError(ErrorKind::EndOfStream,
                      "wanted " + std::to_string(n) + " bytes, " + std::to_string(m_size - m_pos) + " left",
                      fileOffset(m_pos));
}

void KsStream::copy(std::int64_t from, std::uint8_t* out, std::size_t n) const {
    if (m_memory)
        std::memcpy(out, m_memory->data() + m_base + from, n);
    else
        m_cache->copy(m_base + from, out, n);
}

std::string KsStream::readBytes(std::int64_t n) {
    alignToByte();
    need(n);
    std::string out(static_cast<std::size_t>(n), '\0');
    copy(m_pos, reinterpret_cast<std::uint8_t*>(out.data()), out.size());
    m_pos += n;
    return out;
}

std::uint64_t KsStream::readUnsigned(int bytes, bool littleEndian) {
    alignToByte();
    need(bytes);
    // Holds at most 8 bytes, so bytes must not exceed that. The bytes 01 02 give 0x0201 in little
    // endian and 0x0102 in big endian.
    std::uint8_t b[8];
    copy(m_pos, b, static_cast<std::size_t>(bytes));
    m_pos += bytes;
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint64_t>(b[littleEndian ? i : bytes - 1 - i]) << (8 * i);
    return v;
}

std::uint64_t KsStream::readBits(int n, bool littleEndianBits) {
    // Only whole bytes that the leftover bits cannot cover are fetched: with 5 bits left, n = 12
    // needs 7 more bits, so one byte. With 7 left, n = 64 needs 8 bytes and 71 bits are held at
    // once, which is why m_bits is wider than 64.
    const int bytesNeeded = (std::max(0, n - m_bitsLeft) + 7) / 8;
    need(bytesNeeded);
    for (int i = 0; i < bytesNeeded; ++i) {
        std::uint8_t b;
        copy(m_pos++, &b, 1);
        if (littleEndianBits)
            m_bits |= static_cast<unsigned __int128>(b) << m_bitsLeft;
        else
            m_bits = (m_bits << 8) | b;
        m_bitsLeft += 8;
    }
    const unsigned __int128 mask = (static_cast<unsigned __int128>(1) << n) - 1;
    std::uint64_t v;
    // Little endian takes the lowest bits first, big endian the highest: 3 bits of 0xB4 give 4 and
    // leave 0x16, or give 5 and leave 0x14.
    if (littleEndianBits) {
        v = static_cast<std::uint64_t>(m_bits & mask);
        m_bits >>= n;
    } else {
        v = static_cast<std::uint64_t>((m_bits >> (m_bitsLeft - n)) & mask);
    }
    m_bitsLeft -= n;
    if (!littleEndianBits) m_bits &= (static_cast<unsigned __int128>(1) << m_bitsLeft) - 1;
    return v;
}

// The result is a position in this stream, not a distance from pos, and the stream does not move.
std::optional<std::int64_t> KsStream::find(std::uint8_t term, std::int64_t limit) {
    const std::int64_t end = std::min(m_size, m_pos + limit);
    std::uint8_t chunk[4096];
    for (std::int64_t at = m_pos; at < end;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(sizeof chunk, end - at));
        copy(at, chunk, n);
        if (const void* hit = std::memchr(chunk, term, n))
            return at + (static_cast<const std::uint8_t*>(hit) - chunk);
        at += static_cast<std::int64_t>(n);
    }
    return std::nullopt;
}

std::optional<std::int64_t> KsStream::deflatedSize() const {
    return zpeek::deflatedSize([this](std::int64_t at, std::uint8_t* buf, std::size_t n) {
               // Here at counts from m_pos; the clamp makes take 0 at the stream's end, so the
               // inflating never reads beyond this stretch.
               const auto take = static_cast<std::size_t>(
                   std::clamp<std::int64_t>(m_size - m_pos - at, 0, static_cast<std::int64_t>(n)));
               copy(m_pos + at, buf, take);
               return take;
           })
        .compressed;
}

std::shared_ptr<KsStream> KsStream::substream(std::int64_t n) const {
    need(n);
    std::shared_ptr<KsStream> s(new KsStream);
    s->m_memory = m_memory;
    s->m_cache = m_cache;
    // Bases add up, so nested substreams still map straight to the file or buffer: base 100 at
    // position 20 gives a substream with base 120.
    s->m_base = m_base + m_pos;
    s->m_size = n;
    return s;
}

}  // namespace zpeek::ks
