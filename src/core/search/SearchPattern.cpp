#include "SearchPattern.h"

#include <algorithm>
#include <cstring>

#include "ByteSearch.h"
#include "ViewerState.h"

namespace zpeek {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

namespace {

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

std::bitset<256> highNibble(unsigned h) {
    std::bitset<256> s;
    for (unsigned x = 0; x < 16; ++x) s.set((h << 4) | x);
    return s;
}

std::bitset<256> lowNibble(unsigned l) {
    std::bitset<256> s;
    for (unsigned x = 0; x < 16; ++x) s.set((x << 4) | l);
    return s;
}

}  // namespace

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
        d.push_back(static_cast<unsigned>(h < 0 ? 0 : h));
    }
    if (d.size() > static_cast<std::size_t>(2 * kPageSize)) m_never = true;
    if (m_never || m_empty) return;

    // Starting at a byte's first digit, or at its second, where the first digit matches the low nibble.
    for (unsigned unit : {0u, 1u}) {
        Variant v;
        v.unit = unit;
        if (unit == 1) v.sets.push_back(lowNibble(d[0]));
        for (std::size_t i = unit; i < d.size(); i += 2)
            v.sets.push_back(i + 1 < d.size() ? single((d[i] << 4) | d[i + 1]) : highNibble(d[i]));
        addVariant(std::move(v));
    }
}

SearchPattern SearchPattern::ofBytes(std::vector<std::bitset<256>> sets, std::size_t alignment) {
    SearchPattern p;
    p.m_units = 1;
    p.m_alignment = std::max<std::size_t>(1, alignment);
    p.m_empty = sets.empty();
    if (p.m_empty) return p;
    Variant v;
    v.sets = std::move(sets);
    p.addVariant(std::move(v));
    return p;
}

namespace {

// How many bits every member of set agrees on, with the mask and value of that test, when the set is
// exactly the bytes passing it (one byte, a high or a low hex digit); 0 bits otherwise.
struct MaskedTest {
    int bits = 0;
    std::uint8_t mask = 0, value = 0;
};
MaskedTest maskedTest(const std::bitset<256>& set) {
    unsigned first = 256, differ = 0;
    for (unsigned b = 0; b < 256; ++b) {
        if (!set.test(b)) continue;
        if (first == 256) first = b;
        differ |= b ^ first;
    }
    const auto mask = static_cast<std::uint8_t>(~differ & 0xFF);
    const int bits = __builtin_popcount(mask);
    if (first == 256 || set.count() != (std::size_t{1} << (8 - bits))) return {};
    return {bits, mask, static_cast<std::uint8_t>(first & mask)};
}

}  // namespace

void SearchPattern::addVariant(Variant v) {
    // The quick test uses the two most telling positions, as far apart as they come; a variant with no
    // such position (all spaces) passes every start on to the full test.
    BytePair pair{0, 0, 0, 0, 0, 0};
    int bestBits = 0;
    for (std::size_t i = 0; i < v.sets.size(); ++i) {
        const MaskedTest t = maskedTest(v.sets[i]);
        if (t.bits == 0) continue;
        if (t.bits > bestBits) {
            bestBits = t.bits;
            pair = {i, i, t.value, t.mask, t.value, t.mask};
        } else if (t.bits == bestBits) {
            pair.lastAt = i, pair.last = t.value, pair.lastMask = t.mask;
        }
    }
    // Whether the quick test decides the whole match: every position it does not test takes any byte.
    auto tested = [](std::uint8_t mask, std::uint8_t value) {
        std::bitset<256> s;
        for (unsigned b = 0; b < 256; ++b) s[b] = (b & mask) == value;
        return s;
    };
    for (std::size_t i = 0; i < v.sets.size(); ++i)
        m_decided = m_decided && (v.sets[i].all() ||
                                  (i == pair.firstAt && v.sets[i] == tested(pair.firstMask, pair.first)) ||
                                  (i == pair.lastAt && v.sets[i] == tested(pair.lastMask, pair.last)));
    m_maxSpan = std::max(m_maxSpan, v.sets.size());
    m_pairs.push_back(pair);
    m_variants.push_back(std::move(v));
}

std::size_t SearchPattern::spanFrom(unsigned unit) const {
    for (const Variant& v : m_variants)
        if (v.unit == unit) return v.sets.size();
    return 0;
}

std::vector<unsigned> SearchPattern::unitsMatchingZeros() const {
    std::vector<unsigned> units;
    if (m_never || m_empty) return units;
    for (const Variant& v : m_variants) {
        bool zeros = true;
        for (const auto& set : v.sets) zeros = zeros && set.test(0);
        if (zeros) units.push_back(v.unit);
    }
    return units;
}

