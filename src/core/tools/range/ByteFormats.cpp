/*
 * Turns a run of bytes into text for copying, with one helper for each layout that needs more than
 * a character a byte. The switch in formatBytes picks the helper, and the hexadecimal layouts
 * share hexPair, which appends to a string its caller owns.
 */
#include "ByteFormats.h"

#include <openssl/evp.h>

#include <algorithm>

#include "RowText.h"

namespace zpeek {
namespace {

void hexPair(std::string& out, std::uint8_t b, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    out += digits[b >> 4];
    out += digits[b & 15];
}

std::string hexText(const std::uint8_t* bytes, std::size_t n, bool spaced) {
    std::string out;
    // Room for two digits and a space a byte, the most either form needs.
    out.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        if (spaced && i > 0) out += ' ';
        hexPair(out, bytes[i], true);
    }
    return out;
}

std::string cArray(const std::uint8_t* bytes, std::size_t n) {
    std::string out = "unsigned char bytes[" + std::to_string(n) + "] = {";
    for (std::size_t i = 0; i < n; ++i) {
        // Twelve bytes a row: bytes 0, 12, 24 and so on open a new line, the others follow a
        // space.
        out += i % 12 == 0 ? "\n    " : " ";
        out += "0x";
        hexPair(out, bytes[i], false);
        if (i + 1 < n) out += ',';
    }
    return out + (n ? "\n};" : "};");
}

std::string pythonBytes(const std::uint8_t* bytes, std::size_t n) {
    std::string out = "b'";
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = bytes[i];
        // These two are printable but would end the literal or begin an escape, so they are tested
        // before the printable range.
        if (b == '\\' || b == '\'') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b >= 0x20 && b < 0x7f) {
            out += static_cast<char>(b);
        } else {
            out += "\\x";
            hexPair(out, b, false);
        }
    }
    return out + "'";
}

std::string base64(const std::uint8_t* bytes, std::size_t n) {
    // Four characters for every three bytes begun, and one for the NUL that EVP_EncodeBlock writes
    // after its output: 4 bytes need 8 + 1.
    std::string out((n + 2) / 3 * 4 + 1, '\0');
    // One call encodes the whole range; it takes an int length, so a larger one goes in whole blocks.
    std::size_t done = 0, written = 0;
    // A multiple of 3, so only the last block can be padded; padding in the middle would break the
    // text.
    constexpr std::size_t kBlock = 3 << 20;
    while (done < n) {
        const std::size_t take = std::min(kBlock, n - done);
        written += static_cast<std::size_t>(EVP_EncodeBlock(
            reinterpret_cast<unsigned char*>(out.data() + written), bytes + done, static_cast<int>(take)));
        done += take;
    }
    // The count returned leaves out the NUL, so this drops it.
    out.resize(written);
    return out;
}

}  // namespace

std::string formatBytes(const std::uint8_t* bytes, std::size_t n, CopyFormat format) {
    switch (format) {
        case CopyFormat::HexSpaced:
            return hexText(bytes, n, true);
        case CopyFormat::HexPlain:
            return hexText(bytes, n, false);
        case CopyFormat::CArray:
            return cArray(bytes, n);
        case CopyFormat::PythonBytes:
            return pythonBytes(bytes, n);
        case CopyFormat::Base64:
            return base64(bytes, n);
        case CopyFormat::Characters: {
            std::string out(n, ' ');
            for (std::size_t i = 0; i < n; ++i) out[i] = asciiChar(bytes[i]);
            return out;
        }
    }
    return {};
}

}  // namespace zpeek
