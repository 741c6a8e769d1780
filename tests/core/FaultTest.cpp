#include <gtest/gtest.h>

#include "Viewer.h"

namespace zpeek::test {
namespace {

// What a user does with a file that changes under the viewer: scroll, search, go on, stop.
void workTheViewer(Viewer& v) {
    v.z.BlobsGotFocus();
    v.surface.setBarValue(Bar::Blobs, 3);
    v.z.BlobsLostFocus();
    v.z.BytesGotFocus();
    v.surface.setBarValue(Bar::Bytes, 500);
    v.z.BytesLostFocus();
    v.surface.texts[Element::Locate] = "zz";
    v.z.mnuAscii();
    v.z.mnuHex();
    v.z.mnuNext();
    v.z.mnuStop();
}

// Shows bytes, ready to search for text, pausing after every page or after every small block; returns
// the file's contents, which the test may change in a pause.
std::shared_ptr<std::string> readyToSearch(Viewer& v, bool everyPage, std::string bytes,
                                           const std::string& text) {
    v.z.setPacing(SearchPacing{everyPage, std::chrono::milliseconds(0), 1600});
    auto file = v.files.add("/f", std::move(bytes));
    v.z.openAndShow("/f");
    v.surface.texts[Element::Locate] = text;
    return file;
}

TEST(Faults, AFileTruncatedToNothingWhileShownCanStillBeScrolledAndSearched) {
    Viewer v;
    v.open(std::string(50000, 'a'));
    v.files.files.begin()->second->clear();
    workTheViewer(v);
    EXPECT_EQ(v.label(Element::ByteOffset), "EOF");
    EXPECT_EQ(v.label(Element::LOFile), "0");  // Stop's last position: the empty file's length
    EXPECT_EQ(v.st().AsciiRow, std::string(800, ' '));
    EXPECT_TRUE(v.messages.shown.empty());
    EXPECT_EQ(v.surface.pointer, Pointer::Default);
}

TEST(Faults, AFileShrinkingDuringASearchEndsItAtTheNewEnd) {
    for (bool everyPage : {true, false}) {
        Viewer v;
        auto bytes = readyToSearch(v, everyPage, std::string(100000, 'b'), "needle");
        v.pump.at[2] = [&] { bytes->resize(3000); };
        v.z.mnuAscii();
        // It ends at the first test that finds the page on screen at or past the new end.
        EXPECT_EQ(v.label(Element::LOFile), "0");
        EXPECT_GE(v.z.lastPosition(), 3000);
        EXPECT_LE(v.z.lastPosition(), 3000 + 800 + 800);
    }
}

TEST(Faults, AFileGrowingDuringASearchIsSearchedToItsNewEnd) {
    for (bool everyPage : {true, false}) {
        Viewer v;
        auto bytes = readyToSearch(v, everyPage, std::string(5000, 'l'), "ERROR");
        v.pump.at[1] = [&] { *bytes += std::string(20000, 'l') + "ERROR" + std::string(100, 'l'); };
        v.z.mnuAscii();
        // The first page of the walk that holds bytes 25001-25005 starts at 24466.
        EXPECT_EQ(v.label(Element::LOFile), "536");
        EXPECT_EQ(v.label(Element::ByteOffset), "EOF");
    }
}

TEST(Faults, AReadErrorDuringASearchEndsItQuietly) {
    for (bool everyPage : {true, false}) {
        Viewer v;
        readyToSearch(v, everyPage, std::string(100000, 'c'), "absent");
        v.files.failReadsAfter = v.files.reads + 3;
        v.z.mnuAscii();
        EXPECT_TRUE(v.messages.shown.empty());
        EXPECT_EQ(v.surface.pointer, Pointer::Default);
        // The next search works again.
        v.z.mnuAscii();
        EXPECT_EQ(v.label(Element::ByteOffset), "EOF");
    }
}

TEST(Faults, AHandleThatIsGoneMakesEveryCommandANoOp) {
    Viewer v;
    v.open(std::string(5000, 'd'));
    v.files.open_.clear();  // as if the file system took the file away
    workTheViewer(v);
    v.z.fileOK();
    ASSERT_EQ(v.messages.shown.size(), 1u);
    EXPECT_EQ(v.messages.shown[0].text, "fileOK Error encountered");
    EXPECT_EQ(v.surface.pointer, Pointer::Default);
}

TEST(Faults, FoundPositionsAndValuesStayInTheirSixteenBitRanges) {
    Viewer v;
    v.open(std::string(5000, 'e'));
    v.st().ReadPos = 1e30;  // far past anything a file can hold
    EXPECT_NO_THROW(v.z.ReadPage());
    EXPECT_EQ(v.z.lastPosition(), 5000);
    v.st().ReadPos = -1e30;
    v.z.BytesScroll();
    v.z.SyncScrollBars();
    EXPECT_GE(v.surface.blobs.value, 0);
    EXPECT_LE(v.surface.blobs.value, v.surface.blobs.max);
}

}  // namespace
}  // namespace zpeek::test
