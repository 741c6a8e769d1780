#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zpeek {

// The ways bytes can be copied out as text.
enum class CopyFormat {
    HexSpaced,    // 4D 5A 90
    HexPlain,     // 4D5A90
    CArray,       // unsigned char bytes[] = { 0x4d, 0x5a, 0x90 };
    PythonBytes,  // b'MZ\x90'
    Base64,       // TVqQ
    Characters,   // the bytes as the character row shows them (0 and 9 as spaces)
};

constexpr int kCopyFormats = 6;

// bytes[0, n) in format; an empty range gives the format's empty form ("", "b''", an empty array).
std::string formatBytes(const std::uint8_t* bytes, std::size_t n, CopyFormat format);

}  // namespace zpeek
