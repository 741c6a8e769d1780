/*
 * Turns what the user typed into a pattern the scanner can run, or into a message that says what
 * is wrong with it. makeFindPattern picks the path by kind. Hex, text and number requests all end
 * as one set of accepted byte values per pattern byte, in file order, which goes to
 * SearchPattern::ofBytes; a regular expression goes to RegexPattern instead. Errors travel back as
 * strings in the result rather than as exceptions, and no state is kept between calls.
 * findDescription words the same request for display and checks nothing.
 */
#include "FindPattern.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace zpeek {
namespace {

using Sets = std::vector<std::bitset<256>>;

std::bitset<256> exactly(unsigned b) {
    std::bitset<256> s;
    // The mask keeps the index in range: bitset::set throws for 256 and above.
    s.set(b & 0xFF);
    return s;
}

// The byte b, and its other case where it is a letter A-Z or a-z and case does not matter.
std::bitset<256> letter(unsigned b, bool matchCase) {
    std::bitset<256> s = exactly(b);
    // The two cases of an ASCII letter differ in bit 0x20 alone: 'A' is 0x41, 'a' is 0x61. The
    // range checks keep other bytes, such as '@' and '`', from being paired the same way.
    if (!matchCase && ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))) s.set(b ^ 0x20);
    return s;
}

FindPattern failed(std::string why) {
    return {std::nullopt, nullptr, std::move(why)};
}

// Reduces the text to bare digits first, so spaces may fall anywhere, even inside a byte: "4 1" is
// the byte 41. The digits are then taken in pairs.
FindPattern hexPattern(const std::string& text) {
    std::string digits;
    for (const char c : text) {
        if (c == ' ' || c == '\t') continue;
        if (hexValue(c) < 0 && c != '?' && c != '*')
            return failed(std::string("'") + c + "' is not a hex digit, nor ? or * for any digit");
        // Both wildcards become '?', for which hexValue is negative; the pairing below knows a
        // wildcard by that sign.
        digits += c == '*' ? '?' : c;
    }
    if (digits.empty()) return failed("The pattern is empty");
    if (digits.size() % 2 != 0)
        return failed("A byte takes two hex digits: the pattern has an odd number of them");
    Sets sets;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        std::bitset<256> s;
        const int hi = hexValue(digits[i]), lo = hexValue(digits[i + 1]);
        for (unsigned b = 0; b < 256; ++b)
            if ((hi < 0 || static_cast<unsigned>(hi) == b >> 4) &&
                (lo < 0 || static_cast<unsigned>(lo) == (b & 15)))
                s.set(b);
        sets.push_back(s);
    }
    return {SearchPattern::ofBytes(std::move(sets)), nullptr, {}};
}

// The code points of UTF-8 text; nothing when it is not UTF-8.
std::optional<std::vector<char32_t>> codePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell how many continuation bytes follow; a stray continuation
        // byte or F8 and above gives -1.
        const int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The last continuation byte must lie inside the text, or the loop below would read past
        // its end.
        if (more < 0 || (more > 0 && i + static_cast<std::size_t>(more) >= text.size())) return std::nullopt;
        // The mask drops the length bits of the lead byte: 1F, 0F or 07 for one, two or three
        // bytes to follow.
        char32_t cp = more == 0 ? c : c & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            const auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((n >> 6) != 2) return std::nullopt;
            cp = (cp << 6) | (n & 0x3F);
        }
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // Refuses code points written longer than needed (C0 80 decodes to 0, below the 0x80 a
        // two-byte form starts at), surrogates, and values past the last code point.
        if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += static_cast<std::size_t>(more) + 1;
    }
    return out;
}

