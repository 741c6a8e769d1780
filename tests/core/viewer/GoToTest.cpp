/*
 * Checks how typed text becomes an offset, through a table given to parseOffset, and that GoTo
 * stays silent both before a file is open and after its handle has gone.
 */
#include <gtest/gtest.h>

#include "Offset.h"
#include "Viewer.h"

namespace zpeek::test {
namespace {

TEST(Offset, DecimalGroupedOrNotAndHexAfter0x) {
    struct Case {
        const char* text;
        const char* sep;
        std::optional<std::int64_t> want;
    };
    // INT64_MAX is the largest value taken; a larger one, decimal or hex, gives no value instead
    // of wrapping round. A separator must stand between digits, so ",5" and "5," are refused.
    const Case cases[] = {
        {"1", ",", 1},
        {"2500", ",", 2500},
        {"2,500", ",", 2500},
        {"1,048,576", ",", 1048576},
        {"2.500", ".", 2500},
        {"2,500", ".", 2500},  // the usual separator is taken whatever the locale's
        {" 77 ", ",", 77},
        {"0x9C4", ",", 2500},
        {"0X9c4", ",", 2500},
        {"0x7FFFFFFFFFFFFFFF", ",", INT64_MAX},
        {"0", ",", 0},
        {"", ",", std::nullopt},
        {"abc", ",", std::nullopt},
        {"0x", ",", std::nullopt},
        {"0xZZ", ",", std::nullopt},
        {"-5", ",", std::nullopt},
        {"12 34", ",", std::nullopt},
        {",5", ",", std::nullopt},
        {"5,", ",", std::nullopt},
        {"99999999999999999999", ",", std::nullopt},
        {"0x10000000000000000", ",", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseOffset(c.text, c.sep), c.want) << '"' << c.text << '"';
}

TEST(GoTo, WithoutAFileNothingHappensAndAFileErrorEndsItQuietly) {
    Viewer v;
    v.z.GoTo("1");
    EXPECT_TRUE(v.messages.shown.empty());
    EXPECT_TRUE(v.surface.texts.empty());
    v.open(std::string(5000, 'g'));
    // The handle goes while the viewer still holds its number.
    v.files.open_.clear();
    v.z.GoTo("100");
    EXPECT_TRUE(v.messages.shown.empty());
}

}  // namespace
}  // namespace zpeek::test
