#pragma once

#include <memory>
#include <optional>
#include <string>

#include "RegexPattern.h"
#include "SearchPattern.h"

namespace zpeek {

// What Locate > Find looks for, beside the Ascii and Hex searches: hex digits with wildcards, a text in
// an encoding, a number of a type, or a regular expression.
enum class FindKind { HexWildcards, Text, Number, Regex };
enum class TextEncoding { Cp437, Utf8, Utf16Le, Utf16Be };
enum class NumberType { I8, U8, I16, U16, I32, U32, I64, U64, F32, F64 };

struct FindRequest {
    FindKind kind = FindKind::HexWildcards;
    // Hex: digits, "??" (or "**") for any byte and "?" for any digit, spaces ignored. Text: its bytes in
    // the rows' character set for Cp437, else UTF-8. Number: decimal, 0x hex (either signed), or a
    // decimal fraction for the float types. Regex: RE2's syntax over bytes.
    std::string text;
    TextEncoding encoding = TextEncoding::Cp437;
    bool matchCase = true;  // off: A-Z and a-z match either case, in every encoding
    NumberType type = NumberType::U32;
    bool bigEndian = false;
    bool aligned = false;  // a number only at offsets that are a multiple of its size
};

// What a request looks for, in words: its kind with what it takes (the encoding and case, the type and
// byte order), then the pattern as typed. "text \"abc\" in UTF-16LE, any case".
std::string findDescription(const FindRequest& request);

// The most bytes a Find pattern may cover.
constexpr std::size_t kFindLongest = 4096;

// The pattern a request asks for (a regular expression, or bytes for the other kinds), or the message
// that says what is wrong with it (an empty text, a character that is not a hex digit, an odd number of
// digits, a text that is not UTF-8, a number that is not one or does not fit its type, a pattern longer
// than kFindLongest bytes, an expression that is not one or can match no bytes at all).
struct FindPattern {
    std::optional<SearchPattern> pattern;
    std::shared_ptr<const RegexPattern> regex;
    std::string error;

    bool usable() const { return pattern || regex; }
    // The most bytes one match covers.
    std::size_t maxSpan() const { return regex ? RegexPattern::kLongest : pattern ? pattern->maxSpan() : 0; }
};
FindPattern makeFindPattern(const FindRequest& request);

// The bytes a number of type takes (little- or big-endian), or the message that says why value is not one.
struct NumberBytes {
    std::string bytes;
    std::string error;
};
NumberBytes numberBytes(const std::string& value, NumberType type, bool bigEndian);

}  // namespace zpeek
