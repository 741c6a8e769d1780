// Find's patterns (hex with wildcards, text in any case and encoding, numbers) as the scanner finds them
// in files, against plain references, and the patterns refused with what is wrong.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "FindPattern.h"
#include "MemoryFiles.h"
#include "PageScanner.h"

namespace zpeek::test {
namespace {

// Every start (overlapping ones too) where want(file, at) holds.
template <typename Want>
std::vector<std::int64_t> referenceStarts(const std::string& file, std::size_t span, Want want) {
    std::vector<std::int64_t> starts;
    // Comparing at + span with the size, rather than at with size - span, keeps the unsigned
    // arithmetic from wrapping when the file is shorter than span; the loop then runs zero times
    // and the result is empty.
    for (std::size_t at = 0; at + span <= file.size(); ++at)
        if (want(at)) starts.push_back(static_cast<std::int64_t>(at));
    return starts;
}

// What the scanner finds of pattern in file, in short slices, on two threads, through small pieces and
// chunks, with holes where zeros run long.
// file open under 1, its zero runs of holesFrom bytes or more holes where holesFrom is above 0.
struct FileOf : MemoryFiles {
    FileOf(const std::string& file, std::int64_t holes) {
        holesFrom = holes;
        add("/f", file);
        open(1, "/f");
    }
};

// Gathers the match starts slice by slice into one AllMatches, in the order the scanner lists
// them. The tests compare this vector directly with referenceStarts, so a wrong order, a repeat or
// a gap at the edge of a slice fails them.
std::vector<std::int64_t> scanned(const std::string& file, const SearchPattern& pattern,
                                  std::int64_t holesFrom) {
    FileOf files(file, holesFrom);
    PageScanner scanner(3000, 2, 700, 0);
    PageScanner::AllMatches all;
    const auto length = static_cast<std::int64_t>(file.size());
    // Each call gets about a millisecond and returns the offset the next one resumes from, so the
    // loop ends only once that offset reaches length. A call that made no progress would be
    // repeated with the same arguments.
    for (std::int64_t at = 0; at < length;)
        at = scanner.countMatches(files, 1, pattern, at, length,
                                  PageScanner::Clock::now() + std::chrono::milliseconds(1), all);
    std::vector<std::int64_t> starts;
    for (const PageScanner::Hit& h : all.hits) starts.push_back(h.offset);
    EXPECT_EQ(all.count, static_cast<std::int64_t>(starts.size()));
    return starts;
}

std::string noise(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    // The literal holds 13 characters, one of them a zero byte, and is indexed rather than read as
    // a C string, so the zero is drawn like the rest and the terminator never is. Taking mt19937's
    // output with % instead of a distribution gives the same bytes for a seed under every standard
    // library.
    for (char& c : s) c = "MZPEmzpe\x00\xff\x41\x61 "[gen() % 13];
    return s;
}

// Tests one half of a byte, value being 0 to 15. Base 16 takes digits of either case; a character
// that is neither '?' nor a hex digit makes std::stoi throw.
bool nibbleMatch(char digit, unsigned value) {
    if (digit == '?') return true;
    const unsigned d = static_cast<unsigned>(std::stoi(std::string(1, digit), nullptr, 16));
    return d == value;
}

TEST(FindPattern, HexWithWildcardsFindsWhatADigitByDigitTestDoes) {
    std::string file = noise(20000, 1) + std::string(9000, '\0') + noise(7000, 2);
    file.replace(0, 6, "MZ\x90\x00PE");                // at the first byte
    file.replace(file.size() - 6, 6, "MZ\x01\x02PE");  // at the last
    file.replace(699, 6, "MZ\xAA\xBBPE");              // across a piece's and a chunk's edges
    // A run of the values 0 to 255 in ascending order, so that "?A" and "4?" each have 16
    // different bytes to match. The counter is an int because an 8-bit one could never reach 256.
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    file += everyByte;
    // The first two are the same pattern in two spellings. "00 00 00" has at least 8,998
    // overlapping starts in the 9,000 zeros. "FF FE FD" occurs nowhere, since FE comes only from
    // the ascending run, where FF follows it, so there the scanner has to find nothing.
    const char* patterns[] = {"4D 5A ?? ?? 50 45", "4d5a****5045", "?A",    "4?",      "??",
                              "00 00 00",          "FF FE FD",     "0? ?0", "41 ?? 61"};
    for (const char* text : patterns) {
        SCOPED_TRACE(text);
        std::string digits;
        // Brings the spellings to two characters a byte, with '?' as the one wildcard:
        // "4d5a****5045" becomes 12 characters, a span of 6 bytes.
        for (const char* c = text; *c; ++c)
            if (*c != ' ') digits += *c == '*' ? '?' : *c;
        const std::size_t span = digits.size() / 2;
        const auto want = referenceStarts(file, span, [&](std::size_t at) {
            for (std::size_t i = 0; i < span; ++i) {
                // Without the cast to unsigned char a byte such as 0x90 could be sign-extended,
                // and b >> 4 would then be a huge number instead of 9.
                const auto b = static_cast<unsigned char>(file[at + i]);
                if (!nibbleMatch(digits[2 * i], b >> 4) || !nibbleMatch(digits[2 * i + 1], b & 15))
                    return false;
            }
            return true;
        });
        // kind is not set, so this test also relies on hex with wildcards being the default of a
        // request.
        FindRequest r;
        r.text = text;
        const FindPattern p = makeFindPattern(r);
        ASSERT_TRUE(p.pattern) << p.error;
        // With 1000 the long run of zeros is served as a hole, with 0 as ordinary bytes; the
        // matches must be the same either way.
        for (const std::int64_t holes : {0, 1000}) EXPECT_EQ(scanned(file, *p.pattern, holes), want) << holes;
    }
}

// Text in each encoding, in exact case and in any: the letters A-Z and a-z match either case, nothing else.
TEST(FindPattern, TextFindsItsEncodingInEitherCase) {
    std::string file = noise(12000, 3);
    // Overwrites as many bytes as it is given, so the file keeps its length and later offsets stay
    // put. Texts with zero bytes are passed as std::string with an explicit length, as a plain
    // literal would end at its first zero.
    const auto put = [&](std::size_t at, const std::string& bytes) { file.replace(at, bytes.size(), bytes); };
    put(0, "PeEk");
    put(100, std::string("p\0E\0e\0K\0", 8));  // UTF-16LE
    put(701, std::string("\0P\0e\0E\0k", 8));  // UTF-16BE, across an edge
    put(2000, "caf\xc3\xa9");                  // UTF-8 é
    put(2100, std::string("c\0a\0f\0\xe9\0", 8));
    put(2200, std::string("\x3d\xd8\x00\xde", 4));  // U+1F600 in UTF-16LE
    put(file.size() - 4, "PEEK");
    // Folds only the bytes A-Z, by adding 32 ('P' 0x50 becomes 'p' 0x70), and leaves all others as
    // they are. Working on bytes is enough for the UTF-16 cases too, because their other bytes
    // (0x00, 0xE9, 0x3D, 0xD8, 0xDE) lie outside that range.
    const auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return s;
    };
    const struct {
        const char* name;
        TextEncoding encoding;
        std::string text;   // as the request gives it
        std::string bytes;  // the encoded text, as the file holds it
    } cases[] = {
        {"cp437", TextEncoding::Cp437, "peek", "peek"},
        {"utf8", TextEncoding::Utf8, "Caf\xc3\xa9", "Caf\xc3\xa9"},
        {"utf16le", TextEncoding::Utf16Le, "peek", std::string("p\0e\0e\0k\0", 8)},
        {"utf16be", TextEncoding::Utf16Be, "PEEK", std::string("\0P\0E\0E\0K", 8)},
        {"utf16le é", TextEncoding::Utf16Le, "caf\xc3\xa9", std::string("c\0a\0f\0\xe9\0", 8)},
        {"utf16le astral", TextEncoding::Utf16Le, "\xf0\x9f\x98\x80", std::string("\x3d\xd8\x00\xde", 4)},
    };
    for (const auto& c : cases) {
        for (const bool matchCase : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (matchCase ? " exact" : " any case"));
            const auto want = referenceStarts(file, c.bytes.size(), [&](std::size_t at) {
                const std::string here = file.substr(at, c.bytes.size());
                return matchCase ? here == c.bytes : lower(here) == lower(c.bytes);
            });
            FindRequest r;
            r.kind = FindKind::Text;
            r.text = c.text;
            r.encoding = c.encoding;
            r.matchCase = matchCase;
            const FindPattern p = makeFindPattern(r);
            ASSERT_TRUE(p.pattern) << p.error;
            EXPECT_EQ(scanned(file, *p.pattern, 0), want);
            // Asked only of the search in any case, since some texts have no exact occurrence:
            // "peek" in cp437 is planted as "PeEk" and "PEEK", and the noise has no k that could
            // form it by chance.
            if (!matchCase) {
                EXPECT_FALSE(want.empty());
            }
        }
    }
}

