/*
 * Opens files held in memory and checks what is left in the viewer's state, on its surface, in the
 * recorder and among the open handles. A successful open takes a new handle, names and records the
 * file, goes to its first page and lets the old handle go. If opening or recording fails, one
 * message appears and the earlier file stays on view under its own handle and caption. A read that
 * fails once the file is open has a different message.
 */
#include <gtest/gtest.h>

#include "Viewer.h"

namespace zpeek::test {
namespace {

const char* kOpenError = "OpenFile Error encountered while trying to open file, please retry.";

TEST(OpenFile, SuccessNamesTheFileRecordsItAndShowsTheFirstPage) {
    Viewer v;
    // One byte more than a page of 800, so the label gives the page's last position, not EOF.
    v.open(std::string(801, 'k'), "/tmp/a.bin");
    EXPECT_EQ(v.surface.windowCaption, "Zpeek V2007 - /tmp/a.bin");
    EXPECT_EQ(v.recorder.paths, std::vector<std::string>{"/tmp/a.bin"});
    EXPECT_EQ(v.st().FileNo, 1);
    EXPECT_EQ(v.st().ReadPos, 1);
    EXPECT_EQ(v.st().BlobSize, 1);
    EXPECT_EQ(v.st().LastBytes, 1);
    EXPECT_EQ(v.surface.blobs.value, 0);
    EXPECT_EQ(v.surface.bytes.value, 0);
    EXPECT_EQ(v.label(Element::ByteOffset), "800");
    EXPECT_TRUE(v.messages.shown.empty());
}

TEST(OpenFile, FailedOpenShowsOneMessageAndKeepsTheFileOnView) {
    Viewer v;
    v.open(std::string(5000, 'g'), "/good");
    // A successful open would set this to 0 and ReadPos to 1, so other values here show that the
    // failed one changed neither.
    v.surface.blobs.value = 7;
    v.st().ReadPos = 1401;
    v.z.ReadPage();
    v.z.ShowPage();
    const auto rowsBefore = v.surface.rows();

    v.z.openAndShow("/missing");

    ASSERT_EQ(v.messages.shown.size(), 1u);
    EXPECT_EQ(v.messages.shown[0].text, kOpenError);
    EXPECT_EQ(v.messages.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(v.messages.shown[0].title, "Text Editor");
    EXPECT_EQ(v.surface.windowCaption, "Zpeek V2007 - /good");
    EXPECT_EQ(v.st().FileNo, 1);
    EXPECT_EQ(v.st().ReadPos, 1401);
    EXPECT_EQ(v.surface.blobs.value, 7);
    EXPECT_EQ(v.surface.rows(), rowsBefore);
    EXPECT_EQ(v.recorder.paths.size(), 1u);
    v.z.ReadPage();  // the good file still reads
    EXPECT_EQ(v.st().AsciiRow, std::string(800, 'g'));
}

TEST(OpenFile, ARecorderFailureClosesTheNewFileAndRestoresTheCaption) {
    Viewer v;
    v.open("first", "/one");
    v.files.add("/two", "second");
    // The failure comes after /two has been opened, so its handle has to be closed again and the
    // caption put back.
    v.recorder.fail = true;
    v.z.openAndShow("/two");
    EXPECT_EQ(v.messages.shown.size(), 1u);
    EXPECT_EQ(v.surface.windowCaption, "Zpeek V2007 - /one");
    EXPECT_EQ(v.files.open_.size(), 1u);
    EXPECT_EQ(v.st().FileNo, 1);
}

TEST(OpenFile, ReopeningTakesANewHandleAndReleasesTheOldOne) {
    Viewer v;
    v.open("abc", "/f");
    const int first = v.st().FileNo;
    v.z.openAndShow("/f");
    EXPECT_NE(v.st().FileNo, first);
    EXPECT_EQ(v.files.open_.size(), 1u);
    // A handle left behind by each round would show in the count below.
    for (int i = 0; i < 1000; ++i) v.z.openAndShow("/f");
    EXPECT_TRUE(v.messages.shown.empty());
    EXPECT_EQ(v.files.open_.size(), 1u);
}

TEST(OpenFile, ReadErrorInFileOkGivesItsOwnMessage) {
    Viewer v;
    v.files.add("/bad", std::string(100, 'x'));
    // The very first read fails, though the open itself succeeds.
    v.files.failReadsAfter = 0;
    v.z.openAndShow("/bad");
    ASSERT_EQ(v.messages.shown.size(), 1u);
    EXPECT_EQ(v.messages.shown[0].text, "fileOK Error encountered");
    EXPECT_EQ(v.messages.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(v.messages.shown[0].title, "ZPEEK");
}

TEST(OpenFile, FileOkLeavesTheFoundStateAlone) {
    Viewer v;
    // Set before the open to values it could overwrite; of the three, just SearchMode goes back to
    // 0.
    v.st().FoundPos = 12;
    v.st().FoundGroup = 3;
    v.st().SearchMode = 2;
    v.open("data");
    EXPECT_EQ(v.st().FoundPos, 12);
    EXPECT_EQ(v.st().FoundGroup, 3);
    EXPECT_EQ(v.st().SearchMode, 0);
}

}  // namespace
}  // namespace zpeek::test
