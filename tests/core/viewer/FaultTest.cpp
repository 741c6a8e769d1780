#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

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

// Shows bytes, ready to search for text, pausing after every page or after every round of small pieces
// (one piece, or two on two threads); returns the file's contents, which the test may
// change in a pause.
std::shared_ptr<std::string> readyToSearch(Viewer& v, bool everyPage, std::string bytes,
                                           const std::string& text, unsigned threads = 1) {
    v.z.setPacing(SearchPacing{everyPage, std::chrono::milliseconds(0), 1600, threads});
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
    for (unsigned threads : {1u, 2u}) {
        for (bool everyPage : {true, false}) {
            Viewer v;
            auto bytes = readyToSearch(v, everyPage, std::string(100000, 'b'), "needle", threads);
            // Two threads scan further between pauses, so they meet the shrink a pause earlier.
            std::int64_t shownAtShrink = 0;
            v.pump.at[threads == 1 ? 2 : 1] = [&] {
                bytes->resize(3000);
                shownAtShrink = v.z.lastPosition();
            };
            v.z.mnuAscii();
            // It ends at the first test that finds the page on screen at or past the new end: the page
            // that was on screen when the file shrank if that one was, else the one that reads to the end.
            EXPECT_EQ(v.label(Element::LOFile), "0");
            EXPECT_EQ(v.z.lastPosition(), std::max<std::int64_t>(shownAtShrink, 3000));
            if (threads == 1) {
                EXPECT_LE(v.z.lastPosition(), 3000 + 800 + 800);
            }
        }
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

// A read that fails in the middle of a command that reads the file through is said aloud: the
// program's message, and an end at the offset it failed at, never a stop or "not found".
TEST(Faults, AReadErrorIsSaidAloudWithItsOffset) {
    const std::int64_t size = 100000;
    const struct {
        const char* name;
        bool everyPage;
        std::function<void(Viewer&)> command;
    } cases[] = {
        {"Ascii, page by page", true, [](Viewer& v) { v.z.mnuAscii(); }},
        {"Ascii, fast scan", false, [](Viewer& v) { v.z.mnuAscii(); }},
        {"Hex, fast scan", false,
         [](Viewer& v) {
             v.surface.texts[Element::Locate] = "ab5e";
             v.z.mnuHex();
         }},
        {"Next", false,
         [](Viewer& v) {
             v.st().SearchMode = 1;
             v.z.mnuNext();
         }},
        {"Previous", false,
         [](Viewer& v) {
             v.z.LastPage();
             v.st().SearchMode = 1;
             v.z.mnuPrevious();
         }},
        {"Find all", false,
         [](Viewer& v) {
             const auto all = v.all.run(SearchKind::Ascii);
             ASSERT_TRUE(all);
             EXPECT_FALSE(all->complete);
             ASSERT_TRUE(all->readErrorAt);
             EXPECT_EQ(v.observer.ended.back().second, *all->readErrorAt);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Viewer v;
        v.z.setSearchObserver(&v.observer);
        readyToSearch(v, c.everyPage, std::string(size, 'c'), "absent");
        v.files.failReadsAfter = v.files.reads + 3;
        c.command(v);
        ASSERT_EQ(v.messages.shown.size(), 1u);
        EXPECT_EQ(v.messages.shown[0].text, "fileOK Error encountered");
        EXPECT_EQ(v.messages.shown[0].title, "ZPEEK");
        ASSERT_FALSE(v.observer.ended.empty());
        EXPECT_EQ(v.observer.ended.back().first, SearchObserver::End::ReadError);
        EXPECT_GE(v.observer.ended.back().second, 0);
        EXPECT_LT(v.observer.ended.back().second, size);
        EXPECT_EQ(v.surface.pointer, Pointer::Default);
        // The next search works again.
        v.z.mnuAscii();
        EXPECT_EQ(v.label(Element::ByteOffset), "EOF");
        EXPECT_EQ(v.observer.ended.back().first, SearchObserver::End::EndOfFile);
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

// A file that reports more bytes than it yields (a sysfs attribute: size 4096, 23 bytes of text) ends
// where its bytes end, for every kind of search text and either pacing.
TEST(Faults, AShortReadIsTheEndOfTheFileForThatMoment) {
    const std::string content = "always [madvise] never\n";
    struct Case {
        const char* text;
        bool hex;
        const char* loFile;  // the search's result caption
    };
    const Case cases[] = {
        {"zz", true, ""},         // can never match
        {"3dd", true, ""},        // hex digits that are not there
        {"6D616476", true, "9"},  // "madv" starts at byte 9
        {"never", false, "18"},   // found
        {"nothere", false, "0"},  // not found
    };
    for (const Case& c : cases) {
        for (bool everyPage : {true, false}) {
            SCOPED_TRACE(std::string(c.text) + (everyPage ? " every page" : " scan"));
            Viewer v;
            v.files.reportedLength = 4096;
            readyToSearch(v, everyPage, content, c.text);
            EXPECT_EQ(v.label(Element::ByteOffset), "EOF");
            EXPECT_EQ(v.label(Element::LOFile), "4,096");
            // A search that went on past the end would pause again and again; Stop bounds it if it does.
            v.pump.at[20] = [&] { v.z.mnuStop(); };
            c.hex ? v.z.mnuHex() : v.z.mnuAscii();
            EXPECT_LT(v.pump.pauses, 3);
            EXPECT_EQ(v.label(Element::LOFile), c.loFile);
            EXPECT_EQ(v.label(Element::ByteOffset), "EOF");
            EXPECT_EQ(v.st().AsciiRow.substr(0, content.size() - 1), content.substr(0, content.size() - 1));
            EXPECT_GE(v.st().ReadPos, 1);
            // The bars were lined up as after any search: Bytes to its middle, Blobs fitted to 4096 bytes.
            EXPECT_EQ(v.surface.blobs.max, 41);
            EXPECT_EQ(v.surface.bytes.value, 16384);
            // Next has nothing left to search.
            const int reads = v.files.reads;
            v.z.mnuNext();
            EXPECT_EQ(v.files.reads, reads);
            EXPECT_GE(v.st().ReadPos, 1);
        }
    }
}

// Zero bytes up to any length, without holding them: a sparse file as large as the position type allows.
class HugeZeroFile : public FileHandles {
public:
    explicit HugeZeroFile(std::int64_t length) : m_length(length) {}
    int freeHandle() override { return 1; }
    void open(int, const std::string&) override {}
    void close(int) override {}
    std::size_t read(int, std::int64_t offset, std::uint8_t* buf, std::size_t n) override {
        if (offset < 0) throw FileError("negative offset");
        const std::size_t got =
            offset >= m_length ? 0 : static_cast<std::size_t>(std::min<std::int64_t>(n, m_length - offset));
        std::fill(buf, buf + got, 0);
        return got;
    }
    std::int64_t length(int) override { return m_length; }

private:
    std::int64_t m_length;
};

TEST(Faults, PagesOfTheLargestFilesAreReachedExactlyAndSearchesThereAdvanceOrEnd) {
    constexpr std::int64_t kExact = std::int64_t{1} << 53;  // the largest run of whole numbers a double holds
    for (std::int64_t length : {kExact + 5000, std::numeric_limits<std::int64_t>::max()}) {
        SCOPED_TRACE(length);
        FakeSurface surface;
        HugeZeroFile file(length);
        RecordingMessages messages;
        ScriptedPump pump;
        RecordingRecorder recorder;
        zPeek z(surface, file, messages, pump, recorder);
        z.setPacing(SearchPacing{true, std::chrono::milliseconds(0), 1600});
        z.openAndShow("/huge");

        // The last page whose positions are all exact is shown where it is asked for.
        const double lastExactStart = static_cast<double>(kExact - 800);
        z.state().ReadPos = lastExactStart;
        z.ReadPage();
        z.ShowPage();
        EXPECT_EQ(z.lastPosition(), kExact - 1);
        EXPECT_EQ(surface.text(Element::ByteOffset), "9,007,199,254,740,991");

        // Past it the read fails instead of showing some other page.
        z.state().ReadPos = 5e18;
        EXPECT_THROW(z.ReadPage(), FileError);

        // A search from near the limit moves on page by page and then ends, never spinning in place.
        z.state().ReadPos = lastExactStart - 3 * 699;
        z.ReadPage();
        z.ShowPage();
        surface.texts[Element::Locate] = "absent";
        std::vector<std::int64_t> starts;
        for (int i = 1; i <= 10; ++i)
            pump.at[i] = [&] { starts.push_back(static_cast<std::int64_t>(z.state().ReadPos)); };
        pump.at[11] = [&] { z.mnuStop(); };
        z.mnuAscii();
        EXPECT_LE(pump.pauses, 5);
        for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GT(starts[i], starts[i - 1]);
        EXPECT_EQ(surface.pointer, Pointer::Default);
    }
}

}  // namespace
}  // namespace zpeek::test
