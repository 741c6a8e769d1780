#include "ByteValues.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace zpeek {
namespace {

// The first n bytes as an unsigned number in the given order.
std::uint64_t unsignedOf(const std::uint8_t* b, std::size_t n, bool bigEndian) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{b[bigEndian ? n - 1 - i : i]} << (8 * i);
    return v;
}

std::int64_t signedOf(std::uint64_t v, std::size_t n) {
    const unsigned shift = static_cast<unsigned>(64 - 8 * n);
    return static_cast<std::int64_t>(v << shift) >> shift;
}

// The shortest text that reads back to the same value of its own type: -0.1, not -0.10000000000000001.
template <typename T>
std::string floatText(T v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

std::string binaryText(std::uint8_t b) {
    std::string s;
    for (int i = 7; i >= 0; --i) s += (b >> i & 1) ? '1' : '0';
    return s;
}

std::string timeText(std::int64_t seconds) {
    // Years 1 to 9999: 62135596800 s before the epoch to 253402300799 s after it.
    if (seconds < -62135596800LL || seconds > 253402300799LL) return "out of range";
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!::gmtime_r(&t, &tm)) return "out of range";
    // Four digits for every year: strftime's %Y leaves the years before 1000 unpadded.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d UTC", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// The UTF-8 character at b: its text, empty when the file ends inside it.
std::string utf8Text(const std::uint8_t* b, std::size_t available) {
    const std::uint8_t lead = b[0];
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (lead < 0x80)
        n = 1, cp = lead;
    else if ((lead & 0xE0) == 0xC0)
        n = 2, cp = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        n = 3, cp = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        n = 4, cp = lead & 0x07;
    else
        return "not UTF-8";
    for (std::size_t i = 1; i < n; ++i) {
        if (i >= available) return {};
        if ((b[i] & 0xC0) != 0x80) return "not UTF-8";
        cp = cp << 6 | (b[i] & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return "not UTF-8";
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", cp);
    std::string text = buf;
    // Control characters are named by their code only.
    if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) {
        text += ' ';
        text.append(reinterpret_cast<const char*>(b), n);
    }
    return text;
}

}  // namespace

std::vector<ByteValue> inspectBytes(const std::uint8_t* bytes, std::size_t available, bool bigEndian) {
    std::vector<ByteValue> out;
    auto add = [&](std::string name, std::size_t need, auto value) {
        out.push_back({std::move(name), available >= need ? value() : std::string()});
    };
    for (const std::size_t n : {1u, 2u, 4u, 8u}) {
        const std::string bits = std::to_string(8 * n);
        add("Unsigned " + bits, n, [&] { return std::to_string(unsignedOf(bytes, n, bigEndian)); });
        add("Signed " + bits, n,
            [&] { return std::to_string(signedOf(unsignedOf(bytes, n, bigEndian), n)); });
    }
    add("Float 32", 4, [&] {
        return floatText(std::bit_cast<float>(static_cast<std::uint32_t>(unsignedOf(bytes, 4, bigEndian))));
    });
    add("Float 64", 8, [&] { return floatText(std::bit_cast<double>(unsignedOf(bytes, 8, bigEndian))); });
    add("Binary", 1, [&] { return binaryText(bytes[0]); });
    add("UTF-8", 1, [&] { return utf8Text(bytes, available); });
    add("Unix time 32", 4, [&] { return timeText(signedOf(unsignedOf(bytes, 4, bigEndian), 4)); });
    add("Unix time 64", 8,
        [&] { return timeText(static_cast<std::int64_t>(unsignedOf(bytes, 8, bigEndian))); });
    return out;
}

}  // namespace zpeek
