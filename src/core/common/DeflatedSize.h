#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace zpeek {

// How far one raw deflate stream (RFC 1951) runs through some bytes, found by inflating them; what they
// inflate to is not kept.
struct DeflatedSize {
    std::optional<std::int64_t> compressed;  // the bytes the stream takes; nothing where it does not end
    std::uint64_t inflated = 0;              // the bytes it gave before it ended or broke off
};

// The deflate stream at the start of the bytes read(at, buf, n) gives: up to n of them from offset at into
// buf, how many (0 at their end).
template <typename Read>
DeflatedSize deflatedSize(Read&& read) {
    DeflatedSize out;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return out;
    std::vector<std::uint8_t> in(64 << 10), room(256 << 10);
    std::int64_t at = 0;
    int r = Z_OK;
    while (r == Z_OK) {
        const std::size_t n = read(at, in.data(), in.size());
        if (n == 0) break;
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
        while (z.avail_in > 0 && r == Z_OK) {
            z.next_out = room.data();
            z.avail_out = static_cast<uInt>(room.size());
            r = inflate(&z, Z_NO_FLUSH);
        }
        if (r == Z_BUF_ERROR && z.avail_in == 0) r = Z_OK;  // it wants the next bytes
        at += static_cast<std::int64_t>(n - z.avail_in);
    }
    out.inflated = z.total_out;
    if (r == Z_STREAM_END) out.compressed = at;
    inflateEnd(&z);
    return out;
}

}  // namespace zpeek
