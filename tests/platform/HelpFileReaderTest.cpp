#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "HelpFileReader.h"

namespace zpeek::test {
namespace {

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class HelpFiles : public ::testing::Test {
protected:
    void SetUp() override {
        good = readBytes(ZPEEK_HELP_FILE);
        ASSERT_GT(good.size(), 1000u);
        dir = std::filesystem::temp_directory_path() / ("zpeek-help-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::string& bytes) {
        const auto p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // The good file with n bytes changed at random places, in its compressed second half on odd seeds.
    std::string damaged(unsigned seed, int n) {
        std::mt19937 rng(seed);
        std::string bytes = good;
        std::uniform_int_distribution<std::size_t> at(seed % 2 ? bytes.size() / 2 : 0, bytes.size() - 1);
        std::uniform_int_distribution<int> value(0, 255);
        for (int i = 0; i < n; ++i) bytes[at(rng)] = static_cast<char>(value(rng));
        return bytes;
    }

    std::string good;
    std::filesystem::path dir;
};

TEST_F(HelpFiles, TheProgramsOwnHelpFileReadsWithItsDefaultTopic) {
    HelpContent content;
    ASSERT_EQ(readHelpFile(ZPEEK_HELP_FILE, content), HelpRead::Ok);
    EXPECT_EQ(content.defaultTopic, "/index.html");
    ASSERT_TRUE(content.objects.count("/searching.html"));
    EXPECT_NE(content.objects["/searching.html"].find("Pages overlap by 101 bytes"), std::string::npos);
}

TEST_F(HelpFiles, WhatIsNoHelpFileIsMissingOrUnreadable) {
    ASSERT_EQ(::mkfifo((dir / "fifo.chm").c_str(), 0600), 0);  // opening it would block
    std::filesystem::create_directory(dir / "folder.chm");
    std::mt19937 rng(3);
    std::string noise(20000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    const struct {
        const char* name;
        std::string path;
        HelpRead expected;
    } cases[] = {
        {"missing", (dir / "none.chm").string(), HelpRead::Missing},
        {"under a missing folder", (dir / "no/such.chm").string(), HelpRead::Missing},
        {"empty", write("empty.chm", ""), HelpRead::Unreadable},
        {"random bytes", write("noise.chm", noise), HelpRead::Unreadable},
        {"a directory", (dir / "folder.chm").string(), HelpRead::Unreadable},
        {"a FIFO", (dir / "fifo.chm").string(), HelpRead::Unreadable},
        {"cut to its first 100 bytes", write("cut100.chm", good.substr(0, 100)), HelpRead::Unreadable},
        {"cut to its header", write("cut1k.chm", good.substr(0, 1024)), HelpRead::Unreadable},
    };
    for (const auto& c : cases) {
        HelpContent content;
        EXPECT_EQ(readHelpFile(c.path, content), c.expected) << c.name;
    }
}

// What a child may do instead of reading: fault in each way a library can, hang, or flood its pipe.
HelpRead segfault(const std::string&, HelpContent&, int) {
    ::raise(SIGSEGV);
    return HelpRead::Ok;
}
HelpRead busError(const std::string&, HelpContent&, int) {
    ::raise(SIGBUS);
    return HelpRead::Ok;
}
HelpRead aborts(const std::string&, HelpContent&, int) {
    std::abort();
}
HelpRead hangs(const std::string&, HelpContent&, int) {
    for (;;) ::pause();
}
HelpRead floods(const std::string&, HelpContent&, int out) {
    const std::string bytes(1 << 16, 'x');
    for (;;)
        if (::write(out, bytes.data(), bytes.size()) < 0) std::abort();
}
// Names its open descriptors as its one page, so the caller can see what the child inherited.
HelpRead listsDescriptors(const std::string&, HelpContent& content, int) {
    std::string open;
    for (int fd = 0; fd < 4096; ++fd)
        if (::fcntl(fd, F_GETFD) != -1) open += std::to_string(fd) + " ";
    content.defaultTopic = "/fds";
    content.objects["/fds"] = open;
    return HelpRead::Ok;
}

// Whether every child this process forked has been waited for.
bool noChildLeft() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// Whatever the child meets, the caller answers Unreadable and leaves no child behind.
TEST_F(HelpFiles, AChildThatFaultsHangsOrFloodsReadsAsUnreadable) {
    const struct {
        const char* name;
        HelpChildWork work;
    } cases[] = {{"SIGSEGV", segfault},
                 {"SIGBUS", busError},
                 {"SIGABRT", aborts},
                 {"endless loop", hangs},
                 {"endless stream", floods}};
    for (const auto& c : cases) {
        HelpContent content;
        EXPECT_EQ(readHelpFile(ZPEEK_HELP_FILE, content, std::chrono::milliseconds(500), c.work),
                  HelpRead::Unreadable)
            << c.name;
        EXPECT_TRUE(content.objects.empty()) << c.name;
        EXPECT_TRUE(noChildLeft()) << c.name;
    }
}

// A descriptor the caller holds (another thread's pipe, say) is closed in the child at once, so no
// other reader waits on this child for its end of file.
TEST_F(HelpFiles, TheChildKeepsOnlyItsOwnPipe) {
    int other[2];
    ASSERT_EQ(::pipe(other), 0);  // inheritable, as a pipe another thread has just made would be
    HelpContent content;
    ASSERT_EQ(readHelpFile(ZPEEK_HELP_FILE, content, std::chrono::seconds(30), listsDescriptors),
              HelpRead::Ok);
    std::istringstream open(content.objects["/fds"]);
    std::vector<int> fds{std::istream_iterator<int>(open), {}};
    ASSERT_EQ(fds.size(), 4u) << content.objects["/fds"];
    EXPECT_EQ(fds[0], 0);
    EXPECT_EQ(fds[1], 1);
    EXPECT_EQ(fds[2], 2);
    EXPECT_NE(fds[3], other[0]);
    EXPECT_NE(fds[3], other[1]);
    ::close(other[0]);
    ::close(other[1]);
}

TEST_F(HelpFiles, ReadsFromSeveralThreadsAtOnceAllSucceed) {
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                HelpContent content;
                if (readHelpFile(ZPEEK_HELP_FILE, content, std::chrono::seconds(60)) == HelpRead::Ok) ++good;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 40);
    EXPECT_TRUE(noChildLeft());
}

// Changed bytes make the help library misread a file, and on some of them fault or not depending on
// where its memory happens to lie. Whatever it makes of them, the reader answers with the pages or
// Unreadable, and the caller lives on.
TEST_F(HelpFiles, DamagedHelpFilesNeverTakeTheCallerDown) {
    // Places whose damage has been seen to make the library fault: the version word of the LZX control
    // data, and the section number of the control data's directory entry.
    const std::size_t lzx = good.find("LZXC");
    const std::string entry = "MSCompressed/ControlData";
    const std::size_t control = good.find(entry);
    ASSERT_NE(lzx, std::string::npos);
    ASSERT_NE(control, std::string::npos);
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& [name, at, n] :
         {std::tuple<const char*, std::size_t, std::size_t>{"LZX version", lzx + 4, 4},
          {"control data section", control + entry.size() + 1, 1}}) {
        std::string bytes = good;
        bytes.replace(at, n, std::string(n, '\xff'));
        files.emplace_back(name, bytes);
    }
    for (unsigned seed = 1; seed <= 40; ++seed)
        files.emplace_back("seven bytes changed, seed " + std::to_string(seed), damaged(seed, 7));
    for (const std::size_t cut : {good.size() / 2, good.size() - 1})
        files.emplace_back("cut to " + std::to_string(cut) + " bytes", good.substr(0, cut));
    for (const auto& [name, bytes] : files) {
        HelpContent content;
        const HelpRead read = readHelpFile(write("damaged.chm", bytes), content, std::chrono::seconds(1));
        EXPECT_NE(read, HelpRead::Missing) << name;
        if (read == HelpRead::Ok)
            EXPECT_TRUE(content.objects.count(content.defaultTopic)) << name;
        else
            EXPECT_TRUE(content.objects.empty()) << name;
        EXPECT_TRUE(noChildLeft()) << name;
    }
}

}  // namespace
}  // namespace zpeek::test
