#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zpeek {
class FileHandles;
}

namespace zpeek::ks {

class FileWindowCache;

// A stream a format reads from: a stretch of the file (read through a few cached blocks, never held
// whole) or bytes in memory (a processed or terminated field's). Reads past its end throw KsError
// (end of stream) and leave the position where it was.
class KsStream {
public:
    static std::shared_ptr<KsStream> overFile(FileHandles& files, int no, std::int64_t base,
                                              std::int64_t size);
    static std::shared_ptr<KsStream> overBytes(std::string bytes);

    std::int64_t pos() const { return m_pos; }
    // The position in bits, before the bits of a partly read byte that are left.
    std::int64_t bitPos() const { return m_pos * 8 - m_bitsLeft; }
    std::int64_t size() const { return m_size; }
    bool eof() const { return m_pos >= m_size && m_bitsLeft == 0; }
    // Moves to pos (0..size); a seek drops any bits left of a partly read byte.
    void seek(std::int64_t pos);
    // The file offset of the stream's pos, or -1 when its bytes are not the file's.
    std::int64_t fileOffset(std::int64_t pos) const { return m_memory ? -1 : m_base + pos; }

    std::string readBytes(std::int64_t n);
    std::uint64_t readUnsigned(int bytes, bool littleEndian);
    std::uint64_t readBits(int n, bool littleEndianBits);
    void alignToByte() { m_bitsLeft = 0, m_bits = 0; }
    // Where the stream is, bits of a partly read byte included, to come back to.
    struct Place {
        std::int64_t pos = 0;
        unsigned __int128 bits = 0;
        int bitsLeft = 0;
    };
    Place place() const { return {m_pos, m_bits, m_bitsLeft}; }
    void restore(const Place& p) { m_pos = p.pos, m_bits = p.bits, m_bitsLeft = p.bitsLeft; }
    // Where byte term is first found from pos on, within limit bytes; nothing when it is not there.
    std::optional<std::int64_t> find(std::uint8_t term, std::int64_t limit);
    // How many bytes from pos on hold one raw deflate stream (RFC 1951), found by inflating them (what
    // they inflate to is not kept); nothing where they do not inflate to the stream's end.
    std::optional<std::int64_t> deflatedSize() const;
    // A stream over the next n bytes (not moving this one).
    std::shared_ptr<KsStream> substream(std::int64_t n) const;

private:
    KsStream() = default;
    void need(std::int64_t n) const;
    void copy(std::int64_t from, std::uint8_t* out, std::size_t n) const;

    std::shared_ptr<FileWindowCache> m_cache;  // for a file's stretch
    std::shared_ptr<const std::string> m_memory;
    std::int64_t m_base = 0, m_size = 0, m_pos = 0;
    unsigned __int128 m_bits = 0;
    int m_bitsLeft = 0;
};

}  // namespace zpeek::ks
