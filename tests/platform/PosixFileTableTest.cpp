#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace zpeek::test
