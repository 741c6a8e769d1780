/*
 * Checks how one 800-byte page gets from a file to the rows and captions. Opening a file reads and
 * shows its first page; after that a test sets ReadPos by hand and calls ReadPage, which fills the
 * row state, then ShowPage, which puts that state on the surface. A test that stops after ReadPage
 * can therefore look only at the state. File positions count from 1, string indexes from 0.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "RowText.h"
#include "Viewer.h"

namespace zpeek::test {
namespace {

// The values count up from 0 and wrap after 255, so byte value b sits at index b, and 800 bytes
// fill the page without padding.
std::string allBytes() {
    std::string s;
    for (int i = 0; i < 800; ++i) s.push_back(static_cast<char>(i % 256));
    return s;
}

TEST(RowEncoding, EveryByteValueAgainstPrintf) {
    Viewer v;
    v.open(allBytes());
    const auto& s = v.st();
    ASSERT_EQ(s.HexText.size(), 1600u);
    for (int b = 0; b < 256; ++b) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", b);
        SCOPED_TRACE(b);
        EXPECT_EQ(s.HighRow[b], digits[0]);
        EXPECT_EQ(s.LowRow[b], digits[1]);
        EXPECT_EQ(s.HexText.substr(2 * b, 2), digits);
        const char expected = (b == 0 || b == 9) ? ' ' : static_cast<char>(b);
        EXPECT_EQ(s.AsciiRow[b], expected);
    }
}

// Group g owns three neighbouring boxes (characters, first digits, second digits) cut from the
// same 100 places: group 2 has boxes 4 to 6 for indexes 100 to 199.
TEST(RowEncoding, RowBoxesHoldTheGroupsInThreePasses) {
    Viewer v;
    v.open(allBytes());
    for (int g = 1; g <= 8; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(v.surface.text(hexLine(3 * g - 2)), v.st().AsciiRow.substr(100 * (g - 1), 100));
        EXPECT_EQ(v.surface.text(hexLine(3 * g - 1)), v.st().HighRow.substr(100 * (g - 1), 100));
        EXPECT_EQ(v.surface.text(hexLine(3 * g)), v.st().LowRow.substr(100 * (g - 1), 100));
    }
    EXPECT_EQ(v.surface.text(hexLine(1)).substr(9, 2), " \n");  // byte 9 blank, byte 10 as itself
    EXPECT_EQ(v.surface.text(hexLine(2)).substr(0, 1), "0");
    EXPECT_EQ(v.surface.text(hexLine(3)).substr(10, 1), "A");
}

struct EofCase {
    std::size_t length;
    const char* byteOffset;
    const char* loFile;
};

class EndOfFileCaptions : public ::testing::TestWithParam<EofCase> {};

TEST_P(EndOfFileCaptions, FirstPage) {
    Viewer v;
    v.open(std::string(GetParam().length, 'x'));
    EXPECT_EQ(v.label(Element::ByteOffset), GetParam().byteOffset);
    EXPECT_EQ(v.label(Element::LOFile), GetParam().loFile);
}

// The caption turns to EOF once the page holds the last byte: 800 bytes give EOF, 801 give 800. An
// empty file has a blank length caption, not 0.
INSTANTIATE_TEST_SUITE_P(Lengths, EndOfFileCaptions,
                         ::testing::Values(EofCase{0, "EOF", ""}, EofCase{799, "EOF", "799"},
                                           EofCase{800, "EOF", "800"}, EofCase{801, "800", "801"},
                                           EofCase{1600, "800", "1,600"},
                                           EofCase{1048576, "800", "1,048,576"}));

TEST(PageReader, ReadPastTheEndShowsBlanksAndKeepsNoStaleBytes) {
    Viewer v;
    std::string data(1000, 'A');
    data[999] = 'Z';
    v.open(data);
    v.st().ReadPos = 901;  // 100 bytes left
    v.z.ReadPage();
    v.z.ShowPage();
    const auto& s = v.st();
    // Bytes 901 to 1000 fill the first group and the rest of each row is blank, but HexText isn't
    // padded: 100 bytes give 200 digits.
    EXPECT_EQ(s.AsciiRow, std::string(99, 'A') + "Z" + std::string(700, ' '));
    EXPECT_EQ(s.HighRow.substr(100), std::string(700, ' '));
    EXPECT_EQ(s.LowRow.substr(100), std::string(700, ' '));
    EXPECT_EQ(s.HexText.size(), 200u);
    EXPECT_EQ(s.PageBuf[100], 0);  // the earlier page's 'A' is gone
    EXPECT_EQ(v.z.lastPosition(), 1000);
    EXPECT_EQ(v.label(Element::ByteOffset), "EOF");
    EXPECT_EQ(v.surface.text(hexLine(4)), std::string(100, ' '));
}

struct ReadPosCase {
    double readPos;
    char firstByte;  // the byte the page starts with
    double readPosAfter;
};

class ReadPositions : public ::testing::TestWithParam<ReadPosCase> {};

// Ties go to the even neighbour, so 700.5 reads from byte 700 and 701.5 from 702. ReadPos keeps
// its fraction; a value below one is stored back as 1.
TEST_P(ReadPositions, RoundHalfToEvenAndNeverBelowOne) {
    Viewer v;
    std::string data(2000, '.');
    for (int i = 0; i < 2000; ++i) data[i] = static_cast<char>('a' + (i + 1) % 26);  // byte at 1-based p
    v.open(data);
    v.st().ReadPos = GetParam().readPos;
    v.z.ReadPage();
    EXPECT_EQ(v.st().AsciiRow[0], GetParam().firstByte);
    EXPECT_EQ(v.st().ReadPos, GetParam().readPosAfter);
}

// Must use the same formula as the file's fill. Neighbouring positions have different letters, so
// a page starting one byte off is caught.
char at(int pos) {
    return static_cast<char>('a' + pos % 26);
}

INSTANTIATE_TEST_SUITE_P(Positions, ReadPositions,
                         ::testing::Values(ReadPosCase{0, at(1), 1}, ReadPosCase{-5, at(1), 1},
                                           ReadPosCase{700.5, at(700), 700.5},
                                           ReadPosCase{701.5, at(702), 701.5}, ReadPosCase{2.5, at(2), 2.5}));

TEST(PageReader, ReadWithoutAnOpenFileBlanksStateButLeavesTheScreen) {
    Viewer v;
    v.open(std::string(900, 'q'));
    v.st().FileNo = 7;  // a number with no open file
    // The row is blanked although the read throws; the old page stays on screen because ShowPage
    // isn't reached.
    EXPECT_THROW(v.z.ReadPage(), FileError);
    EXPECT_EQ(v.st().AsciiRow, std::string(800, ' '));
    EXPECT_EQ(v.surface.text(hexLine(1)), std::string(100, 'q'));
}

TEST(GroupedNumber, Formats) {
    EXPECT_EQ(groupedNumber(0, ","), "");
    EXPECT_EQ(groupedNumber(800, ","), "800");
    EXPECT_EQ(groupedNumber(1000, ","), "1,000");
    EXPECT_EQ(groupedNumber(5368709120LL, "."), "5.368.709.120");
}

TEST(SignedHex, Formats) {
    EXPECT_EQ(signedHex(0), "0x0");
    EXPECT_EQ(signedHex(1234), "0x4D2");
    EXPECT_EQ(signedHex(-3), "-0x3");
    // The magnitude, 2^63, doesn't fit a signed 64-bit value, so it can't be had by plain
    // negation.
    EXPECT_EQ(signedHex(INT64_MIN), "-0x8000000000000000");
    EXPECT_EQ(signedHex(INT64_MAX), "0x7FFFFFFFFFFFFFFF");
}

}  // namespace
}  // namespace zpeek::test
