/*
 * Rounds and formats numbers for display, without shared state. Both formatters take the magnitude
 * as unsigned and put the sign on last, so the lowest 64-bit value, whose negation doesn't fit a
 * signed number, works too.
 */
#include "RowText.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace zpeek {

double roundHalfEven(double v) {
    // nearbyint follows the current rounding mode, which the program never changes from to-nearest-even.
    return std::nearbyint(v);
}

std::int16_t roundToInt16(double v) {
    const double r = roundHalfEven(v);
    // Written negated so that NaN, which fails every ordered comparison, also gives -32768 and
    // never reaches the cast.
    if (!(r >= std::numeric_limits<std::int16_t>::min())) return std::numeric_limits<std::int16_t>::min();
    if (r > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(r);
}

std::string groupedNumber(std::int64_t n, const std::string& sep) {
    if (n == 0) return {};
    const bool negative = n < 0;
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string digits = std::to_string(u);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes where a multiple of three digits remains: 1048576 gets one before index
        // 1 and index 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string signedHex(std::int64_t n) {
    std::uint64_t u = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string digits;
    // The body runs once even for 0, giving "0x0".
    do {
        digits.insert(digits.begin(), hexDigit(static_cast<unsigned>(u & 15)));
        u >>= 4;
    } while (u != 0);
    std::string out = n < 0 ? "-0x" : "0x";
    return out + digits;
}

}  // namespace zpeek
