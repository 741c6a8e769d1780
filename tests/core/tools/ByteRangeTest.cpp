// The selected range: how the gestures grow it, how a page sees it, and how Select Range reads its texts.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <variant>

#include "ByteRange.h"
#include "MemoryFiles.h"
#include "RangeReader.h"
#include "StatusText.h"

namespace zpeek::test {
namespace {

TEST(ByteRange, GesturesGrowItFromItsAnchor) {
    ByteRange r;
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(r.active(), std::nullopt);
    // With nothing selected, a range grows from the byte the user had selected.
    r.extendTo(250, 100);
    EXPECT_EQ(r.start(), 100);
    EXPECT_EQ(r.length(), 151);
    // Back past the anchor: the range turns round it.
    r.extendTo(40, 7);
    EXPECT_EQ(r.start(), 40);
    EXPECT_EQ(r.length(), 61);
    EXPECT_EQ(r.active(), 40);
    // Keys stop at the file's ends, and cannot overflow.
    r.extendBy(-1000, 0, 999);
    EXPECT_EQ(r.start(), 0);
    EXPECT_EQ(r.end(), 101);
    r.extendBy(INT64_MAX, 0, 999);
    EXPECT_EQ(r.start(), 100);
    EXPECT_EQ(r.end(), 1000);
    // A file cut short keeps what is left of it, or nothing.
    r.fitTo(500);
    EXPECT_EQ(r.start(), 100);
    EXPECT_EQ(r.end(), 500);
    r.fitTo(100);
    EXPECT_TRUE(r.empty());
    // A match: anchored at its first byte, active at its last.
    r.set(10, 4);
    EXPECT_EQ(r.active(), 13);
    r.extendBy(1, 0, 100);
    EXPECT_EQ(r.length(), 5);
    r.set(10, 0);
    EXPECT_TRUE(r.empty());
}

TEST(ByteRange, EachGroupOfAPageSeesItsPart) {
    ByteRange r;
    r.set(750, 900);  // from group 8 of page 1, through page 2, into page 3
    const struct {
        std::int64_t from, n, first, count;
    } cases[] = {{0, 100, 0, 0},    {700, 100, 50, 50}, {800, 100, 0, 100}, {1600, 100, 0, 50},
                 {1650, 100, 0, 0}, {749, 1, 0, 0},     {750, 1, 0, 1},     {0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        const ByteRange::Part p = r.within(c.from, c.n);
        EXPECT_EQ(p.first, c.first);
        EXPECT_EQ(p.count, c.count);
    }
}

TEST(ByteRange, SelectRangeReadsItsTextsAsGoToDoes) {
    const struct {
        RangeText text;
        std::int64_t start, length;  // length 0: refused
        std::string why;
    } cases[] = {
        {{"0", "9", false}, 0, 10, ""},
        {{"0x10", "0x1f", false}, 16, 16, ""},
        {{"1,000", "24", true}, 1000, 24, ""},
        {{" 4095 ", "1", true}, 4095, 1, ""},
        {{"5", "5", false}, 5, 1, ""},
        {{"x", "5", false}, 0, 0, "The start is not an offset"},
        {{"5", "", true}, 0, 0, "The length is not a number"},
        {{"5", "4", false}, 0, 0, "The end lies before the start."},
        {{"4096", "4096", false}, 0, 0, "The start lies past the end of the file."},
        {{"0", "4096", false}, 0, 0, "The end lies past the end of the file."},
        {{"4000", "97", true}, 0, 0, "The range runs past the end of the file."},
        {{"0", "0", true}, 0, 0, "The length must be at least 1 byte."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.start + " " + c.text.endOrLength);
        const auto got = parseRange(c.text, 4096, ",");
        if (c.length == 0) {
            ASSERT_TRUE(std::holds_alternative<std::string>(got));
            EXPECT_EQ(std::get<std::string>(got).substr(0, c.why.size()), c.why);
        } else {
            ASSERT_TRUE(std::holds_alternative<RangeSpan>(got));
            EXPECT_EQ(std::get<RangeSpan>(got).start, c.start);
            EXPECT_EQ(std::get<RangeSpan>(got).length, c.length);
        }
    }
}

TEST(ByteRange, StatusLines) {
    EXPECT_EQ(selectedStatus(0x1F4, 4, ","), "Selected 0x1F4 \u2013 0x1F7 (4 bytes)");
    EXPECT_EQ(selectedStatus(0, 1, ","), "Selected 0x0 \u2013 0x0 (1 byte)");
    EXPECT_EQ(selectedStatus(0, 1073741824, "."), "Selected 0x0 \u2013 0x3FFFFFFF (1.073.741.824 bytes)");
    EXPECT_EQ(taskStatus("Checksums", 50, 200, 3e6, ","), "Checksums: 25% (50 of 200 bytes, 3 MB/s)");
}

// The walk tells data and holes apart, keeps within a chunk and a hole's limit, and says where a file
// cut short ends.
TEST(RangeReader, WalksDataAndHolesInPieces) {
    MemoryFiles files;
    files.holesFrom = 4096;
    std::string bytes(20000, '\0');
    bytes.replace(0, 1000, std::string(1000, 'a'));
    bytes.replace(12000, 3000, std::string(3000, 'b'));
    auto content = files.add("/f", bytes);
    files.open(1, "/f");
    RangeReader walk(files, 1, 500, 19000, 1024);
    std::string seen;
    std::vector<std::pair<bool, std::int64_t>> pieces;
    while (!walk.done()) {
        const RangeReader::Piece p = walk.next(5000);
        ASSERT_GT(p.n, 0);
        pieces.emplace_back(p.bytes != nullptr, p.n);
        seen += p.bytes ? std::string(reinterpret_cast<const char*>(p.bytes), static_cast<std::size_t>(p.n))
                        : std::string(static_cast<std::size_t>(p.n), '\0');
    }
    EXPECT_EQ(seen, bytes.substr(500, 19000));
    EXPECT_EQ(walk.walked(), 19000);
    for (const auto& [data, n] : pieces) EXPECT_LE(n, data ? 1024 : 5000);
    EXPECT_EQ(walk.next().n, 0);

    content->resize(10000);  // the second stretch of data is gone
    RangeReader cut(files, 1, 0, 20000, 1024);
    try {
        while (!cut.done()) cut.next();
        ADD_FAILURE() << "no error";
    } catch (const ReadError& e) {
        EXPECT_LE(e.offset(), 10000);
    }
}

}  // namespace
}  // namespace zpeek::test
