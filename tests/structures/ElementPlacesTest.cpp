// Where an array's elements lie: a run of one stride costs nothing an element and answers as the
// elements kept one by one would; a break in the run keeps each element after it.
#include <gtest/gtest.h>

#include <vector>

#include "ElementPlaces.h"

using zpeek::ks::ElementPlaces;
using zpeek::ks::Span;

namespace {

// Elements of the given sizes laid one after another from start, each begun at a whole byte.
ElementPlaces laid(std::int64_t start, const std::vector<std::int64_t>& sizes) {
    ElementPlaces places;
    for (const std::int64_t n : sizes) {
        places.begin(start, 8 * start);
        start += n;
        places.finish(start);
    }
    return places;
}

}  // namespace

TEST(ElementPlaces, SpansBitsAndTheElementAtAnOffsetWhetherTheRunHoldsOrBreaks) {
    const struct {
        const char* name;
        std::vector<std::int64_t> sizes;
    } cases[] = {
        {"one stride", std::vector<std::int64_t>(1000, 4)},
        {"broken after the first", {4, 6, 4, 4, 4}},
        {"broken in the middle", {4, 4, 4, 9, 4, 4}},
        {"elements of no bytes", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ElementPlaces places = laid(10, c.sizes);
        ASSERT_EQ(places.size(), static_cast<std::int64_t>(c.sizes.size()));
        std::int64_t at = 10;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const auto k = static_cast<std::int64_t>(i);
            const Span s = places.span(k);
            EXPECT_EQ(s.start, at) << i;
            EXPECT_EQ(s.end, at + c.sizes[i]) << i;
            EXPECT_EQ(places.bitPos(k), 8 * at) << i;
            // The last element starting at or before each byte of this one is this one (or, for elements
            // of no bytes, the last that starts here).
            if (c.sizes[i] > 0) {
                EXPECT_EQ(places.lastStartingBy(at), k) << i;
                EXPECT_EQ(places.lastStartingBy(at + c.sizes[i] - 1), k) << i;
            }
            at += c.sizes[i];
        }
        EXPECT_EQ(places.lastStartingBy(9), -1);
        EXPECT_EQ(places.lastStartingBy(at + 1000), places.size() - 1);
    }
}

TEST(ElementPlaces, AnElementBeingReadHasNoEndAndElementsWithinABytesBreakTheRun) {
    ElementPlaces places = laid(0, {2, 2});
    places.begin(4, 32);
    EXPECT_EQ(places.size(), 3);
    EXPECT_EQ(places.span(2).end, -1);
    places.finish(6);
    places.begin(6, 8 * 6 + 4);  // half a byte in
    places.finish(7);
    places.begin(7, 8 * 7);
    places.finish(9);
    EXPECT_EQ(places.bitPos(3), 8 * 6 + 4);
    EXPECT_EQ(places.span(4).start, 7);
    EXPECT_EQ(places.span(4).end, 9);
    EXPECT_EQ(places.lastStartingBy(8), 4);
    EXPECT_EQ(places.lastStartingBy(5), 2);
}
