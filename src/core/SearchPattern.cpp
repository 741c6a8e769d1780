/*
 * Turns a search text into sequences of byte sets and finds the first place in a buffer where one
 * of them fits. The constructor builds one variant for a character search, or two for hex digits,
 * since a match may begin at either digit of a byte; addVariant then picks each variant's anchor,
 * its longest stretch of positions that admit a single value. next asks findVariant for the first
 * hit of each variant, which looks for the anchor with findBytes and confirms the rest with
 * matchesAt. The hit with the lowest text position wins, counted in characters or in hex digits.
 */
#include "SearchPattern.h"

#include <algorithm>
#include <cstring>

#include "ByteSearch.h"
#include "ViewerState.h"

namespace zpeek {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string upperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::bitset<256> single(unsigned b) {
    std::bitset<256> s;
    s.set(b & 0xFF);
    return s;
}

// The 16 bytes whose first hex digit is h: 5 gives 0x50 to 0x5F.
std::bitset<256> highNibble(unsigned h) {
    std::bitset<256> s;
    for (unsigned x = 0; x < 16; ++x) s.set((h << 4) | x);
    return s;
}

// The 16 bytes whose second hex digit is l: 5 gives 0x05, 0x15 and so on up to 0xF5.
std::bitset<256> lowNibble(unsigned l) {
    std::bitset<256> s;
    for (unsigned x = 0; x < 16; ++x) s.set((x << 4) | l);
    return s;
}

}  // namespace

// The result is 1-based, so that 0 can mean not found. Outside Ascii the search text is raised to
// upper case but pageText is taken as it is, so its hex digits must already be upper case.
int pagePosition(SearchKind kind, const std::string& findText, std::string_view pageText) {
    if (pageText.empty()) return 0;
    const std::size_t at =
        kind == SearchKind::Ascii ? pageText.find(findText) : pageText.find(upperAscii(findText));
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

SearchPattern::SearchPattern(SearchKind kind, const std::string& findText) {
    m_empty = findText.empty();
    if (kind == SearchKind::Ascii) {
        m_units = 1;
        if (findText.size() > static_cast<std::size_t>(kPageSize)) m_never = true;
        Variant v;
        for (char ch : findText) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == 0 || c == 9) m_never = true;  // the character row never holds these codes
            if (c == ' ') {
                // A typed space also accepts bytes 0 and 9. With three values in its set, the
                // position cannot be part of the anchor.
                std::bitset<256> s;
                s.set(0).set(9).set(' ');
                v.sets.push_back(s);
            } else {
                v.sets.push_back(single(c));
            }
        }
        addVariant(std::move(v));
        return;
    }

    m_units = 2;
    std::vector<unsigned> d;
    for (char ch : findText) {
        const int h = hexValue(ch);
        if (h < 0) m_never = true;
        // The 0 only fills the place of a bad digit: m_never is set by then, and the constructor
        // returns before the digits are used.
        d.push_back(static_cast<unsigned>(h < 0 ? 0 : h));
    }
    if (d.size() > static_cast<std::size_t>(2 * kPageSize)) m_never = true;
    // The loop below reads d[0], so an empty text has to leave here.
    if (m_never || m_empty) return;

    // Starting at a byte's first digit, or at its second, where the first digit matches the low nibble.
    for (unsigned unit : {0u, 1u}) {
        Variant v;
        v.unit = unit;
        if (unit == 1) v.sets.push_back(lowNibble(d[0]));
        // A digit left over at the end matches any low nibble. For 4D5, unit 0 gives {4D},
        // {50-5F}, and unit 1 gives {04, 14, ... F4}, {D5}.
        for (std::size_t i = unit; i < d.size(); i += 2)
            v.sets.push_back(i + 1 < d.size() ? single((d[i] << 4) | d[i + 1]) : highNibble(d[i]));
        addVariant(std::move(v));
    }
}

void SearchPattern::addVariant(Variant v) {
    std::size_t runStart = 0;
    std::size_t runLen = 0;
    for (std::size_t i = 0; i < v.sets.size(); ++i) {
        if (v.sets[i].count() != 1) {
            runLen = 0;
            continue;
        }
        if (runLen == 0) runStart = i;
        ++runLen;
        // Only a strictly longer run replaces the anchor, so the first of equally long runs stays.
        // For the characters "ab cde" the anchor is first "ab" and ends as "cde" with anchorAt 3.
        if (runLen > v.anchor.size()) {
            v.anchorAt = runStart;
            v.anchor.clear();
            for (std::size_t j = runStart; j <= i; ++j)
                for (unsigned b = 0; b < 256; ++b)
                    if (v.sets[j].test(b)) v.anchor.push_back(static_cast<char>(b));
        }
    }
    m_maxSpan = std::max(m_maxSpan, v.sets.size());
    m_variants.push_back(std::move(v));
}

bool SearchPattern::matchesAt(const Variant& v, const std::uint8_t* p) {
    for (std::size_t i = 0; i < v.sets.size(); ++i)
        if (!v.sets[i].test(p[i])) return false;
    return true;
}

std::optional<std::size_t> SearchPattern::findVariant(const Variant& v, const std::uint8_t* data,
                                                      std::size_t len, std::size_t from) const {
    const std::size_t span = v.sets.size();
    // The length is compared before the subtraction, because len - span is unsigned and would wrap
    // for a buffer shorter than the variant.
    if (span == 0 || len < span || from > len - span) return std::nullopt;
    const std::size_t lastStart = len - span;
    if (v.anchor.empty()) {
        for (std::size_t b = from; b <= lastStart; ++b)
            if (matchesAt(v, data + b)) return b;
        return std::nullopt;
    }
    // Hits of the anchor can only start a whole match between from+anchorAt and lastStart+anchorAt.
    const std::uint8_t* cur = data + from + v.anchorAt;
    // With len 10, span 6 and a 3-byte anchor at 3, lastStart is 4 and end is data + 10, so an
    // anchor hit leaves room for the whole variant.
    const std::uint8_t* end = data + lastStart + v.anchorAt + v.anchor.size();
    while (cur < end) {
        const std::uint8_t* h =
            findBytes(cur, static_cast<std::size_t>(end - cur),
                      reinterpret_cast<const std::uint8_t*>(v.anchor.data()), v.anchor.size());
        if (!h) return std::nullopt;
        const std::size_t b = static_cast<std::size_t>(h - data) - v.anchorAt;
        if (matchesAt(v, data + b)) return b;
        // Moves on by one byte, not by the anchor's length, so that overlapping anchor hits are
        // tried too.
        cur = h + 1;
    }
    return std::nullopt;
}

std::optional<SearchPattern::Match> SearchPattern::next(const std::uint8_t* data, std::size_t len,
                                                        std::uint64_t fromText) const {
    if (m_never || m_empty) return std::nullopt;
    std::optional<Match> best;
    // The division rounds up: with 2 units a byte and fromText 5, unit 0 starts at byte 3
    // (position 6) and unit 1 at byte 2 (position 5).
    for (const Variant& v : m_variants) {
        // The first byte whose text position in this variant is at least fromText.
        const std::uint64_t firstByte = fromText <= v.unit ? 0 : (fromText - v.unit + m_units - 1) / m_units;
        if (firstByte > len) continue;
        const auto b = findVariant(v, data, len, static_cast<std::size_t>(firstByte));
        if (!b) continue;
        const std::uint64_t text = *b * m_units + v.unit;
        if (!best || text < best->textPos) best = Match{*b, v.sets.size(), text};
    }
    return best;
}

}  // namespace zpeek