FindPattern textPattern(const FindRequest& r) {
    if (r.text.empty()) return failed("The pattern is empty");
    Sets sets;
    if (r.encoding == TextEncoding::Cp437 || r.encoding == TextEncoding::Utf8) {
        // The decoded points are used as a check here; the pattern takes the text's bytes as they
        // stand.
        if (r.encoding == TextEncoding::Utf8 && !codePoints(r.text))
            return failed("The text is not valid UTF-8");
        for (const char c : r.text) sets.push_back(letter(static_cast<unsigned char>(c), r.matchCase));
    } else {
        const auto points = codePoints(r.text);
        if (!points) return failed("The text is not valid UTF-8");
        std::vector<char16_t> units;
        for (const char32_t cp : *points) {
            if (cp < 0x10000) {
                units.push_back(static_cast<char16_t>(cp));
            } else {
                // Above FFFF a code point takes two units: 1F600 less 10000 is F600, whose upper
                // bits give D83D and lower ten bits DE00.
                units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            }
        }
        for (const char16_t u : units) {
            // Case is folded only where the high byte is zero. The unit 0141 has the low byte 41,
            // but it is not the letter A and must match exactly.
            const std::bitset<256> low = u < 0x100 ? letter(u, r.matchCase) : exactly(u & 0xFF);
            const std::bitset<256> high = exactly(u >> 8);
            sets.push_back(r.encoding == TextEncoding::Utf16Le ? low : high);
            sets.push_back(r.encoding == TextEncoding::Utf16Le ? high : low);
        }
    }
    // Counted after encoding, so UTF-16 text reaches the limit at 2,048 units.
    if (sets.size() > kFindLongest) return failed("The pattern is longer than 4,096 bytes");
    return {SearchPattern::ofBytes(std::move(sets)), nullptr, {}};
}

// The size sets both the range check and the number of bytes written. The name carries its article
// because it is set into messages and descriptions as it is.
struct TypeInfo {
    const char* name;
    int bytes;
    bool isSigned, isFloat;
};

TypeInfo info(NumberType t) {
    switch (t) {
        case NumberType::I8:
            return {"an 8-bit signed integer", 1, true, false};
        case NumberType::U8:
            return {"an 8-bit unsigned integer", 1, false, false};
        case NumberType::I16:
            return {"a 16-bit signed integer", 2, true, false};
        case NumberType::U16:
            return {"a 16-bit unsigned integer", 2, false, false};
        case NumberType::I32:
            return {"a 32-bit signed integer", 4, true, false};
        case NumberType::U32:
            return {"a 32-bit unsigned integer", 4, false, false};
        case NumberType::I64:
            return {"a 64-bit signed integer", 8, true, false};
        case NumberType::U64:
            return {"a 64-bit unsigned integer", 8, false, false};
        case NumberType::F32:
            return {"a 32-bit float", 4, true, true};
        case NumberType::F64:
            return {"a 64-bit float", 8, true, true};
    }
    return {"a number", 1, false, false};
}

const char* encodingName(TextEncoding e) {
    switch (e) {
        case TextEncoding::Cp437:
            return "CP437";
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::Utf16Le:
            return "UTF-16LE";
        case TextEncoding::Utf16Be:
            return "UTF-16BE";
    }
    return "";
}

// The limits as shown in the error message: for 8 signed bits top is 127, giving "-128 to 127".
// The 64-bit unsigned case is apart because shifting a 64-bit value by 64 is undefined.
std::string range(const TypeInfo& t) {
    const int bits = 8 * t.bytes;
    if (!t.isSigned)
        return "0 to " + std::to_string(bits == 64 ? UINT64_MAX : (std::uint64_t{1} << bits) - 1);
    const std::uint64_t top = (std::uint64_t{1} << (bits - 1)) - 1;
    // Appended rather than added to a literal: GCC 12 warns of an overlap there that cannot be.
    std::string text(1, '-');
    text += std::to_string(top + 1);
    text += " to ";
    text += std::to_string(top);
    return text;
}

// Writes the low n bytes of bits, lowest first unless bigEndian: 0x1234 in two bytes is 34 12, or
// 12 34. Higher bits are dropped, which numberBytes relies on for negative numbers.
std::string bytesOf(std::uint64_t bits, int n, bool bigEndian) {
    std::string out(static_cast<std::size_t>(n), '\0');
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(bigEndian ? n - 1 - i : i)] = static_cast<char>(bits >> (8 * i));
    return out;
}

}  // namespace

