// Save Selection on a real file system: the copy, its holes, and a destination left as it was.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "PosixFileTable.h"
#include "PosixSaveTarget.h"
#include "RangeSave.h"
#include "WholeFile.h"

namespace zpeek::test {
namespace {

const auto kNoDeadline = std::chrono::steady_clock::now() + std::chrono::hours(1);

class SaveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("zpeek-save-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    static std::string contents(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Only the files the test made: no temporary file is left behind.
    std::size_t filesInDir() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
    std::filesystem::path dir;
};

TEST_F(SaveFiles, ARangeIsSavedWithItsHoles) {
    const std::string source = path("source");
    {
        std::ofstream out(source, std::ios::binary);
        out << "head";
    }
    ASSERT_EQ(::truncate(source.c_str(), 16 << 20), 0);  // 16 MiB of hole after the head
    {
        std::ofstream out(source, std::ios::binary | std::ios::app);
        out << "tail";
    }
    PosixFileTable files;
    files.open(1, source);
    PosixSaveTarget target;
    RangeSave save(files, 1, 2, (16 << 20) + 2, target, path("copy"));
    ASSERT_TRUE(save.step(kNoDeadline));
    const std::string copy = contents(path("copy"));
    ASSERT_EQ(copy.size(), static_cast<std::size_t>((16 << 20) + 2));
    EXPECT_EQ(copy.substr(0, 2), "ad");
    EXPECT_EQ(copy.substr(copy.size() - 4), "tail");
    struct stat st {};
    ASSERT_EQ(::stat(path("copy").c_str(), &st), 0);
    struct stat src {};
    ASSERT_EQ(::stat(source.c_str(), &src), 0);
    // The hole stays a hole wherever the source has one (within a MiB of its blocks).
    EXPECT_LE(st.st_blocks, src.st_blocks + 2048);
    EXPECT_EQ(filesInDir(), 2u);
}

TEST_F(SaveFiles, TheViewedFileAndAFailureLeaveEveryFileAsItWas) {
    const std::string source = path("source");
    std::ofstream(source, std::ios::binary) << std::string(3 << 20, 's');
    std::filesystem::create_symlink(source, path("link"));
    std::ofstream(path("old"), std::ios::binary) << "old contents";
    PosixFileTable files;
    files.open(1, source);
    PosixSaveTarget target;
    for (const char* name : {"source", "link"}) {
        EXPECT_THROW(RangeSave(files, 1, 0, 10, target, path(name)), FileError) << name;
    }
    EXPECT_EQ(contents(source), std::string(3 << 20, 's'));
    {
        RangeSave save(files, 1, 0, 3 << 20, target, path("old"));
        save.step(std::chrono::steady_clock::now());
        ASSERT_EQ(::truncate(source.c_str(), 1 << 20), 0);  // the source shrinks mid-copy
        EXPECT_THROW(save.step(kNoDeadline), FileError);
    }
    EXPECT_EQ(contents(path("old")), "old contents");
    EXPECT_EQ(filesInDir(), 3u);  // source, link, old: no unfinished copy
    EXPECT_THROW(RangeSave(files, 1, 0, 10, target, path("no/such/folder/out")), FileError);
}

// Every way to name the file on view is refused, for a saved range and for a written text alike, and
// the file stays as it was.
TEST_F(SaveFiles, EveryPathToTheViewedFileIsRefused) {
    const std::string source = path("viewed.bin");
    std::ofstream(source, std::ios::binary) << "viewed bytes";
    std::filesystem::create_symlink(source, path("link"));
    std::filesystem::create_hard_link(source, path("hard"));
    std::filesystem::create_directories(dir / "sub");
    PosixFileTable files;
    files.open(1, source);
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    PosixSaveTarget target;
    for (const std::string& p : {source, path("link"), path("hard"), path("sub/../viewed.bin"),
                                 "/proc/self/fd/" + std::to_string(fd)}) {
        EXPECT_THROW(RangeSave(files, 1, 0, 4, target, p), FileError) << p;
        EXPECT_THROW(saveWhole(target, files, 1, p, "offset,length,name\n", "refused"), FileError) << p;
    }
    ::close(fd);
    EXPECT_EQ(contents(source), "viewed bytes");
    EXPECT_EQ(filesInDir(), 4u);  // viewed.bin, link, hard, sub: nothing left behind
}

// A file read beside the one on view (the compared file) is refused by every path as well, with its own
// reason, and the file on view with its.
TEST_F(SaveFiles, EveryPathToAnotherFileReadIsRefused) {
    std::ofstream(path("viewed.bin"), std::ios::binary) << "viewed bytes";
    const std::string other = path("other.bin");
    std::ofstream(other, std::ios::binary) << "compared bytes";
    std::filesystem::create_symlink(other, path("link"));
    std::filesystem::create_hard_link(other, path("hard"));
    PosixFileTable files;
    files.open(1, path("viewed.bin"));
    files.open(2, other);
    const int fd = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    PosixSaveTarget target;
    const std::vector<FileId> read{files.identity(2)};
    for (const std::string& p : {other, path("link"), path("hard"), "/proc/self/fd/" + std::to_string(fd)}) {
        SCOPED_TRACE(p);
        try {
            RangeSave(files, 1, 0, 4, target, p, read);
            ADD_FAILURE() << "saved";
        } catch (const SaveRefused& e) {
            EXPECT_STREQ(e.what(), kSaveOverRead);
        }
        EXPECT_THROW(saveWhole(target, files, 1, p, "text", "refused", read), SaveRefused);
    }
    try {
        saveWhole(target, files, 1, path("viewed.bin"), "text", "the viewed one", read);
        ADD_FAILURE() << "saved";
    } catch (const SaveRefused& e) {
        EXPECT_STREQ(e.what(), "the viewed one");
    }
    ::close(fd);
    EXPECT_EQ(contents(other), "compared bytes");
    EXPECT_EQ(contents(path("viewed.bin")), "viewed bytes");
    EXPECT_EQ(filesInDir(), 4u);
}

// A file written over keeps its mode, and a destination that is a symbolic link writes where it leads,
// the link staying a link, for a range and for a text.
TEST_F(SaveFiles, AReplacedFileKeepsItsModeAndALinkWritesItsTarget) {
    const std::string source = path("source");
    std::ofstream(source, std::ios::binary) << "0123456789";
    PosixFileTable files;
    files.open(1, source);
    PosixSaveTarget target;
    const auto modeOf = [](const std::string& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        return st.st_mode & 07777;
    };
    std::ofstream(path("kept"), std::ios::binary) << "s";
    ASSERT_EQ(::chmod(path("kept").c_str(), 0600), 0);
    RangeSave save(files, 1, 0, 10, target, path("kept"));
    ASSERT_TRUE(save.step(kNoDeadline));
    EXPECT_EQ(contents(path("kept")), "0123456789");
    EXPECT_EQ(modeOf(path("kept")), 0600u);

    std::ofstream(path("target.csv"), std::ios::binary) << "old";
    ASSERT_EQ(::chmod(path("target.csv").c_str(), 0640), 0);
    std::filesystem::create_symlink("target.csv", path("link.csv"));
    saveWhole(target, files, 1, path("link.csv"), "new text", "refused");
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.csv")));
    EXPECT_EQ(contents(path("target.csv")), "new text");
    EXPECT_EQ(modeOf(path("target.csv")), 0640u);
    std::filesystem::create_symlink("made.csv", path("dangling"));
    saveWhole(target, files, 1, path("dangling"), "made", "refused");
    EXPECT_TRUE(std::filesystem::is_symlink(path("dangling")));
    EXPECT_EQ(contents(path("made.csv")), "made");
}

// A file system that fills up mid-copy, made by a file size limit in a child process (so that nothing
// else the tests write meets it): the save fails with the reason, and the destination and the folder are
// as they were.
TEST_F(SaveFiles, AFullFileSystemLeavesTheDestinationAsItWas) {
    const std::string source = path("source");
    std::ofstream(source, std::ios::binary) << std::string(3 << 20, 's');
    std::ofstream(path("old"), std::ios::binary) << "old contents";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{1 << 20, 1 << 20};
        std::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        PosixFileTable files;
        files.open(1, source);
        PosixSaveTarget target;
        try {
            RangeSave save(files, 1, 0, 3 << 20, target, path("old"));
            save.step(kNoDeadline);
        } catch (const FileError& e) {
            ::_exit(std::string(e.what()).find("write") != std::string::npos ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved whole, 2: a failure that does not say what, 3: no limit";
    EXPECT_EQ(contents(path("old")), "old contents");
    EXPECT_EQ(filesInDir(), 2u);
}

}  // namespace
}  // namespace zpeek::test
