// The comparison of real files, sparse ones too, against what GNU cmp -l finds in them.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "FileCompare.h"
#include "PosixFileTable.h"

namespace zpeek::test {
namespace {

namespace fs = std::filesystem;

// The 0-based offsets cmp -l lists as differing; nothing when cmp cannot be run.
std::optional<std::vector<std::int64_t>> cmpOffsets(const fs::path& a, const fs::path& b) {
    // Nothing is not the same answer as an empty list: an empty list says cmp ran and found the
    // files equal, while nothing makes the caller skip the test.
    if (!fs::exists("/usr/bin/cmp")) return std::nullopt;
    const std::string command = "/usr/bin/cmp -l '" + a.string() + "' '" + b.string() + "' 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return std::nullopt;
    std::vector<std::int64_t> offsets;
    // cmp prints one line for each differing byte: its position counted from 1 in decimal, then
    // both byte values in octal. A line starting with 1001 is kept as offset 1000.
    long long at = 0;
    int x = 0, y = 0;
    while (std::fscanf(out, "%lld %o %o", &at, &x, &y) == 3) offsets.push_back(at - 1);
    ::pclose(out);
    return offsets;
}

// A file of length bytes, a hole but for the stretches written into it.
void sparseFile(const fs::path& path, std::int64_t length,
                const std::vector<std::pair<std::int64_t, std::string>>& data) {
    // Creates the file, or empties one left by an earlier case, so that no old data stays where
    // this case wants a hole. The fstream below needs the file to exist, as in | out does not
    // create it.
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, static_cast<std::uintmax_t>(length));
    // Opened with in as well as out because out alone would truncate the file and lose the length
    // just set.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    for (const auto& [offset, bytes] : data) {
        f.seekp(offset);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

TEST(FileCompareOnDisk, CountsWhatCmpFindsInSparseAndDenseFiles) {
    const fs::path dir = fs::temp_directory_path() / ("zpeek-compare-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A fixed seed gives the same noise in each run.
    std::mt19937 gen(11);
    std::string noise(300000, '\0');
    for (char& c : noise) c = static_cast<char>(gen() & 255);
    std::string changed = noise;
    // Flipping all the bits is sure to change the byte. From 1000 in steps of 7919 this changes 38
    // bytes, the last at 294003, none next to another, so the dense case has 38 differing bytes in
    // 38 runs.
    for (std::size_t i = 1000; i < changed.size(); i += 7919) changed[i] = static_cast<char>(~changed[i]);
    const std::int64_t big = 64 << 20;  // holes of megabytes between the data
    const struct {
        const char* name;
        std::int64_t length;
        std::vector<std::pair<std::int64_t, std::string>> a, b;
    } cases[] = {
        {"dense", 300000, {{0, noise}}, {{0, changed}}},
        {"holes against holes and data",
         big,
         {{5 << 20, noise}, {big - 4096, "end"}},
         {{5 << 20, changed}, {40 << 20, "data in a hole"}, {big - 4096, "END"}}},
        {"equal with holes", big, {{9 << 20, noise}}, {{9 << 20, noise}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sparseFile(dir / "a", c.length, c.a);
        sparseFile(dir / "b", c.length, c.b);
        const auto want = cmpOffsets(dir / "a", dir / "b");
        if (!want) GTEST_SKIP() << "cmp is not there";
        std::int64_t runs = 0;
        // A run starts at the first offset and wherever the offset before is not one less: 5, 6, 9
        // make two runs. In the second case the 38 lone bytes, the 14 of "data in a hole" and the
        // 3 of "END" make 55 bytes in 40 runs.
        for (std::size_t i = 0; i < want->size(); ++i) runs += i == 0 || (*want)[i - 1] != (*want)[i] - 1;
        // The same totals are expected at both chunk sizes, so a run must count once wherever the
        // chunks divide the file.
        for (const std::size_t chunk : {std::size_t{4096}, std::size_t{256} << 10}) {
            PosixFileTable files;
            files.open(1, (dir / "a").string());
            files.open(2, (dir / "b").string());
            FileCompare compare(files, 1, 2, 0, chunk);
            FileCompare::Differences all;
            compare.countDifferences(0, FileCompare::Clock::time_point::max(), all);
            EXPECT_EQ(all.bytes, static_cast<std::int64_t>(want->size())) << chunk;
            EXPECT_EQ(all.runs, runs) << chunk;
            std::int64_t reached = 0;
            const auto first = compare.firstDifference(0, FileCompare::Clock::time_point::max(), reached);
            // cmp lists offsets in ascending order, so its first is the lowest; equal files must
            // give no offset at all.
            EXPECT_EQ(first, want->empty() ? std::nullopt : std::optional<std::int64_t>(want->front()))
                << chunk;
        }
    }
    fs::remove_all(dir);
}

// Comparing sparse files in memory maps their data, never their holes: on a tmpfs a hole touched through a
// map would be given memory of its own.
TEST(FileCompareOnDisk, ComparingSparseFilesOnATmpfsAllocatesNothing) {
    const fs::path shm = "/dev/shm";
    if (!fs::is_directory(shm) || ::access(shm.c_str(), W_OK) != 0) GTEST_SKIP() << "no /dev/shm here";
    const fs::path dir = shm / ("zpeek-compare-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string data(3 << 20, 'd'), other = data;
    // One byte in 4099 differs, so the differences lie more than 4096 bytes apart all through the
    // data.
    for (std::size_t i = 0; i < other.size(); i += 4099) other[i] = 'e';
    const std::int64_t length = 64 << 20;
    sparseFile(dir / "a", length, {{5 << 20, data}});
    // The stretch at 40 MiB lies opposite a hole in file a, so its bytes must be compared with
    // zeros without that hole being touched.
    sparseFile(dir / "b", length, {{5 << 20, other}, {40 << 20, std::string(4096, 'x')}});
    // st_blocks counts the space allocated, not the length, so a hole given memory shows up here
    // though the file's size stays the same.
    const auto blocks = [&] {
        blkcnt_t sum = 0;
        for (const char* name : {"a", "b"}) {
            struct stat st {};
            ::stat((dir / name).c_str(), &st);
            sum += st.st_blocks;
        }
        return sum;
    };
    const auto before = blocks();
    PosixFileTable files;
    files.open(1, (dir / "a").string());
    files.open(2, (dir / "b").string());
    FileCompare compare(files, 1, 2);
    FileCompare::Differences all;
    compare.countDifferences(0, FileCompare::Clock::time_point::max(), all);
    // The 3145728 bytes of data hold 768 changed ones, rounded up because index 0 is the first;
    // the 4096 bytes of 'x' against the hole make 4864.
    EXPECT_EQ(all.bytes, static_cast<std::int64_t>((other.size() + 4098) / 4099) + 4096);
    std::int64_t reached = 0;
    EXPECT_EQ(compare.firstDifference(0, FileCompare::Clock::time_point::max(), reached), 5 << 20);
    // Checked after both the count and the search for the first difference, so it covers the two
    // of them.
    EXPECT_EQ(blocks(), before);
    fs::remove_all(dir);
}

// A map that cuts its file short right after its bytes are first brought in, as another program truncating
// the file while it is compared would.
class CuttingMap : public MappedBytes {
public:
    // Takes over the map but only refers to the flag, which belongs to the table, so the table
    // must outlive its maps.
    CuttingMap(std::unique_ptr<MappedBytes> map, std::string path, bool& cut)
        : m_map(std::move(map)), m_path(std::move(path)), m_cut(cut) {}
    const std::uint8_t* data() const override { return m_map->data(); }
    bool bring(std::size_t offset, std::size_t n) override {
        const bool brought = m_map->bring(offset, n);
        // The cut waits for a successful bring and happens once per table, as the maps share the
        // flag. The caller still gets the answer from before the cut, and so goes on to touch
        // bytes the file has just lost.
        if (brought && !m_cut) {
            m_cut = true;
            fs::resize_file(m_path, 4096);
        }
        return brought;
    }
    void drop(std::size_t offset, std::size_t n) override { m_map->drop(offset, n); }

private:
    std::unique_ptr<MappedBytes> m_map;
    std::string m_path;
    bool& m_cut;
};

// Files whose first map of file 1 cuts it short. They answer that they are in memory, so that the comparison
// maps them whatever the page cache holds just then.
class CuttingTable : public PosixFileTable {
public:
    // Must be set before the first map of file 1, since each cutting map takes a copy of it.
    std::string path;
    bool cut = false;
    bool inMemory(int, std::int64_t, std::size_t) override { return true; }
    std::unique_ptr<MappedBytes> map(int no, std::int64_t offset, std::size_t n) override {
        auto mapped = PosixFileTable::map(no, offset, n);
        // A failed map is passed on as null. File 2, and file 1 once it has been cut, get the
        // plain map.
        if (!mapped || cut || no != 1) return mapped;
        return std::make_unique<CuttingMap>(std::move(mapped), path, cut);
    }
};

TEST(FileCompareOnDisk, AFileCutShortUnderItsMapIsAReadErrorNotACrash) {
    const fs::path dir = fs::temp_directory_path() / ("zpeek-compare-cut-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Both files hold the same bytes, so the search for a first difference cannot end early on one
    // and has to go on past the cut.
    const std::string bytes(8 << 20, 'z');
    for (const bool everyDifference : {false, true}) {
        SCOPED_TRACE(everyDifference ? "every difference" : "first difference");
        // Written again in each round, because the round before left file a at 4096 bytes.
        sparseFile(dir / "a", 8 << 20, {{0, bytes}});
        sparseFile(dir / "b", 8 << 20, {{0, bytes}});
        CuttingTable files;
        files.path = (dir / "a").string();
        files.open(1, files.path);
        files.open(2, (dir / "b").string());
        FileCompare compare(files, 1, 2);
        std::int64_t reached = 0;
        FileCompare::Differences all;
        try {
            if (everyDifference)
                compare.countDifferences(0, FileCompare::Clock::time_point::max(), all);
            else
                compare.firstDifference(0, FileCompare::Clock::time_point::max(), reached);
            ADD_FAILURE() << "no read error";
        } catch (const ReadError& e) {
            // The error may name any offset within the original 8 MiB; just where the comparison
            // meets the cut is left open.
            EXPECT_GE(e.offset(), 0);
            EXPECT_LT(e.offset(), 8 << 20);
        }
        EXPECT_TRUE(files.cut);  // else the files were read, not mapped, and nothing was shown
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zpeek::test
