#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zpeek {

// One line of the data inspector: what the bytes at a position mean read as one kind of value.
struct ByteValue {
    std::string name;  // "Unsigned 32", "Float 64", "UTF-8", ...
    std::string text;  // the value; empty when the value needs bytes past the end of the file
};

// The most bytes any value reads.
inline constexpr std::size_t kInspectedBytes = 8;

// The bytes from a position (as many as the file has there, up to kInspectedBytes) read as unsigned and
// signed integers of 8, 16, 32 and 64 bits, floats of 32 and 64 bits (in the given byte order), the
// first byte in binary, the UTF-8 character starting there ("U+00E9 é"; "not UTF-8" for a byte that
// starts none) and a 32 and 64-bit Unix time in UTC ("out of range" past year 9999 or before year 1).
// A value for which bytes are missing has an empty text, never one made of bytes not in the file.
std::vector<ByteValue> inspectBytes(const std::uint8_t* bytes, std::size_t available, bool bigEndian);

}  // namespace zpeek
