#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ByteSearch.h"

namespace zpeek {

enum class SearchKind { Ascii, Hex };

// The value of hex digit c (0-9, a-f, A-F), or -1 for any other character.
int hexValue(char c);

// The reference rule of a search: the 1-based position of findText in a page's text (the character row
// of the bytes read for Ascii, exact case; the upper-case hex digits of the bytes read for Hex, which
// findText matches in any case), 0 when absent. An empty findText is found at 1 of any non-empty page text.
int pagePosition(SearchKind kind, const std::string& findText, std::string_view pageText);

// A search text turned into a test over raw file bytes that finds exactly the occurrences the page
// text would show: a space of the character row stands for bytes 0, 9 and 32, and a hex text may start
// at the second digit of a byte.
class SearchPattern {
public:
    struct Match {
        std::size_t byte;       // first byte of the match, index into the scanned buffer
        std::size_t span;       // number of bytes the match covers
        std::uint64_t textPos;  // position in text units (bytes for Ascii, hex digits for Hex), 0-based
    };

    SearchPattern(SearchKind kind, const std::string& findText);
    // A pattern of bytes, each position the set of bytes it takes (Find's hex with wildcards, text in any
    // case or encoding, numbers), matched at every file offset that is a multiple of alignment. Empty
    // sets: an empty pattern.
    static SearchPattern ofBytes(std::vector<std::bitset<256>> sets, std::size_t alignment = 1);
    // The file offsets a match may start at are the multiples of this; 1 for every offset. The scans
    // over a file (the page scanner) keep to it; next, forEach and countBefore, which do not know
    // where their bytes lie in the file, do not.
    std::size_t alignment() const { return m_alignment; }

    // True when no page can ever hold the text (a tab or NUL in an Ascii text, a non-hex character,
    // a text longer than a page's text).
    bool never() const { return m_never; }
    bool empty() const { return m_empty; }
    // The most bytes one match can cover.
    std::size_t maxSpan() const { return m_maxSpan; }
    // The bytes a match covers that starts at text unit unit of a byte (0: its first, 1: its second hex
    // digit); 0 when no match starts there.
    std::size_t spanFrom(unsigned unit) const;
    // Text units per byte: 1 for Ascii, 2 for Hex.
    unsigned unitsPerByte() const { return m_units; }

    // The text units (0: a byte's first, 1: its second hex digit) at which a match lies in zeros alone,
    // in text order: where the text matches a hole of the file.
    std::vector<unsigned> unitsMatchingZeros() const;

    // The match with the lowest text position >= fromText whose bytes all lie in data[0, len).
    std::optional<Match> next(const std::uint8_t* data, std::size_t len, std::uint64_t fromText) const;
    // Calls each with every such match in text order until it returns false: one pass over the bytes,
    // however close together the matches lie.
    void forEach(const std::uint8_t* data, std::size_t len, std::uint64_t fromText,
                 const std::function<bool(const Match&)>& each) const;
    // How many matches lie whole in data[0, len) and start before byte before, by the text unit they
    // start at (a byte's first or second hex digit), counted without visiting each one: for texts whose
    // quick test decides a match whole (such as hex 00 or 4D, or two characters other than spaces);
    // nothing for the others.
    std::optional<std::array<std::uint64_t, 2>> countBefore(const std::uint8_t* data, std::size_t len,
                                                            std::size_t before) const;

private:
    SearchPattern() = default;
    struct Variant {
        std::vector<std::bitset<256>> sets;  // allowed bytes at each position of the span
        unsigned unit = 0;  // 0: match starts at a byte's first text unit; 1: at its second hex digit
    };

    void addVariant(Variant v);
    static bool matchesAt(const Variant& v, const std::uint8_t* p);
    static bool check(const void* context, const std::uint8_t* data, std::size_t b, int k);
    std::optional<Match> scan(const std::uint8_t* data, std::size_t len, std::uint64_t fromText,
                              const std::function<bool(const Match&)>* each) const;

    std::vector<Variant> m_variants;
    std::vector<BytePair> m_pairs;  // the quick test of each variant
    unsigned m_units = 1;
    std::size_t m_maxSpan = 0;
    bool m_never = false;
    bool m_empty = false;
    bool m_decided = true;  // every variant's quick test decides its match whole
    std::size_t m_alignment = 1;
};

}  // namespace zpeek
