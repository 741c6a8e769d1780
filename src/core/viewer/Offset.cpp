/*
 * Turns typed text into a byte offset: parseOffset trims it, picks the base from a "0x" prefix,
 * and number builds the value digit by digit, giving nullopt at the first character that doesn't
 * fit.
 */
#include "Offset.h"

#include <limits>

namespace zpeek {
namespace {

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

int digitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

// The digits of text in base, skipping sep wherever it stands between digits.
std::optional<std::int64_t> number(const std::string& text, int base, const std::string& sep) {
    std::int64_t n = 0;
    bool any = false;
    for (std::size_t i = 0; i < text.size();) {
        // A separator is skipped only after a digit and with text left behind it, so ",5" and "5,"
        // both fail.
        if (any && !sep.empty() && text.compare(i, sep.size(), sep) == 0 && i + sep.size() < text.size()) {
            i += sep.size();
            continue;
        }
        const int d = digitValue(text[i], base);
        // Tested before multiplying, since signed overflow is undefined: 922337203685477580 may
        // still take a 7 but not an 8.
        if (d < 0 || n > (std::numeric_limits<std::int64_t>::max() - d) / base) return std::nullopt;
        n = n * base + d;
        any = true;
        ++i;
    }
    return any ? std::optional(n) : std::nullopt;
}

}  // namespace

std::optional<std::int64_t> parseOffset(const std::string& text, const std::string& sep) {
    const std::string t = trimmed(text);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return number(t.substr(2), 16, "");
    if (const auto n = number(t, 10, sep)) return n;
    // With sep ".", "1,234" fails above and is read here as 1234.
    return sep == "," ? std::nullopt : number(t, 10, ",");
}

}  // namespace zpeek
