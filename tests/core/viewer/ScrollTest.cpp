/*
 * Checks how two scroll bars drive the read position. Moving Blobs sets ReadPos outright, to value
 * times BlobSize plus 1, while moving Bytes adds the bar's change since LastBytes; both stop at
 * the file's length. The handlers show the new page and line up the other bar, and SyncScrollBars
 * sets both bars from ReadPos. A bar's change runs its handler only while that bar has the focus,
 * which keeps the two from setting each other off.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Viewer.h"

namespace zpeek::test {
namespace {

// A user moving a bar: the bar takes the focus first, then its value changes.
void userMoves(Viewer& v, Bar bar, int value) {
    // The other bar has to lose the focus first, or the value the handler writes to it would count
    // as a second move.
    if (bar == Bar::Blobs) {
        v.z.BytesLostFocus();
        v.z.BlobsGotFocus();
    } else {
        v.z.BlobsLostFocus();
        v.z.BytesGotFocus();
    }
    v.surface.setBarValue(bar, value);
}

struct BlobCase {
    std::size_t length;
    double blobSize;
    int blobsMax;
};

class BlobSizes : public ::testing::TestWithParam<BlobCase> {};

// Up to 3,267,600 bytes a blob is 100 bytes, up to 26,140,800 it is 800, and beyond that it is
// length / 32676 + 2: 26,140,801 gives about 800.00003 + 2. Max follows from length / BlobSize, so
// 500 bytes give 5.
TEST_P(BlobSizes, ChosenSoTheBlobsFitTheBar) {
    Viewer v;
    v.open(std::string(GetParam().length, '\x01'));
    v.z.ComputeBlobSize();
    EXPECT_NEAR(v.st().BlobSize, GetParam().blobSize, 1e-6);
    EXPECT_EQ(v.surface.blobs.max, GetParam().blobsMax);
}

INSTANTIATE_TEST_SUITE_P(Lengths, BlobSizes,
                         ::testing::Values(BlobCase{0, 100, 0}, BlobCase{500, 100, 5},
                                           BlobCase{3267600, 100, 32676}, BlobCase{3267601, 800, 4085},
                                           BlobCase{26140800, 800, 32676},
                                           BlobCase{26140801, 802.000030603501, 32595},
                                           BlobCase{30000000, 920.1050312155711, 32605}));

TEST(BlobsScroll, MovesTheReadPositionAndShowsThePage) {
    Viewer v;
    std::string data(100000, '.');
    data[200] = 'X';  // byte 201, first of blob 2
    v.open(data);
    userMoves(v, Bar::Blobs, 2);
    EXPECT_EQ(v.st().ReadPos, 201);
    EXPECT_EQ(v.surface.bytes.value, 201);
    EXPECT_EQ(v.st().LastBytes, 201);
    EXPECT_EQ(v.surface.text(hexLine(1))[0], 'X');
    EXPECT_EQ(v.label(Element::ByteOffset), "1,000");
}

struct BlobsMove {
    const char* name;
    std::vector<int> values;  // the user's moves of Blobs, in order
    double readPos;
    int bytes;
    double lastBytes;
};

class BlobsMoves : public ::testing::TestWithParam<BlobsMove> {};

TEST_P(BlobsMoves, OnAHundredThousandByteFile) {
    Viewer v;
    v.open(std::string(100000, '.'));
    for (int value : GetParam().values) userMoves(v, Bar::Blobs, value);
    EXPECT_EQ(v.st().ReadPos, GetParam().readPos);
    EXPECT_EQ(v.surface.bytes.value, GetParam().bytes);
    EXPECT_EQ(v.st().LastBytes, GetParam().lastBytes);
    EXPECT_EQ(v.label(Element::ByteOffset) == "EOF", GetParam().readPos + 799 >= 100000);
}

// Blob 500 means byte 500 * 100 + 1 = 50001, which is beyond the 32767 Bytes can show, so that bar
// rests at its middle. Blob 1000 would mean 100001 and is cut to the length.
INSTANTIATE_TEST_SUITE_P(
    Scroll, BlobsMoves,
    ::testing::Values(BlobsMove{"PastTheMiddleBytesStaysAtTheMiddle", {500}, 50001, 16384, 16384},
                      BlobsMove{"ToTheEndBytesGoesToItsMax", {1000}, 100000, 32767, 32767},
                      BlobsMove{"BackToZeroBytesGoesToItsMin", {10, 0}, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlobsScroll, EmptyFileReadsItsOnlyPageAgain) {
    Viewer v;
    v.open("");
    v.z.BlobsScroll();
    EXPECT_EQ(v.st().ReadPos, 1);  // set to the length 0, then lifted back to 1 by the page read
    EXPECT_EQ(v.surface.bytes.value, 0);
    EXPECT_EQ(v.label(Element::ByteOffset), "EOF");
}

TEST(BytesScroll, MovesByTheBarsDifferenceAndLinesUpBlobs) {
    Viewer v;
    std::string data(100000, '.');
    data[1204] = 'B';  // byte 1205
    v.open(data);
    userMoves(v, Bar::Blobs, 12);  // ReadPos 1201, Bytes 1201
    // ReadPos grows by 1205 - 1201 = 4. Lining up Blobs at 12 must not run the Blobs handler,
    // which would pull ReadPos back to 1201.
    userMoves(v, Bar::Bytes, 1205);
    EXPECT_EQ(v.st().ReadPos, 1205);
    EXPECT_EQ(v.st().LastBytes, 1205);
    EXPECT_EQ(v.surface.blobs.value, 12);  // Round(1205 / 100)
    EXPECT_EQ(v.surface.text(hexLine(1))[0], 'B');
}

TEST(BytesScroll, PastTheEndStopsAtTheLength) {
    Viewer v;
    v.open(std::string(1000, '.'));
    userMoves(v, Bar::Bytes, 5000);
    EXPECT_EQ(v.st().ReadPos, 1000);
    EXPECT_EQ(v.surface.bytes.value, 32767);
}

TEST(BytesScroll, AValueOutOfRangeIsClampedNotAFailure) {
    Viewer v;
    v.open(std::string(500, '.'), "/small");
    userMoves(v, Bar::Blobs, 1);  // the Blobs Max becomes 5
    v.z.BlobsLostFocus();         // the user typed in the search box meanwhile
    v.open(std::string(10000000, '.'), "/big");
    // BlobSize is back to 1 and the Max is the small file's, so ReadPos / BlobSize is far out of range.
    userMoves(v, Bar::Bytes, 30000);
    // 30000 / 1 is cut to 5 for the bar alone; ReadPos keeps the full value.
    EXPECT_EQ(v.surface.blobs.max, 5);
    EXPECT_EQ(v.surface.blobs.value, 5);
    EXPECT_EQ(v.st().ReadPos, 30000);
    EXPECT_TRUE(v.messages.shown.empty());
}

TEST(ScrollFocus, CodeChangesToAnUnfocusedBarRunNothing) {
    Viewer v;
    v.open(std::string(100000, '.'));
    v.surface.setBarValue(Bar::Blobs, 40);
    EXPECT_EQ(v.st().ReadPos, 1);
    v.z.BlobsGotFocus();
    v.surface.setBarValue(Bar::Blobs, 41);
    EXPECT_EQ(v.st().ReadPos, 4101);
    v.z.BlobsLostFocus();
    v.z.BlobsScroll();  // Scroll runs whatever the focus
    EXPECT_EQ(v.st().ReadPos, 4101);
}

// Without a file even a focused bar's change stops before the page read, which would have lifted
// ReadPos from 0 to 1.
TEST(ScrollWithoutFile, DoesNothing) {
    Viewer v;
    v.z.BlobsGotFocus();
    v.surface.setBarValue(Bar::Blobs, 9);
    v.z.BytesScroll();
    v.z.SyncScrollBars();
    EXPECT_EQ(v.st().ReadPos, 0);
    EXPECT_EQ(v.surface.bytes.value, 0);
}

TEST(SyncScrollBars, SmallFileRightAfterOpening) {
    Viewer v;
    v.open(std::string(500, '.'));
    v.z.SyncScrollBars();
    EXPECT_EQ(v.st().BlobSize, 100);
    EXPECT_EQ(v.surface.blobs.max, 5);
    EXPECT_EQ(v.surface.blobs.value, 0);
    EXPECT_EQ(v.surface.bytes.value, 16384);
    // LastBytes has to follow the bar, or the next move of Bytes would count this jump to the
    // middle as part of the user's step.
    EXPECT_EQ(v.st().LastBytes, 16384);
}

// 120 / 100 rounds to blob 1, where Bytes goes to its Min; at blob 0, in the test above, it goes
// to the middle.
TEST(SyncScrollBars, AtBlobOneBytesGoesToItsMin) {
    Viewer v;
    v.open(std::string(100000, '.'));
    v.st().ReadPos = 120;
    v.z.SyncScrollBars();
    EXPECT_EQ(v.surface.blobs.value, 1);
    EXPECT_EQ(v.surface.bytes.value, 0);
    EXPECT_EQ(v.st().LastBytes, 0);
}

TEST(ScrollReadError, EndsTheCommandQuietly) {
    Viewer v;
    v.open(std::string(100000, '.'));
    // Makes the next read fail. The first move then ends without a message and leaves nothing that
    // blocks the second, which reaches 6 * 100 + 1 = 601.
    v.files.failReadsAfter = v.files.reads;
    userMoves(v, Bar::Blobs, 5);
    EXPECT_TRUE(v.messages.shown.empty());
    userMoves(v, Bar::Blobs, 6);
    EXPECT_EQ(v.st().ReadPos, 601);
    EXPECT_EQ(v.label(Element::ByteOffset), "1,400");
}

}  // namespace
}  // namespace zpeek::test
