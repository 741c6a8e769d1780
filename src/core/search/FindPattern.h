#pragma once

#include <optional>
#include <string>

#include "SearchPattern.h"

namespace zpeek {

// What Locate > Find looks for, beside the Ascii and Hex searches: hex digits with wildcards, a text in
// an encoding, or a number of a type.
enum class FindKind { HexWildcards, Text, Number };
enum class TextEncoding { Cp437, Utf8, Utf16Le, Utf16Be };
enum class NumberType { I8, U8, I16, U16, I32, U32, I64, U64, F32, F64 };

struct FindRequest {
    FindKind kind = FindKind::HexWildcards;
    // Hex: digits, "??" (or "**") for any byte and "?" for any digit, spaces ignored. Text: its bytes in
    // the rows' character set for Cp437, else UTF-8. Number: decimal, 0x hex (either signed), or a
    // decimal fraction for the float types.
    std::string text;
    TextEncoding encoding = TextEncoding::Cp437;
    bool matchCase = true;  // off: A-Z and a-z match either case, in every encoding
    NumberType type = NumberType::U32;
    bool bigEndian = false;
};

// The most bytes a Find pattern may cover.
constexpr std::size_t kFindLongest = 4096;

// The pattern a request asks for, or the message that says what is wrong with it (an empty text, a
// character that is not a hex digit, an odd number of digits, a text that is not UTF-8, a number that is
// not one or does not fit its type, a pattern longer than kFindLongest bytes).
struct FindPattern {
    std::optional<SearchPattern> pattern;
    std::string error;
};
FindPattern makeFindPattern(const FindRequest& request);

// The bytes a number of type takes (little- or big-endian), or the message that says why value is not one.
struct NumberBytes {
    std::string bytes;
    std::string error;
};
NumberBytes numberBytes(const std::string& value, NumberType type, bool bigEndian);

}  // namespace zpeek