bool SearchPattern::matchesAt(const Variant& v, const std::uint8_t* p) {
    for (std::size_t i = 0; i < v.sets.size(); ++i)
        if (!v.sets[i].test(p[i])) return false;
    return true;
}

namespace {

// The variants one call of next tests: those the data is long enough for, in text order.
struct Scan {
    const SearchPattern* pattern;
    int count = 0;
    int first = 0;                      // the entry findPaired's pair 0 stands for
    int ids[2] = {0, 0};                // index of each into the pattern's variants
    BytePair pairs[2];                  // their quick tests
    std::size_t firstByte[2] = {0, 0};  // the lowest start each may match at
    std::size_t lastStart[2] = {0, 0};  // the highest start whose match lies within the data
    const std::function<bool(const SearchPattern::Match&)>* each = nullptr;  // told of every match
};

}  // namespace

bool SearchPattern::check(const void* context, const std::uint8_t* data, std::size_t b, int k) {
    const auto& scan = *static_cast<const Scan*>(context);
    const int i = scan.first + k;
    const Variant& v = scan.pattern->m_variants[static_cast<std::size_t>(scan.ids[i])];
    if (b < scan.firstByte[i] || b > scan.lastStart[i] || !matchesAt(v, data + b)) return false;
    // Told of every match, the scan goes on past each one until told to stop.
    return !scan.each || !(*scan.each)(Match{b, v.sets.size(), b * scan.pattern->m_units + v.unit});
}

std::optional<SearchPattern::Match> SearchPattern::next(const std::uint8_t* data, std::size_t len,
                                                        std::uint64_t fromText) const {
    return scan(data, len, fromText, nullptr);
}

std::optional<std::array<std::uint64_t, 2>> SearchPattern::countBefore(const std::uint8_t* data,
                                                                       std::size_t len,
                                                                       std::size_t before) const {
    std::array<std::uint64_t, 2> counts{0, 0};
    if (m_never || m_empty) return counts;
    if (!m_decided) return std::nullopt;
    for (std::size_t k = 0; k < m_variants.size(); ++k) {
        // Starts before the limit, with the whole match in the data.
        const std::size_t span = m_variants[k].sets.size();
        const std::size_t end = len < span ? 0 : std::min(before, len - span + 1);
        counts[m_variants[k].unit] += countPaired(data, 0, end, &m_pairs[k], 1);
    }
    return counts;
}

void SearchPattern::forEach(const std::uint8_t* data, std::size_t len, std::uint64_t fromText,
                            const std::function<bool(const Match&)>& each) const {
    scan(data, len, fromText, &each);
}

std::optional<SearchPattern::Match> SearchPattern::scan(const std::uint8_t* data, std::size_t len,
                                                        std::uint64_t fromText,
                                                        const std::function<bool(const Match&)>* each) const {
    if (m_never || m_empty) return std::nullopt;
    Scan scan;
    scan.pattern = this;
    scan.each = each;
    for (std::size_t k = 0; k < m_variants.size(); ++k) {
        const Variant& v = m_variants[k];
        if (len < v.sets.size()) continue;
        // The first byte whose text position in this variant is at least fromText.
        const std::uint64_t firstByte = fromText <= v.unit ? 0 : (fromText - v.unit + m_units - 1) / m_units;
        const int j = scan.count++;
        scan.ids[j] = static_cast<int>(k);
        scan.pairs[j] = m_pairs[k];
        scan.firstByte[j] = static_cast<std::size_t>(std::min<std::uint64_t>(firstByte, len));
        scan.lastStart[j] = len - v.sets.size();
    }
    if (scan.count == 0) return std::nullopt;
    const std::size_t from = std::min(scan.firstByte[0], scan.firstByte[scan.count - 1]);
    const std::size_t commonEnd = std::min(scan.lastStart[0], scan.lastStart[scan.count - 1]) + 1;
    int j = 0;
    std::size_t b = findPaired(data, from, commonEnd, scan.pairs, scan.count, &check, &scan, j);
    if (b == commonEnd) {
        // Past the common part only the variant with the shorter span still fits; it goes on alone.
        const int longer = scan.lastStart[0] >= scan.lastStart[scan.count - 1] ? 0 : 1;
        const std::size_t end = scan.lastStart[longer] + 1;
        scan.first = longer;
        b = findPaired(data, std::max(from, commonEnd), end, &scan.pairs[longer], 1, &check, &scan, j);
        if (b == end) return std::nullopt;
        j = longer;
    }
    const Variant& v = m_variants[static_cast<std::size_t>(scan.ids[j])];
    return Match{b, v.sets.size(), static_cast<std::uint64_t>(b) * m_units + v.unit};
}

}  // namespace zpeek
