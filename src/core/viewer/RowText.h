#pragma once

#include <cstdint>
#include <string>

namespace zpeek {

// The character a byte shows as in the character row: itself, except 0 and 9 (tab) which show as a space.
constexpr char asciiChar(std::uint8_t b) {
    return (b == 0 || b == 9) ? ' ' : static_cast<char>(b);
}
// The upper-case hexadecimal digit of a value 0..15.
constexpr char hexDigit(unsigned v) {
    return "0123456789ABCDEF"[v & 15];
}

// Rounds half to even, as the viewer's real-to-integer conversions do.
double roundHalfEven(double v);
// Rounds half to even and clamps into the 16-bit signed range.
std::int16_t roundToInt16(double v);

// Digits of n grouped in threes with sep ("1,048,576"); 0 and negative numbers show as an empty text
// for 0 and with a leading "-" otherwise.
std::string groupedNumber(std::int64_t n, const std::string& sep);
// n in upper-case hexadecimal after "0x", a negative one after "-0x" ("0x4D2", "-0x3").
std::string signedHex(std::int64_t n);

}  // namespace zpeek
