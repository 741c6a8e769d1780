#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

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

// Whether reading the file in place, without the reader's child process, ends by a signal.
bool faultsInPlace(const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(1);
        HelpContent here;
        readHelpFileHere(path, here);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

// Changed bytes make the help library fault on some files. Read in place those would take the process
// down; the reader survives every one, and reports them as unreadable.
TEST_F(HelpFiles, DamagedHelpFilesNeverTakeTheCallerDown) {
    // Places whose damage the library is known to fault on: the version word of the LZX control data,
    // and the section number of the control data's directory entry.
    const std::size_t lzx = good.find("LZXC");
    const std::string entry = "MSCompressed/ControlData";
    const std::size_t control = good.find(entry);
    ASSERT_NE(lzx, std::string::npos);
    ASSERT_NE(control, std::string::npos);
    const struct {
        const char* name;
        std::size_t at;
        std::size_t n;
    } faulting[] = {{"LZX version", lzx + 4, 4}, {"control data section", control + entry.size() + 1, 1}};
    for (const auto& f : faulting) {
        std::string bytes = good;
        bytes.replace(f.at, f.n, std::string(f.n, '\xff'));
        const std::string p = write("faulting.chm", bytes);
        ASSERT_TRUE(faultsInPlace(p)) << f.name << ": the library no longer faults here; find another place";
        HelpContent content;
        EXPECT_EQ(readHelpFile(p, content, std::chrono::seconds(1)), HelpRead::Unreadable) << f.name;
    }
    // Seven bytes changed at random, and cut files: whatever the library makes of them, the reader
    // answers.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        HelpContent content;
        EXPECT_NE(readHelpFile(write("damaged.chm", damaged(seed, 7)), content, std::chrono::seconds(1)),
                  HelpRead::Missing);
    }
    for (const std::size_t cut : {good.size() / 2, good.size() - 1}) {
        HelpContent content;
        EXPECT_NE(readHelpFile(write("cut.chm", good.substr(0, cut)), content, std::chrono::seconds(1)),
                  HelpRead::Missing);
    }
}

}  // namespace
}  // namespace zpeek::test
