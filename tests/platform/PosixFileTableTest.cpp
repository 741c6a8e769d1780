#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "MappedAccess.h"
#include "PageScanner.h"
#include "PosixFileTable.h"
#include "Viewer.h"
#include "zPeek.h"

namespace zpeek::test {
namespace {

namespace fs = std::filesystem;

class PosixFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zpeek-files-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A death test's child sets up a folder of its own and ends without tearing down: it removes the folder
    // itself before it ends.
    void removeFolder() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string make(const std::string& name, const std::string& bytes) {
        const auto p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    fs::path dir;
    PosixFileTable table;
};

TEST_F(PosixFiles, RefusesWhatIsNotAFileWithoutBlocking) {
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sock = (dir / "sock").string();
    const int sfd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
    ASSERT_EQ(::bind(sfd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    const auto started = std::chrono::steady_clock::now();
    for (const std::string& path :
         {dir.string(), fifo, sock, std::string("/dev/null"), (dir / "none").string()}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(table.open(1, path), FileError);
        EXPECT_EQ(table.freeHandle(), 1);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ::close(sfd);
}

TEST_F(PosixFiles, HandlesAreLowestFreeFirst) {
    const auto p = make("a", "hello");
    for (int no = 1; no <= 3; ++no) {
        EXPECT_EQ(table.freeHandle(), no);
        table.open(no, p);
    }
    table.close(2);
    EXPECT_EQ(table.freeHandle(), 2);
    table.close(2);  // closing a closed number does nothing
    EXPECT_THROW(table.length(2), FileError);
    EXPECT_THROW(table.open(1, p), FileError);  // already in use
}

TEST_F(PosixFiles, AllHandlesTakenIsAnError) {
    const auto p = make("a", "x");
    for (int no = 1; no <= 255; ++no) table.open(no, p);
    EXPECT_THROW(table.freeHandle(), FileError);
}

TEST_F(PosixFiles, LengthIsAskedAfreshAndReadsStopAtTheEnd) {
    const auto p = make("grow", "12345");
    table.open(1, p);
    EXPECT_EQ(table.length(1), 5);
    std::ofstream(p, std::ios::binary | std::ios::app) << "678";
    EXPECT_EQ(table.length(1), 8);
    std::uint8_t buf[16];
    EXPECT_EQ(table.read(1, 6, buf, sizeof buf), 2u);
    EXPECT_EQ(buf[0], '7');
    EXPECT_EQ(table.read(1, 100, buf, sizeof buf), 0u);
}

TEST_F(PosixFiles, SparseFileOverFourGiBShowsItsLengthAndBytes) {
    const auto p = make("sparse", "");
    const std::int64_t size = 5LL * 1024 * 1024 * 1024;
    {
        const int fd = ::open(p.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ASSERT_EQ(::pwrite(fd, "MARK", 4, 4294967300LL - 1), 4);
        ::close(fd);
    }
    FakeSurface surface;
    RecordingMessages messages;
    ScriptedPump pump;
    RecordingRecorder recorder;
    zPeek z(surface, table, messages, pump, recorder);
    z.openAndShow(p);
    EXPECT_EQ(surface.text(Element::LOFile), "5,368,709,120");
    z.state().ReadPos = 4294967300.0;
    z.ReadPage();
    z.ShowPage();
    EXPECT_EQ(z.state().AsciiRow.substr(0, 5), "MARK ");
    EXPECT_EQ(surface.text(Element::ByteOffset), "4,294,968,099");
    z.state().ReadPos = static_cast<double>(size - 10);
    z.ReadPage();
    z.ShowPage();
    EXPECT_EQ(surface.text(Element::ByteOffset), "EOF");
    EXPECT_EQ(z.lastPosition(), size);
}

TEST_F(PosixFiles, ViewerRefusesAFifoPromptlyAndKeepsTheFileOnView) {
    const auto good = make("good", std::string(900, 'G'));
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FakeSurface surface;
    RecordingMessages messages;
    ScriptedPump pump;
    RecordingRecorder recorder;
    zPeek z(surface, table, messages, pump, recorder);
    z.openAndShow(good);
    z.openAndShow(fifo);
    z.openAndShow(dir.string());
    EXPECT_EQ(messages.shown.size(), 2u);
    z.ReadPage();
    EXPECT_EQ(z.state().AsciiRow, std::string(800, 'G'));
}

TEST_F(PosixFiles, DeletedFileStillReadsThroughItsHandle) {
    const auto p = make("gone", "still here");
    table.open(1, p);
    fs::remove(p);
    std::uint8_t buf[5];
    EXPECT_EQ(table.read(1, 0, buf, 5), 5u);
    EXPECT_EQ(table.length(1), 10);
}

TEST_F(PosixFiles, RefusingAFifoLeavesAWriterBlockedInOpenUntouched) {
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Blocks until a reader opens the FIFO; then writes, which a vanished reader turns into SIGPIPE.
        const int f = ::open(fifo.c_str(), O_WRONLY);
        const char c = 'x';
        _exit(f >= 0 && ::write(f, &c, 1) == 1 ? 0 : 1);
    }
    ::usleep(100 * 1000);  // the writer is in open by now
    EXPECT_THROW(table.open(1, fifo), FileError);
    ::usleep(300 * 1000);
    int status = 0;
    EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the writer was released by the refusal";
    // Release and reap it.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, &status, 0);
    if (reader >= 0) ::close(reader);
}

TEST_F(PosixFiles, ViewingAFileTheUserOwnsLeavesItsAccessTimeAlone) {
    const auto p = make("owned", std::string(100000, 'a') + "needle" + std::string(5000, 'b'));
    // An access time older than the modification time is one any atime policy (relatime too) updates.
    const timespec times[2] = {{1000000000, 0}, {0, UTIME_NOW}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    {
        FakeSurface surface;
        RecordingMessages messages;
        ScriptedPump pump;
        RecordingRecorder recorder;
        zPeek z(surface, table, messages, pump, recorder);
        surface.onChange = [&](Bar b) { b == Bar::Blobs ? z.BlobsChange() : z.BytesChange(); };
        z.openAndShow(p);
        z.BlobsGotFocus();
        surface.setBarValue(Bar::Blobs, 300);
        surface.texts[Element::Locate] = "needle";
        z.mnuAscii();
        EXPECT_NE(surface.text(Element::LOFile), "0");
        surface.texts[Element::Locate] = "6e6565646c65";
        z.mnuHex();
        EXPECT_NE(surface.text(Element::LOFile), "");
    }
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
}

// A pseudo-file whose size is 0 although it has content shows its first page and searches end at once.
TEST_F(PosixFiles, APseudoFileOfSizeZeroShowsItsContentAndNothingHangs) {
    FakeSurface surface;
    RecordingMessages messages;
    ScriptedPump pump;
    RecordingRecorder recorder;
    zPeek z(surface, table, messages, pump, recorder);
    z.openAndShow("/proc/self/maps");
    ASSERT_TRUE(messages.shown.empty());
    EXPECT_NE(z.state().AsciiRow, std::string(800, ' '));
    EXPECT_EQ(surface.text(Element::ByteOffset), "EOF");
    EXPECT_EQ(surface.text(Element::LOFile), "");
    for (const char* text : {"zz", "absent text", "-"}) {
        surface.texts[Element::Locate] = text;
        pump.at[pump.pauses + 10] = [&] { z.mnuStop(); };
        z.mnuAscii();
        z.mnuHex();
        z.mnuNext();
    }
    EXPECT_EQ(pump.pauses, 0);
    EXPECT_EQ(surface.text(Element::ByteOffset), "EOF");
}

// Whether the page at offset is in the page cache, asked without reading it from the disk.
bool cached(int fd, off_t offset) {
    const long page = ::sysconf(_SC_PAGESIZE);
    void* map =
        ::mmap(nullptr, static_cast<std::size_t>(page), PROT_READ, MAP_SHARED, fd, offset / page * page);
    unsigned char held = 0;
    const bool ok = map != MAP_FAILED && ::mincore(map, static_cast<std::size_t>(page), &held) == 0;
    if (map != MAP_FAILED) ::munmap(map, static_cast<std::size_t>(page));
    return ok && (held & 1u);
}

// How many of the file's pages are in the page cache now; -1 when the kernel cannot tell.
long residentPages(int fd, std::size_t size) {
    const long page = ::sysconf(_SC_PAGESIZE);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return -1;
    std::vector<unsigned char> held((size + static_cast<std::size_t>(page) - 1) /
                                    static_cast<std::size_t>(page));
    const bool asked = ::mincore(map, size, held.data()) == 0;
    ::munmap(map, size);
    if (!asked) return -1;
    return static_cast<long>(std::count_if(held.begin(), held.end(), [](unsigned char h) { return h & 1u; }));
}

// Asks the kernel to drop the file's pages and then asks inMemory about [offset, offset + n): its answer
// while not one page was in memory before and after it, or nothing when the kernel kept or read back a
// page meanwhile every time (another program may read the file, or read-ahead bring pages back).
std::optional<bool> answerWhenEvicted(PosixFileTable& table, int fd, std::size_t size, std::int64_t offset,
                                      std::size_t n) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (::fdatasync(fd) != 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) return std::nullopt;
        if (residentPages(fd, size) != 0) continue;
        const bool answer = table.inMemory(1, offset, n);
        if (residentPages(fd, size) == 0) return answer;
    }
    return std::nullopt;
}

TEST_F(PosixFiles, InMemoryTellsBytesInThePageCacheFromBytesOnTheDisk) {
    const std::size_t size = 6 << 20;
    const auto p = make("cold", std::string(size, 'c'));
    const int fd = ::open(p.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    table.open(1, p);
    // Each question may start the kernel's read-ahead, so the file is dropped again before each.
    for (const auto& [offset, n] : {std::pair<std::int64_t, std::size_t>{0, size}, {4096, 100}}) {
        const auto answer = answerWhenEvicted(table, fd, size, offset, n);
        if (!answer) GTEST_SKIP() << "the kernel keeps this file's pages in memory";
        EXPECT_FALSE(*answer) << offset;
    }
    std::string back(size, '\0');
    const long pages = static_cast<long>(size / static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
    for (const auto& [offset, n] : {std::pair<std::int64_t, std::size_t>{0, size}, {4096, 100}}) {
        ASSERT_EQ(table.read(1, 0, reinterpret_cast<std::uint8_t*>(back.data()), size), size);
        // Asked while every page is in memory, before and after.
        if (residentPages(fd, size) != pages) continue;
        const bool answer = table.inMemory(1, offset, n);
        if (residentPages(fd, size) == pages) {
            EXPECT_TRUE(answer) << offset;
        }
    }
    ::close(fd);
}

TEST_F(PosixFiles, AHoleOfASparseFileCountsAsInMemory) {
    const std::size_t size = 8 << 20;
    const auto p = (dir / "sparse").string();
    const int fd = ::open(p.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ASSERT_EQ(::pwrite(fd, "data", 4, static_cast<off_t>(size) - 4), 4);
    ASSERT_EQ(::fdatasync(fd), 0);
    ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    if (::lseek(fd, 0, SEEK_DATA) == 0) GTEST_SKIP() << "this file system shows no holes";
    table.open(1, p);
    EXPECT_TRUE(table.inMemory(1, 0, 4 << 20));  // all hole
    // The data at the end is on the disk: asked while its page is out of memory, before and after.
    const off_t last = static_cast<off_t>(size) - 1;
    for (int attempt = 0; attempt < 20; ++attempt) {
        ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
        if (cached(fd, last)) continue;
        const bool answer = table.inMemory(1, 0, size);
        if (cached(fd, last)) continue;
        EXPECT_FALSE(answer);
        ::close(fd);
        return;
    }
    ::close(fd);
    GTEST_SKIP() << "this file system keeps the file in memory";
}

// Paths longer than the kernel takes at once open, walked a stretch at a time, and paths under the start
// folder open through its descriptor, however long the two are joined.
TEST_F(PosixFiles, LongPathsOpenWhateverTheirLength) {
    // Folders of 200 characters, 12 deep under dir and 12 deeper below that: together past PATH_MAX.
    const std::string part(200, 'p');
    std::string outer = dir.string(), inner;
    int at = ::open(dir.c_str(), O_PATH | O_DIRECTORY);
    for (int i = 0; i < 24; ++i) {
        ASSERT_EQ(::mkdirat(at, part.c_str(), 0755), 0);
        const int next = ::openat(at, part.c_str(), O_PATH | O_DIRECTORY);
        ::close(at);
        at = next;
        ASSERT_GE(at, 0);
        (i < 12 ? outer : inner) += (i < 12 || i > 12 ? "/" : "") + part;
    }
    const int file = ::openat(at, "deep.bin", O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(::write(file, "deep bytes", 10), 10);
    ::close(file);
    ::close(at);
    const std::string whole = outer + "/" + inner;
    ASSERT_GT(whole.size(), static_cast<std::size_t>(PATH_MAX));
    const struct {
        const char* name;
        std::string startFolder;  // empty: none set
        std::string path;
    } cases[] = {
        {"an absolute path", "", whole + "/deep.bin"},
        {"under a long start folder", outer, outer + "/" + inner + "/deep.bin"},
        {"a short start folder, a long rest", dir.string(), whole + "/deep.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PosixFileTable files;
        if (!c.startFolder.empty())
            files.setStartFolder(c.startFolder, ::open(std::filesystem::path(c.startFolder).c_str(),
                                                       O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_NO_THROW(files.open(1, c.path));
        std::uint8_t buf[16];
        EXPECT_EQ(files.read(1, 0, buf, sizeof buf), 10u);
    }
    // rm walks the tree through descriptors, as the paths are too long to name it.
    EXPECT_EQ(std::system(("rm -rf '" + (dir / part).string() + "'").c_str()), 0);
}

TEST_F(PosixFiles, AMapHoldsTheBytesFromAnyOffsetAndACutShortMapIsToldNotFatal) {
    std::string bytes(3 * 4096 + 100, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 1);
    const std::string path = make("mapped", bytes);
    table.open(1, path);
    for (const std::int64_t at :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{4095}, std::int64_t{4096}, std::int64_t{9000}}) {
        const auto n = static_cast<std::size_t>(static_cast<std::int64_t>(bytes.size()) - at);
        const auto map = table.map(1, at, n);
        ASSERT_NE(map, nullptr) << at;
        // Brought in two parts, the first let go again: still the file's bytes throughout.
        ASSERT_TRUE(map->bring(0, n / 2));
        map->drop(0, n / 2);
        ASSERT_TRUE(map->bring(n / 2, n - n / 2));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(map->data()), n),
                  bytes.substr(static_cast<std::size_t>(at)))
            << at;
    }
    const auto map = table.map(1, 0, bytes.size());
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->bring(0, bytes.size()));
    ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
    EXPECT_TRUE(map->bring(0, 4096));
    EXPECT_FALSE(map->bring(4096, 100));
    volatile std::uint8_t seen = 0;
    // What is left reads; the bytes the file lost end the work each time they are touched, not the program.
    EXPECT_TRUE(touchMapped([&] { seen = map->data()[4095]; }));
    EXPECT_EQ(seen, static_cast<std::uint8_t>(bytes[4095]));
    EXPECT_FALSE(touchMapped([&] { seen = map->data()[4096]; }));
    EXPECT_FALSE(touchMapped([&] { seen = map->data()[2 * 4096 + 5]; }));
    EXPECT_TRUE(touchMapped([&] { seen = map->data()[0]; }));
    EXPECT_THROW(touchMapped([] { throw std::runtime_error("thrown"); }), std::runtime_error);
    EXPECT_FALSE(touchMapped([&] { seen = map->data()[4096]; }));
}

// A SIGBUS that is no touch of a map (kill -BUS) gets the handling the program had before, each time,
// and a cut-short touch after it is still caught. Each case runs in a program of its own, where nothing
// touched a map before the handling is set.
TEST_F(PosixFiles, ABusErrorFromElsewhereIsHandledAsBeforeAndLaterTouchesAreStillCaught) {
    const std::string path = make("cut", std::string(3 * 4096, 'c'));
    // Whether a touch of bytes the file lost under its map is caught.
    const auto cutShortTouchCaught = [&] {
        std::ofstream(path, std::ios::binary) << std::string(3 * 4096, 'c');
        PosixFileTable files;
        files.open(1, path);
        const auto map = files.map(1, 0, 3 * 4096);
        if (!map || !map->bring(0, 3 * 4096) || ::truncate(path.c_str(), 4096) != 0) return false;
        volatile std::uint8_t seen = 0;
        return !touchMapped([&] { seen = map->data()[2 * 4096]; });
    };
    static volatile std::sig_atomic_t heard = 0;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::signal(SIGBUS, [](int) { heard = heard + 1; });
            const bool first = cutShortTouchCaught();
            std::raise(SIGBUS);
            std::raise(SIGBUS);
            const bool second = cutShortTouchCaught();
            std::raise(SIGBUS);
            removeFolder();
            std::_Exit(first && second && heard == 3 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            std::signal(SIGBUS, SIG_IGN);
            const bool first = cutShortTouchCaught();
            std::raise(SIGBUS);
            const bool second = cutShortTouchCaught();
            removeFolder();
            std::_Exit(first && second ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            std::signal(SIGBUS, SIG_DFL);
            const bool caught = cutShortTouchCaught();
            removeFolder();
            if (!caught) std::_Exit(1);
            std::raise(SIGBUS);
            std::_Exit(2);
        },
        ::testing::KilledBySignal(SIGBUS), "");
}

TEST_F(PosixFiles, DataExtentsNameTheHolesOfASparseFile) {
    const std::int64_t size = 8 << 20;
    const auto p = (dir / "extents").string();
    const int fd = ::open(p.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ASSERT_EQ(::pwrite(fd, "data", 4, 4 << 20), 4);
    ASSERT_EQ(::fdatasync(fd), 0);
    if (::lseek(fd, 0, SEEK_DATA) == 0) GTEST_SKIP() << "this file system shows no holes";
    table.open(1, p);
    const auto first = table.dataExtent(1, 0);  // a hole, then the block that holds "data"
    EXPECT_GT(first.dataFrom, 0);
    EXPECT_LE(first.dataFrom, 4 << 20);
    EXPECT_GT(first.dataTo, 4 << 20);
    EXPECT_LT(first.dataTo, size);
    EXPECT_EQ(table.dataExtent(1, first.dataTo).dataFrom, INT64_MAX);  // only a hole after it
    EXPECT_EQ(table.dataExtent(1, size + 100).dataFrom, INT64_MAX);
    // What is kept of an answer goes with a change to the file: data written into the hole, and a hole
    // punched in the data, are told at once. The file's time is set far back before each, so that the
    // change gives it another whatever the clock's grain.
    const timespec old[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(::futimens(fd, old), 0);
    EXPECT_EQ(table.dataExtent(1, 1 << 20).dataFrom, first.dataFrom);
    EXPECT_EQ(table.dataExtent(1, 1 << 20).dataFrom, first.dataFrom);  // again, as kept
    ASSERT_EQ(::pwrite(fd, "more", 4, 2 << 20), 4);
    EXPECT_LE(table.dataExtent(1, 1 << 20).dataFrom, 2 << 20);
    ASSERT_EQ(::futimens(fd, old), 0);
    const auto data = table.dataExtent(1, first.dataFrom);
    EXPECT_EQ(data.dataFrom, first.dataFrom);
    ASSERT_EQ(::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, first.dataFrom,
                          data.dataTo - first.dataFrom),
              0);
    EXPECT_EQ(table.dataExtent(1, first.dataFrom).dataFrom, INT64_MAX);
    ::close(fd);
}

// Reading a hole of a tmpfs file through a shared map allocates a page of memory for it; viewing and
// searching must allocate nothing in any file system.
TEST_F(PosixFiles, SearchingASparseFileOnATmpfsAllocatesNothing) {
    const std::filesystem::path shm = "/dev/shm";
    if (!std::filesystem::is_directory(shm) || ::access(shm.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no /dev/shm here";
    const auto p = (shm / ("zpeek-sparse-" + std::to_string(::getpid()))).string();
    const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 64 << 20), 0);
    PosixFileTable files;
    files.open(1, p);
    for (const auto kind : {SearchKind::Ascii, SearchKind::Hex}) {
        PageScanner scanner(4 << 20, 2);
        EXPECT_EQ(scanner.landingPage(files, 1, SearchPattern(kind, "4e4f54"), 1, 64 << 20,
                                      PageScanner::Clock::now() + std::chrono::hours(1)),
                  ((64 << 20) - 800 + 698) / 699 * 699 + 1);
    }
    std::uint8_t page[800];
    EXPECT_EQ(files.read(1, 32 << 20, page, sizeof page), sizeof page);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_blocks, 0);
    ::close(fd);
    ::unlink(p.c_str());
}

// A thread truncates the file at a random moment while a two-thread search runs, again and
// again: the program never dies, and the search lands on a page of the walk between the one that
// reaches the new end and the marker's: the marker's when it was found first, else where the scan
// stood when it met the end, as the page walk, reading on from where it is, meets it.
TEST_F(PosixFiles, ASearchWhileTheFileIsTruncatedLandsOnWhatIsLeft) {
    constexpr std::int64_t kSize = 24 << 20;
    const std::string marker = "ZpEeKmArK3r!";
    const auto p = make("racing", "");
    const int fd = ::open(p.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    std::mt19937 rng(11);
    int landedShort = 0;
    const std::string data(kSize, 'r');
    std::int64_t cut = 0;
    for (int round = 0; round < 60; ++round) {
        // Odd rounds regrow the file as a hole, which the scan does not read; even ones write data again.
        if (round % 2) {
            ASSERT_EQ(::ftruncate(fd, kSize), 0);
        } else {
            ASSERT_EQ(::pwrite(fd, data.data() + cut, kSize - cut, cut), static_cast<ssize_t>(kSize - cut));
        }
        ASSERT_EQ(::pwrite(fd, marker.data(), marker.size(), kSize - 100),
                  static_cast<ssize_t>(marker.size()));
        cut = std::uniform_int_distribution<std::int64_t>(1000, kSize - 200)(rng);
        // The cut comes at a random call the scan makes of the file, from the thread that makes it, so
        // that it falls while the scan runs however busy the machine is; the other thread races it.
        struct Table : PosixFileTable {
            std::atomic<int> calls = 0;
            int cutAt = 0, fd = -1;
            std::int64_t cut = 0;
            void maybeCut() {
                if (++calls == cutAt) [[maybe_unused]]
                    const int r = ::ftruncate(fd, cut);
            }
            std::size_t read(int no, std::int64_t offset, std::uint8_t* buf, std::size_t n) override {
                maybeCut();
                return PosixFileTable::read(no, offset, buf, n);
            }
            Extent dataExtent(int no, std::int64_t offset) override {
                maybeCut();
                return PosixFileTable::dataExtent(no, offset);
            }
        } files;
        files.fd = fd;
        files.cut = cut;
        files.cutAt = std::uniform_int_distribution<int>(1, round % 2 ? 3 : 60)(rng);
        files.open(1, p);
        PageScanner scanner(1 << 20, 2);
        const auto page = scanner.landingPage(files, 1, SearchPattern(SearchKind::Ascii, marker), 1, kSize,
                                              PageScanner::Clock::now() + std::chrono::hours(1));
        if (files.calls < files.cutAt) {
            ASSERT_EQ(::ftruncate(fd, cut), 0);
        }
        const std::int64_t markerPage = (kSize - 100 + marker.size() - 800 + 698) / 699 * 699 + 1;
        const std::int64_t endPage = std::max<std::int64_t>(0, (cut - 800 + 698) / 699) * 699 + 1;
        EXPECT_EQ((page - 1) % 699, 0) << "round " << round;
        EXPECT_GE(page, std::min(endPage, markerPage)) << "round " << round << " cut " << cut;
        EXPECT_LE(page, markerPage) << "round " << round;
        landedShort += page != markerPage;
    }
    EXPECT_GT(landedShort, 10);  // the cut must come during the scan often enough to mean something
    ::close(fd);
}

}  // namespace
}  // namespace zpeek::test
