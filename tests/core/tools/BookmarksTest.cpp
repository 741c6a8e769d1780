// Bookmarks: kept in order and bounded, gone round with F2, cut to a shorter file, written out.
#include <gtest/gtest.h>

#include "Bookmarks.h"

namespace zpeek::test {
namespace {

TEST(Bookmarks, KeptInOrderAndBounded) {
    Bookmarks marks;
    EXPECT_TRUE(marks.add({500, 4, "header"}));
    EXPECT_TRUE(marks.add({100, 1, ""}));
    EXPECT_TRUE(marks.add({500, 4, "renamed"}));  // the same bytes: a new name, not a second mark
    EXPECT_FALSE(marks.add({7, 0, "nothing"}));
    ASSERT_EQ(marks.list().size(), 2u);
    EXPECT_EQ(marks.list()[0].offset, 100);
    EXPECT_EQ(marks.list()[1].name, "renamed");
    // F2 and Shift+F2 go round.
    EXPECT_EQ(marks.next(100)->offset, 500);
    EXPECT_EQ(marks.next(500)->offset, 100);
    EXPECT_EQ(marks.previous(500)->offset, 100);
    EXPECT_EQ(marks.previous(100)->offset, 500);
    EXPECT_EQ(Bookmarks().next(0), std::nullopt);
    // Past a file cut short they go.
    EXPECT_EQ(marks.fitTo(503), 1u);
    EXPECT_EQ(marks.list().size(), 1u);
    for (std::int64_t i = 0; i < 2000; ++i) marks.add({i * 2, 1, ""});
    EXPECT_EQ(marks.list().size(), Bookmarks::kMost);
}

// Marks come back from the settings as outside input: one whose end lies past any offset a number holds
// is dropped by the fit, as one past the end of a shorter file is, and the others stay.
TEST(Bookmarks, AMarkWhoseEndOverflowsIsDroppedByTheFit) {
    Bookmarks marks = Bookmarks::decode(
        "100,1,a;9223372036854775000,9223372036854775000,b;"
        "9223372036854775807,9223372036854775807,c;200,5,d");
    ASSERT_EQ(marks.list().size(), 4u);
    for (const std::int64_t length : {std::int64_t{100000}, std::int64_t{0}, INT64_MAX}) {
        Bookmarks fitted = marks;
        const std::size_t kept = length >= 205 ? 2u : 0u;
        EXPECT_EQ(fitted.fitTo(length), 4u - kept) << length;
        EXPECT_EQ(fitted.list().size(), kept) << length;
    }
}

TEST(Bookmarks, WrittenOutAndReadBack) {
    Bookmarks marks;
    marks.add({0, 16, "plain"});
    marks.add({4096, 1, "a, \"quoted\"; 100% name\nwith a line"});
    marks.add({1 << 30, 2, ""});
    EXPECT_EQ(marks.csv(),
              "offset,length,name\n0,16,plain\n"
              "4096,1,\"a, \"\"quoted\"\"; 100% name\nwith a line\"\n1073741824,2,\n");
    EXPECT_EQ(Bookmarks::decode(marks.encode()).list(), marks.list());
    for (const char* bad : {"x", "1,2", "1,a,b", "1,2,%4", "1,2,%zz", "-1,2,a"})
        EXPECT_TRUE(Bookmarks::decode(bad).list().empty()) << bad;
}

}  // namespace
}  // namespace zpeek::test
