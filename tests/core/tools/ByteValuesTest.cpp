/*
 * Checks the text made for a reader from raw bytes and from figures: the values that the bytes at
 * one place decode to, and the lines of the status bar. Both tests are tables, so a new case is a
 * new row and the loop under the table stays as it is. The byte cases go through inspect, which
 * turns the decoder's list into a map so that a row can look up just the names it cares about. The
 * status cases call their functions inside the table itself and compare whole strings, so spacing,
 * plurals and digit grouping are all pinned.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ByteValues.h"
#include "StatusText.h"

namespace zpeek::test {
namespace {

// Decodes the bytes from the first one on and returns the texts keyed by name. The order of the
// decoder's list is lost here, and if two values shared a name only the later one would be left,
// so these tests cannot notice either.
std::map<std::string, std::string> inspect(const std::string& bytes, bool bigEndian) {
    std::map<std::string, std::string> out;
    // The size goes along with the pointer because the data may hold zero bytes and nothing marks
    // its end; it is what lets a case ask for four bytes where only two are left.
    for (const ByteValue& v :
         inspectBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), bigEndian))
        out[v.name] = v.text;
    return out;
}

// Short input and wrong input are told apart: E2 82, a sequence cut by the end, gives an empty
// text, while C0 80 gives "not UTF-8". The 32-bit time is read as signed, so FF FF FF FF is -1,
// one second before 1970.
TEST(ByteValues, DecodeInEitherOrderAndNeverPastTheEnd) {
    const struct {
        const char* name;
        // Built with an explicit count, since a string made from the literal alone would stop at
        // its first zero byte: "\x00\x80" would come out empty instead of two bytes long.
        std::string bytes;
        // The same bytes 01 02 make 0x0201 = 513 when this is false and 0x0102 = 258 when it is
        // true.
        bool bigEndian;
        // Only the names given here are checked; other values the decoder returns for the same
        // bytes pass unseen. An absent value must still be in the result, with an empty text.
        std::map<std::string, std::string> expected;  // "" for absent
    } cases[] = {
        {"signs",
         std::string("\xff\xff\xff\xff\xff\xff\xff\xff", 8),
         false,
         {{"Unsigned 8", "255"},
          {"Signed 8", "-1"},
          {"Unsigned 16", "65535"},
          {"Signed 16", "-1"},
          {"Unsigned 32", "4294967295"},
          {"Signed 32", "-1"},
          {"Unsigned 64", "18446744073709551615"},
          {"Signed 64", "-1"},
          {"Binary", "11111111"},
          {"Float 32", "NaN"},
          {"Float 64", "NaN"}}},
        {"byte order little",
         std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8),
         false,
         {{"Unsigned 16", "513"},
          {"Unsigned 32", "67305985"},
          {"Unsigned 64", "578437695752307201"},
          {"Binary", "00000001"}}},
        {"byte order big",
         std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8),
         true,
         {{"Unsigned 16", "258"}, {"Unsigned 32", "16909060"}, {"Unsigned 64", "72623859790382856"}}},
        {"signed minimum", std::string("\x00\x80", 2), false, {{"Signed 16", "-32768"}, {"Unsigned 32", ""}}},
        {"floats",
         std::string("\x00\x00\x80\x3f\x00\x00\x00\x00", 8),
         false,
         {{"Float 32", "1"}, {"Float 64", "5.263544247e-315"}}},
        // The shortest text that reads back to the same value, in each width.
        {"minus a tenth as a double",
         std::string("\x9a\x99\x99\x99\x99\x99\xb9\xbf", 8),
         false,
         {{"Float 64", "-0.1"}}},
        {"minus a tenth as a float", std::string("\xcd\xcc\xcc\xbd", 4), false, {{"Float 32", "-0.1"}}},
        {"infinities",
         std::string("\x7f\x80\x00\x00", 4),
         true,
         {{"Float 32", "Infinity"}, {"Float 64", ""}, {"Unsigned 64", ""}}},
        {"minus infinity",
         std::string("\xff\xf0\x00\x00\x00\x00\x00\x00", 8),
         true,
         {{"Float 64", "-Infinity"}}},
        {"one byte left",
         std::string("A", 1),
         false,
         {{"Unsigned 8", "65"},
          {"Unsigned 16", ""},
          {"Signed 32", ""},
          {"Float 32", ""},
          {"UTF-8", "U+0041 A"},
          {"Unix time 32", ""},
          {"Unix time 64", ""}}},
        {"UTF-8 of two bytes", std::string("\xc3\xa9", 2), false, {{"UTF-8", "U+00E9 \xc3\xa9"}}},
        {"UTF-8 cut by the end", std::string("\xe2\x82", 2), false, {{"UTF-8", ""}}},
        {"UTF-8 overlong", std::string("\xc0\x80", 2), false, {{"UTF-8", "not UTF-8"}}},
        {"UTF-8 continuation first", std::string("\x80", 1), false, {{"UTF-8", "not UTF-8"}}},
        {"UTF-8 control", std::string("\x0a", 1), false, {{"UTF-8", "U+000A"}}},
        {"times",
         std::string("\x00\x00\x00\x00\x00\x00\x00\x00", 8),
         false,
         {{"Unix time 32", "1970-01-01 00:00:00 UTC"}, {"Unix time 64", "1970-01-01 00:00:00 UTC"}}},
        {"time 2038",
         std::string("\x7f\xff\xff\xff", 4),
         true,
         {{"Unix time 32", "2038-01-19 03:14:07 UTC"}}},
        {"time before the epoch",
         std::string("\xff\xff\xff\xff", 4),
         false,
         {{"Unix time 32", "1969-12-31 23:59:59 UTC"}}},
        {"the first second of year 1",
         std::string("\x00\x09\x6e\x88\xf1\xff\xff\xff", 8),
         false,
         {{"Unix time 64", "0001-01-01 00:00:00 UTC"}}},
        {"the last second of year 999",
         std::string("\x7f\x0c\x7d\xdf\xf8\xff\xff\xff", 8),
         false,
         {{"Unix time 64", "0999-12-31 23:59:59 UTC"}}},
        {"time out of range",
         std::string("\x7f\xff\xff\xff\xff\xff\xff\xff", 8),
         true,
         {{"Unix time 64", "out of range"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = inspect(c.bytes, c.bigEndian);
        for (const auto& [name, value] : c.expected) {
            // Stops the whole test at a missing name, later cases included, because at() on the
            // next line would throw for it.
            ASSERT_TRUE(got.count(name)) << name;
            EXPECT_EQ(got.at(name), value) << name;
        }
    }
}

// The last argument is the mark between groups of three decimal digits; hex offsets go without it.
// Speeds count a megabyte as 1,000,000 bytes, so 2.5e9 reads 2,500 MB/s, and 0 of 0 bytes reads as
// 100%.
TEST(StatusText, LinesOfTheStatusBar) {
    const struct {
        // Held as strings so that the comparison is of the characters, not of pointers. Each got
        // is worked out while the table is built, before the first row is compared.
        std::string got, expected;
    } cases[] = {
        {lengthStatus(std::nullopt, ","), ""},
        {lengthStatus(1, ","), "Length 1 byte"},
        {lengthStatus(1073741824, ","), "Length 1,073,741,824 bytes"},
        {pointerStatus(std::nullopt, 65, ","), ""},
        {pointerStatus(0, 0, ","), std::string("Offset 0x0 (0): 0x00 0 ' '")},
        {pointerStatus(4096, 0x4d, "."), "Offset 0x1000 (4.096): 0x4D 77 'M'"},
        {progressStatus(536870912, 1073741824, 2.5e9, ","),
         "Searching: 50% (536,870,912 of 1,073,741,824 bytes, 2,500 MB/s)"},
        {progressStatus(0, 0, 0, ","), "Searching: 100% (0 of 0 bytes, 0 MB/s)"},
        {endStatus(SearchObserver::End::Found, 255, ","), "Found at offset 0xFF (255)"},
        {endStatus(SearchObserver::End::EndOfFile, 10, ","), "End of the file reached: not found"},
        {endStatus(SearchObserver::End::Stopped, 1000, ","), "Stopped at offset 0x3E8 (1,000)"},
        {endStatus(SearchObserver::End::NoneBefore, 2000, ","), "No match before offset 0x7D0 (2,000)"},
        {endStatus(SearchObserver::End::ReadError, 4096, ","),
         "The file could not be read at offset 0x1000 (4,096)"},
        {findAllStatus({.count = 1, .firstDigit = 1, .listed = 1}, ","), "1 match"},
        {findAllStatus({.complete = false}, ","), "0 matches before the count was stopped at offset 0x0 (0)"},
        {findAllStatus({.count = 250000, .firstDigit = 250000, .listed = 100000}, "."),
         "250.000 matches, the first 100.000 listed"},
        {findAllStatus({.count = 3, .firstDigit = 3, .listed = 3, .complete = false, .readErrorAt = 4096},
                       ","),
         "3 matches before a read error at offset 0x1000 (4,096)"},
        {findAllStatus({.count = 34359738342,
                        .firstDigit = 17179869171,
                        .listed = 100000,
                        .hex = true,
                        .complete = false,
                        .stoppedAt = 1048576},
                       ","),
         "34,359,738,342 matches (17,179,869,171 start at a byte's first digit) before the count was stopped "
         "at offset 0x100000 (1,048,576), the first 100,000 listed"},
        {findAllStatus({.hex = true}, ","), "0 matches"},
        {findAllStatus({.hex = true, .impossible = true}, ","),
         "Not a hex text: only the digits 0-9 and A-F (a byte is two of them) can match"},
        {replacedStatus(), "Another file has taken this file's name. F5 opens it."},
        {deletedStatus(), "The file has been deleted or moved away. F5 reads it again."},
        {changedStatus(21000, ","),
         "The file has changed: it is now 21,000 bytes long. F5 reads the page again."},
        {rewrittenStatus(1, ","),
         "The file has been rewritten: it is still 1 byte long. F5 reads the page again."},
    };
    // Rows have no names: a failure prints both texts, which tells the row, and the rows after it
    // are still compared.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

}  // namespace
}  // namespace zpeek::test