NumberBytes numberBytes(const std::string& value, NumberType type, bool bigEndian) {
    const TypeInfo t = info(type);
    std::string v = value;
    while (!v.empty() && v.front() == ' ') v.erase(v.begin());
    while (!v.empty() && v.back() == ' ') v.pop_back();
    if (v.empty()) return {{}, "The number is empty"};
    const char* end = v.data() + v.size();
    if (t.isFloat) {
        double d = 0;
        const auto [at, ec] = std::from_chars(v.data(), end, d);
        // Parsing must use up the whole text, so "1.5x" is refused rather than read as 1.5.
        if (ec != std::errc() || at != end) return {{}, "'" + value + "' is not a number"};
        if (std::isnan(d)) return {{}, "Not-a-number has many encodings: give a number"};
        if (type == NumberType::F32) {
            // Must come before the narrowing below, which is undefined for a finite value out of
            // float's range. Infinity passes, since a float can hold it.
            if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
                return {{}, value + " does not fit " + t.name};
            // The value is rounded to the nearest float first, so 0.1 searches for the bytes CD CC
            // CC 3D in little-endian order.
            return {bytesOf(std::bit_cast<std::uint32_t>(static_cast<float>(d)), 4, bigEndian), {}};
        }
        return {bytesOf(std::bit_cast<std::uint64_t>(d), 8, bigEndian), {}};
    }
    const bool negative = v.front() == '-';
    // The sign is taken off by hand because from_chars reads no sign into an unsigned value; a
    // second sign then fails as not a number.
    const char* at = v.data() + (negative || v.front() == '+' ? 1 : 0);
    int base = 10;
    // At least one character must follow the prefix. A bare "0x" stays decimal, stops at the x and
    // is refused.
    if (end - at > 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) base = 16, at += 2;
    std::uint64_t magnitude = 0;
    const auto [stop, ec] = std::from_chars(at, end, magnitude, base);
    // A number too large for 64 bits still has all its digits consumed, so it passes here and gets
    // the "does not fit" message below. The second test catches a lone sign.
    if (stop != end || at == end) return {{}, "'" + value + "' is not a whole number"};
    const int bits = 8 * t.bytes;
    const std::uint64_t most = bits == 64 ? UINT64_MAX : (std::uint64_t{1} << bits) - 1;
    // A signed type reaches one further below zero than above: for 8 bits most is 255, so 127 and
    // -128 fit. Hex follows the same rule, so 0xFF does not fit a signed byte. An unsigned type
    // takes -0 but no other negative.
    const bool fits = ec == std::errc() &&
                      (t.isSigned ? (negative ? magnitude <= (most >> 1) + 1 : magnitude <= (most >> 1))
                                  : (!negative || magnitude == 0) && magnitude <= most);
    if (!fits) return {{}, value + " does not fit " + t.name + " (" + range(t) + ")"};
    // Two's complement: -2 becomes FF..FE, and its low two bytes are the 16-bit form, FE FF in
    // little-endian order.
    const std::uint64_t bitsValue = negative ? ~magnitude + 1 : magnitude;
    return {bytesOf(bitsValue, t.bytes, bigEndian), {}};
}

std::string findDescription(const FindRequest& r) {
    switch (r.kind) {
        case FindKind::HexWildcards:
            return "hex with wildcards " + r.text;
        case FindKind::Text:
            return std::string("text \"") + r.text + "\" in " + encodingName(r.encoding) +
                   (r.matchCase ? "" : ", any case");
        case FindKind::Number:
            return std::string("number ") + r.text + " as " + info(r.type).name +
                   (r.bigEndian ? ", big-endian" : ", little-endian") +
                   (r.aligned ? ", at multiples of its size" : "");
        case FindKind::Regex:
            return "regular expression " + r.text;
    }
    return r.text;
}

FindPattern makeFindPattern(const FindRequest& request) {
    switch (request.kind) {
        case FindKind::HexWildcards:
            return hexPattern(request.text);
        case FindKind::Text:
            return textPattern(request);
        case FindKind::Number: {
            const NumberBytes n = numberBytes(request.text, request.type, request.bigEndian);
            if (!n.error.empty()) return failed(n.error);
            Sets sets;
            for (const char c : n.bytes) sets.push_back(exactly(static_cast<unsigned char>(c)));
            // Read before sets is moved from in the next statement. A 4-byte number is then
            // matched at offsets 0, 4, 8 and so on.
            const std::size_t alignment = request.aligned ? sets.size() : 1;
            return {SearchPattern::ofBytes(std::move(sets), alignment), nullptr, {}};
        }
        case FindKind::Regex: {
            RegexPattern::Compiled compiled = RegexPattern::compile(request.text);
            // The byte pattern stays empty for this kind, so usable() depends on regex alone.
            return {std::nullopt, std::move(compiled.regex), std::move(compiled.error)};
        }
    }
    return failed("The pattern is empty");
}

}  // namespace zpeek