// Builds the string byte by byte, so zeros inside a number are kept.
std::string hexBytes(std::initializer_list<int> bytes) {
    std::string s;
    for (const int b : bytes) s += static_cast<char>(b);
    return s;
}

TEST(FindPattern, NumbersTakeTheBytesOfTheirTypeAndOrder) {
    // In the float rows 1.5 is 0x3FC00000, hence 00 00 C0 3F with the low byte first, and -0.1 has
    // no exact binary form, so its last byte is rounded up to 9A. The blanks in " 7 " are to be
    // ignored.
    const struct {
        const char* value;
        NumberType type;
        bool bigEndian;
        std::string bytes;
    } cases[] = {
        {"0x12345678", NumberType::U32, false, hexBytes({0x78, 0x56, 0x34, 0x12})},
        {"305419896", NumberType::U32, true, hexBytes({0x12, 0x34, 0x56, 0x78})},
        {"-2", NumberType::I16, true, hexBytes({0xFF, 0xFE})},
        {"-128", NumberType::I8, false, hexBytes({0x80})},
        {"255", NumberType::U8, false, hexBytes({0xFF})},
        {"-9223372036854775808", NumberType::I64, false, hexBytes({0, 0, 0, 0, 0, 0, 0, 0x80})},
        {"18446744073709551615", NumberType::U64, true,
         hexBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"1.5", NumberType::F32, false, hexBytes({0x00, 0x00, 0xC0, 0x3F})},
        {"-0.1", NumberType::F64, true, hexBytes({0xBF, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A})},
        {" 7 ", NumberType::I32, false, hexBytes({7, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const NumberBytes n = numberBytes(c.value, c.type, c.bigEndian);
        EXPECT_EQ(n.error, "");
        EXPECT_EQ(n.bytes, c.bytes);
        // Found where the file holds those bytes, and only there.
        std::string file = noise(3000, 4);
        // 1234 is no multiple of 4 or 8, so the wider numbers are found here only because the
        // request leaves aligned unset.
        file.replace(1234, c.bytes.size(), c.bytes);
        // The reference goes over the whole file, because a short value also turns up by chance:
        // the single byte FF is one of the 13 the noise draws from.
        const auto want = referenceStarts(file, c.bytes.size(), [&](std::size_t at) {
            return file.compare(at, c.bytes.size(), c.bytes) == 0;
        });
        FindRequest r;
        r.kind = FindKind::Number;
        r.text = c.value;
        r.type = c.type;
        r.bigEndian = c.bigEndian;
        const FindPattern p = makeFindPattern(r);
        ASSERT_TRUE(p.pattern) << p.error;
        EXPECT_EQ(scanned(file, *p.pattern, 0), want);
    }
}

// An aligned number is found only at offsets that are a multiple of its size: among other bytes, in the
// zeros of a hole (counted without reading them), and as the last one before a place.
TEST(FindPattern, AlignedNumbersOnlyAtMultiplesOfTheirSize) {
    // For the 4-byte value, 1001, 2002 and 4099 are misaligned, while 29996 is a multiple of 4
    // whose bytes end exactly at the end of the file. The 8-byte -1 written at 8 and 12 makes FF
    // of bytes 8 to 19, which matches at every start from 8 to 12, yet only 8 is a multiple of 8.
    const struct {
        const char* value;
        NumberType type;
        std::vector<std::size_t> planted;
    } cases[] = {{"0x11223344", NumberType::U32, {1000, 1001, 2002, 4096, 4099, 29996}},
                 {"0", NumberType::U16, {}},  // the zeros between 10000 and 20000, and any the noise has
                 {"-1", NumberType::I64, {8, 12, 24000}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string file = noise(30000, 9);
        // The run starts at an even offset, so a 16-bit zero has 5,000 aligned starts in it, 10000
        // to 19998. The plants are written afterwards and none of them falls inside it.
        file.replace(10000, 10000, std::string(10000, '\0'));
        FindRequest r;
        r.kind = FindKind::Number;
        r.text = c.value;
        r.type = c.type;
        r.aligned = true;
        const std::string bytes = numberBytes(c.value, c.type, false).bytes;
        for (const std::size_t at : c.planted) file.replace(at, bytes.size(), bytes);
        const auto want = referenceStarts(file, bytes.size(), [&](std::size_t at) {
            return at % bytes.size() == 0 && file.compare(at, bytes.size(), bytes) == 0;
        });
        // Stops the test here if nothing matches, as want.back() below needs at least one element.
        ASSERT_FALSE(want.empty());
        const FindPattern p = makeFindPattern(r);
        ASSERT_TRUE(p.pattern) << p.error;
        for (const std::int64_t holes : {0, 1000}) {
            EXPECT_EQ(scanned(file, *p.pattern, holes), want) << holes;
            FileOf files(file, holes);
            PageScanner scanner(3000, 2, 700, 0);
            // Counted past the list's end too, where dense matches are counted in bulk.
            PageScanner::AllMatches one;
            one.keep = 1;
            // The deadline never comes, so a single call is taken to cover all 30,000 bytes and
            // its result is not needed, unlike in the loop of scanned.
            scanner.countMatches(files, 1, *p.pattern, 0, 30000, PageScanner::Clock::time_point::max(), one);
            EXPECT_EQ(one.count, static_cast<std::int64_t>(want.size())) << holes;
            // The limit is exclusive: one past the last start must give that start, while the last
            // start itself must give the one before it, or nothing. 15000 falls in the middle of
            // the zeros, where the 16-bit zero must give 14998.
            for (const std::int64_t before : {want.back() + 1, want.back(), std::int64_t{15000}}) {
                std::int64_t reached = 0, last = -1;
                // want is in ascending order, so the last assignment leaves the nearest start
                // below before. -1 can stand for no match because offsets are never negative.
                for (const std::int64_t s : want)
                    if (s < before) last = s;
                const auto found = scanner.lastMatch(files, 1, *p.pattern, before, 30000,
                                                     PageScanner::Clock::time_point::max(), reached);
                EXPECT_EQ(found.value_or(-1), last) << "before " << before << " holes " << holes;
            }
        }
    }
}

// A pattern that cannot be used says what is wrong.
TEST(FindPattern, ABadPatternSaysWhatIsWrong) {
    // Several rows sit just past a limit: 4,097 bytes against 4,096, -129 against -128, and
    // 18446744073709551616, one more than the largest U64 that the numbers test accepts. Rows
    // whose kind does not use a type or an encoding carry U8 or Cp437 as filler.
    const struct {
        FindKind kind;
        std::string text;
        NumberType type;
        TextEncoding encoding;
        const char* says;
    } cases[] = {
        {FindKind::HexWildcards, "", NumberType::U8, TextEncoding::Cp437, "The pattern is empty"},
        {FindKind::HexWildcards, "  ", NumberType::U8, TextEncoding::Cp437, "The pattern is empty"},
        {FindKind::HexWildcards, "4G", NumberType::U8, TextEncoding::Cp437, "'G' is not a hex digit"},
        {FindKind::HexWildcards, "4D5", NumberType::U8, TextEncoding::Cp437, "odd number"},
        {FindKind::Text, "", NumberType::U8, TextEncoding::Utf8, "The pattern is empty"},
        {FindKind::Text, "\xff", NumberType::U8, TextEncoding::Utf8, "not valid UTF-8"},
        {FindKind::Text, "\xed\xa0\x80", NumberType::U8, TextEncoding::Utf16Le,
         "not valid UTF-8"},  // a surrogate
        {FindKind::Text, std::string(4097, 'a'), NumberType::U8, TextEncoding::Cp437,
         "longer than 4,096 bytes"},
        {FindKind::Number, "300", NumberType::U8, TextEncoding::Cp437,
         "300 does not fit an 8-bit unsigned integer (0 to 255)"},
        {FindKind::Number, "-129", NumberType::I8, TextEncoding::Cp437, "(-128 to 127)"},
        {FindKind::Number, "-1", NumberType::U32, TextEncoding::Cp437,
         "does not fit a 32-bit unsigned integer"},
        {FindKind::Number, "18446744073709551616", NumberType::U64, TextEncoding::Cp437, "does not fit"},
        {FindKind::Number, "0x1G", NumberType::U32, TextEncoding::Cp437, "is not a whole number"},
        {FindKind::Number, "1.5", NumberType::I32, TextEncoding::Cp437, "is not a whole number"},
        {FindKind::Number, "1e39", NumberType::F32, TextEncoding::Cp437, "does not fit a 32-bit float"},
        {FindKind::Number, "nan", NumberType::F64, TextEncoding::Cp437, "Not-a-number"},
        {FindKind::Number, "", NumberType::F64, TextEncoding::Cp437, "The number is empty"},
    };
    for (const auto& c : cases) {
        // Cut to 20 characters so that a failure on the 4,097-byte text does not print all of it.
        SCOPED_TRACE(c.text.substr(0, 20));
        FindRequest r;
        r.kind = c.kind;
        r.text = c.text;
        r.type = c.type;
        r.encoding = c.encoding;
        const FindPattern p = makeFindPattern(r);
        EXPECT_FALSE(p.pattern);
        // says is only a fragment of the message, so the wording around it may change; an empty
        // error fails, as no fragment can be found in it.
        EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
    }
}

}  // namespace
}  // namespace zpeek::test
