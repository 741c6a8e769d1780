// How a walk chooses between reading a file's bytes and mapping them.
#include <gtest/gtest.h>

#include "ReadWay.h"

namespace zpeek::test {
namespace {

using std::chrono::milliseconds;
constexpr std::int64_t kMiB = 1 << 20;

// The ways way takes for pieces of size bytes, with mapping costing map and reading read a MiB.
std::string waysFor(ReadWay& way, int pieces, std::int64_t size, milliseconds map, milliseconds read) {
    std::string ways;
    for (int i = 0; i < pieces; ++i) {
        const bool mapped = way.mapNext();
        ways += mapped ? 'm' : 'r';
        way.took(mapped, size, (mapped ? map : read) * (size / kMiB));
    }
    return ways;
}

TEST(ReadWay, TriesBothWaysThenKeepsToTheCheaperAndLooksAtTheOtherAgainNowAndThen) {
    ReadWay cheapMaps;
    EXPECT_EQ(waysFor(cheapMaps, 6, 16 * kMiB, milliseconds(1), milliseconds(2)), "mrmmmm");
    ReadWay dearMaps;
    EXPECT_EQ(waysFor(dearMaps, 6, 16 * kMiB, milliseconds(5), milliseconds(1)), "mrrrrr");
    // After 256 MiB read since both were known (4 pieces so far, 12 more) the dearer way gets another
    // look, in case the cache has changed meanwhile; it has, and maps are taken from then on.
    const std::string later = waysFor(dearMaps, 14, 16 * kMiB, milliseconds(1), milliseconds(2));
    EXPECT_EQ(later, std::string(12, 'r') + "mm");
}

TEST(ReadWay, AMapMadeDearByABusyMomentDoesNotTurnTheWalkToReading) {
    ReadWay way;
    EXPECT_EQ(waysFor(way, 4, 16 * kMiB, milliseconds(1), milliseconds(2)), "mrmm");
    // One map at ten times its cost, as when another thread held the memory map's lock meanwhile.
    EXPECT_EQ(waysFor(way, 1, 16 * kMiB, milliseconds(10), milliseconds(2)), "m");
    EXPECT_EQ(waysFor(way, 3, 16 * kMiB, milliseconds(1), milliseconds(2)), "mmm");
    // Dear every time for a while: the cache has changed, and reading takes over.
    EXPECT_EQ(waysFor(way, 6, 16 * kMiB, milliseconds(10), milliseconds(2)), "mmmmrr");
}

TEST(ReadWay, AMapRefusedIsNotAskedForAgainUntilLongAfter) {
    ReadWay way;
    EXPECT_TRUE(way.mapNext());
    way.took(true, 0, milliseconds(0));
    std::string ways;
    for (int i = 0; i < 300; ++i) {
        const bool mapped = way.mapNext();
        ways += mapped ? 'm' : 'r';
        if (mapped)
            way.took(true, 0, milliseconds(0));
        else
            way.took(false, kMiB, milliseconds(1));
    }
    // The first read tells what reading costs; 256 more, a MiB each, and a map is asked for once more.
    EXPECT_EQ(ways.substr(0, 258), std::string(257, 'r') + "m");
    EXPECT_EQ(ways.find('m', 258), std::string::npos);
}

}  // namespace
}  // namespace zpeek::test
