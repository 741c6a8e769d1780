// Save Selection's core: what it writes, what it leaves as holes, and what it leaves behind on failure.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "MemoryFiles.h"
#include "RangeSave.h"

namespace zpeek::test {
namespace {

const auto kNoDeadline = std::chrono::steady_clock::now() + std::chrono::hours(1);

// A target in memory: the bytes written, the holes skipped, and whether it was committed or abandoned.
struct MemoryTarget : SaveTarget {
    std::optional<FileId> there;  // what identityAt answers
    std::string bytes;
    std::int64_t skipped = 0;
    int begun = 0, committed = 0, abandoned = 0;
    bool failWrites = false;

    std::optional<FileId> identityAt(const std::string&) override { return there; }
    void begin(const std::string&) override { ++begun; }
    void write(const std::uint8_t* b, std::size_t n) override {
        if (failWrites) throw FileError("write: No space left on device");
        bytes.append(reinterpret_cast<const char*>(b), n);
    }
    void skip(std::int64_t n) override {
        bytes.append(static_cast<std::size_t>(n), '\0');
        skipped += n;
    }
    void commit() override { ++committed; }
    void abandon() noexcept override { ++abandoned; }
};

TEST(RangeSave, WritesTheRangeAndKeepsItsHolesAsHoles) {
    std::mt19937 rng(3);
    std::string file(3'000'000, '\0');
    for (char& c : file) c = static_cast<char>(rng() | 1);
    std::fill_n(file.begin() + 1'000'000, 1'500'000, '\0');
    const struct {
        std::int64_t offset, length;
    } ranges[] = {{0, 3'000'000}, {999'000, 2'000}, {1'200'000, 100'000}, {2'999'999, 1}, {5, 0}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(std::to_string(r.offset) + "+" + std::to_string(r.length));
        MemoryFiles files;
        files.holesFrom = 4096;
        files.add("/f", file);
        files.open(1, "/f");
        MemoryTarget target;
        {
            RangeSave save(files, 1, r.offset, r.length, target, "/out");
            // A step at a time, as the window saves between its pauses.
            while (!save.step(std::chrono::steady_clock::now())) {
            }
            EXPECT_EQ(save.saved(), r.length);
        }
        EXPECT_EQ(target.bytes,
                  file.substr(static_cast<std::size_t>(r.offset), static_cast<std::size_t>(r.length)));
        const std::int64_t inHole =
            std::max<std::int64_t>(0, std::min<std::int64_t>(r.offset + r.length, 2'500'000) -
                                          std::max<std::int64_t>(r.offset, 1'000'000));
        EXPECT_EQ(target.skipped, inHole);
        EXPECT_EQ(target.committed, 1);
        EXPECT_EQ(target.abandoned, 0);
    }
}

// A refusal writes nothing; a failure, a file cut short and a stop leave no unfinished file.
TEST(RangeSave, RefusalsAndFailuresLeaveNothingBehind) {
    MemoryFiles files;
    auto bytes = files.add("/f", std::string(3'000'000, 'x'));
    files.open(1, "/f");
    {
        MemoryTarget target;
        target.there = files.identity(1);  // the destination is the file on view, through a link or not
        try {
            RangeSave save(files, 1, 0, 10, target, "/link-to-f");
            ADD_FAILURE() << "not refused";
        } catch (const FileError& e) {
            EXPECT_STREQ(e.what(), kSaveOverViewed);
        }
        EXPECT_EQ(target.begun, 0);
    }
    const struct {
        const char* name;
        std::function<void(MemoryTarget&)> arrange;
    } failures[] = {
        {"a write fails", [](MemoryTarget& t) { t.failWrites = true; }},
        {"a read fails", [&](MemoryTarget&) { files.failReadsAfter = files.reads + 1; }},
        {"the file is cut short", [&](MemoryTarget&) { bytes->resize(1'500'000); }},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        bytes->assign(3'000'000, 'x');
        MemoryTarget target;
        f.arrange(target);
        RangeSave save(files, 1, 0, 3'000'000, target, "/out");
        EXPECT_THROW(save.step(kNoDeadline), FileError);
        EXPECT_EQ(target.committed, 0);
        EXPECT_EQ(target.abandoned, 1);
    }
    bytes->assign(3'000'000, 'x');
    MemoryTarget target;
    {
        RangeSave save(files, 1, 0, 3'000'000, target, "/out");
        save.step(std::chrono::steady_clock::now());  // one step, then the user stops it
        save.stop();
    }
    EXPECT_EQ(target.committed, 0);
    EXPECT_EQ(target.abandoned, 1);
}

}  // namespace
}  // namespace zpeek::test
