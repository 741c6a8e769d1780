// The scan for embedded files: a small file of each format laid out byte by byte from its published layout,
// found at its offset with its length; the same with a header damaged, never listed; holes, chunk edges, a
// scan from the middle, and a file inside another of its own format.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EmbeddedListing.h"
#include "EmbeddedScan.h"
#include "EveryPlaceFinds.h"
#include "FormatFixtures.h"
#include "MemoryFiles.h"

namespace zpeek::test {
namespace {

using namespace fixture;

struct Planted {
    const char* format;
    std::string bytes;
    std::int64_t length;  // -1: the format does not tell it
};

std::vector<Planted> planted() {
    return {
        {"png", png(), 45},
        {"zip", zip(), static_cast<std::int64_t>(zip().size())},
        {"gzip", gzip(), static_cast<std::int64_t>(gzip().size())},
        {"elf", elf(), 144},
        {"pe", pe(), 1024},
        {"squashfs", squashfs(), 200},
        {"tar", tar(), 2048},
        {"sqlite", sqlite(), 2048},
        {"zstd", zstd(), 12},
        {"xz", xz(), -1},
        {"7z", sevenZip(), 42},
        {"bzip2", "BZh91AY&SY", -1},
        {"bmp", bmp(), 58},
        {"riff", riff(), 36},
        {"gif", gif(), 29},
        {"jpeg", jpeg(), 37},
        {"cpio", cpio(), 240},
        {"ar", ar(), 72},
        {"fat", fat12(), 64 * 512},
        {"iso9660", iso9660(), 20 * 2048},
        {"ext4", ext2(), 8 * 1024},
        {"java_class", javaClass(), static_cast<std::int64_t>(javaClass().size())},
        {"wasm", wasm(), static_cast<std::int64_t>(wasm().size())},
    };
}

using Finds = std::vector<std::tuple<std::int64_t, std::int64_t, std::string>>;

// The finds of a scan on one thread, which one on two must give too.
Finds scanOf(MemoryFiles& files, std::int64_t from = 0) {
    files.open(1, "/f");
    Finds out[2];
    for (const unsigned threads : {1u, 2u}) {
        EmbeddedScan scan(files, 1, from, threads);
        while (!scan.step(EmbeddedScan::Clock::now(), [&](const EmbeddedScan::Find& f) {
            out[threads - 1].emplace_back(f.offset, f.length, f.format->name);
        })) {
        }
    }
    EXPECT_EQ(out[0], out[1]) << "one thread and two";
    return out[0];
}

Finds scanOf(const std::string& bytes, std::int64_t holes = 0, std::int64_t from = 0) {
    MemoryFiles files;
    files.holesFrom = holes;
    files.add("/f", bytes);
    return scanOf(files, from);
}

// Filler in which no format's magic stands.
std::string filler(std::size_t n) {
    return std::string(n, 'U');
}

// The finds of the file from from on as judging every place alone gives them.
Finds everyPlace(const std::string& bytes, std::int64_t from) {
    Finds out;
    for (const EmbeddedScan::Find& f : everyPlaceFinds(bytes, from))
        out.emplace_back(f.offset, f.length, f.format->name);
    return out;
}

std::string repeated(const std::string& run, std::size_t n) {
    std::string out;
    while (out.size() < n) out += run;
    out.resize(n);
    return out;
}

}  // namespace

TEST(EmbeddedScan, EachFormatIsFoundAtItsOffsetWithItsLength) {
    for (const Planted& p : planted()) {
        SCOPED_TRACE(p.format);
        EXPECT_EQ(scanOf(filler(1000) + p.bytes + filler(3000)), (Finds{{1000, p.length, p.format}}));
    }
}

TEST(EmbeddedScan, AHeaderThatDoesNotHoldIsNotListed) {
    const auto damaged = [](std::string s, std::size_t at, char c) {
        s[at] = c;
        return s;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"png: its IHDR's CRC does not hold", damaged(png(), 20, '\x09')},
        {"png: a colour type there is none of", damaged(png(), 25, '\x05')},
        {"zip: a version APPNOTE has not come to", damaged(zip(), 4, '\x7f')},
        {"zip: a method there is none of", damaged(zip(), 8, '\x4d')},
        {"zip: a name of no bytes", damaged(zip(), 26, '\x00')},
        {"gzip: a reserved flag", damaged(gzip(), 3, '\x20')},
        {"gzip: no deflate stream follows", damaged(damaged(gzip(), 10, '\xff'), 11, '\xff')},
        {"elf: a class there is none of", damaged(elf(), 4, '\x03')},
        {"elf: a header size of the other class", damaged(elf(), 52, '\x34')},
        {"pe: no PE signature where the MZ header points", damaged(pe(), 64, 'X')},
        {"pe: an optional header of no kind", damaged(pe(), 64 + 24, '\x07')},
        {"squashfs: a block size its logarithm does not give", damaged(squashfs(), 22, '\x10')},
        {"tar: a checksum that does not hold", damaged(tar(), 0, 'b')},
        {"sqlite: a page size that is not a power of two", damaged(sqlite(), 17, '\x01')},
        {"zstd: the reserved bit set", damaged(zstd(), 4, '\x28')},
        {"xz: flags whose CRC does not hold", damaged(xz(), 7, '\x04')},
        {"7z: a start header whose CRC does not hold", damaged(sevenZip(), 20, '\x01')},
        {"bzip2: a block size of 0", damaged("BZh91AY&SY", 3, '0')},
        {"bmp: reserved bytes that are not zero", damaged(bmp(), 6, '\x01')},
        {"riff: a form it is not known by", damaged(riff(), 8, 'X')},
        {"gif: a version there is none of", damaged(gif(), 4, '5')},
        {"jpeg: no marker after SOI", damaged(jpeg(), 3, '\x00')},
        {"jpeg: an APP0 that is not JFIF's", damaged(jpeg(), 6, 'X')},
        {"jpeg: a marker no header has before the scan", damaged(jpeg(), 21, '\x01')},
        {"zstd: a block larger than the format allows", damaged(zstd(), 8, '\x7f')},
        {"cpio: a field that is not hexadecimal", damaged(cpio(), 10, 'g')},
        {"ar: a member header without its end", damaged(ar(), 8 + 58, 'x')},
        {"java class: the version of a Mach-O universal binary's count", damaged(javaClass(), 7, '\x03')},
        {"java class: a constant pool tag there is none of", damaged(javaClass(), 10, '\x02')},
        {"wasm: a version there is none of", damaged(wasm(), 4, '\x02')},
        {"png: a signature whose last byte is not its own", damaged(png(), 7, 'x')},
        {"sqlite: a header string that goes otherwise after its first bytes", damaged(sqlite(), 12, 'X')},
        {"ar: a global header without its line end", damaged(ar(), 7, 'x')},
        {"fat: a type name that goes on past FAT12", damaged(fat12(), 54 + 6, 'X')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanOf(filler(1000) + c.bytes + filler(3000)), Finds{});
    }
}

TEST(EmbeddedScan, AcrossChunksHolesAndFromTheMiddle) {
    // A magic across the first chunk's end, and a tar whose start lies before it and its magic after.
    const std::int64_t chunk = 1 << 20;
    std::string bytes = filler(static_cast<std::size_t>(chunk) - 3) + png() + filler(100);
    bytes += filler(static_cast<std::size_t>(2 * chunk - 100 - static_cast<std::int64_t>(bytes.size()))) +
             tar() + filler(1000);
    const Finds want{{chunk - 3, 45, "png"}, {2 * chunk - 100, 2048, "tar"}};
    EXPECT_EQ(scanOf(bytes), want);
    // The same with the filler's long runs as holes, and from the middle of the PNG on.
    std::string holed = std::string(static_cast<std::size_t>(3 * chunk), '\0');
    holed.replace(static_cast<std::size_t>(chunk - 3), png().size(), png());
    holed.replace(static_cast<std::size_t>(2 * chunk - 100), tar().size(), tar());
    EXPECT_EQ(scanOf(holed, 4096), want);
    EXPECT_EQ(scanOf(holed, 4096, chunk + 10), (Finds{{2 * chunk - 100, 2048, "tar"}}));
}

TEST(EmbeddedScan, AFileInsideAnotherOfItsFormatIsNotListedAgainButOneOfAnotherIs) {
    // A ZIP that stores a PNG and a ZIP: the inner local headers are the archive's own, the PNG is a find.
    const std::string inner = zip(), image = png();
    std::string local, central;
    std::uint32_t offset = 0;
    for (const auto& [name, data] : {std::pair<std::string, std::string>{"z", inner}, {"p", image}}) {
        const std::string header = "PK\x03\x04" + le(20, 2) + le(0, 2) + le(0, 2) + le(0, 4) +
                                   crcOf(data, true) + le(data.size(), 4) + le(data.size(), 4) + le(1, 2) +
                                   le(0, 2) + name;
        central += "PK\x01\x02" + le(20, 2) + le(20, 2) + le(0, 2) + le(0, 2) + le(0, 4) + crcOf(data, true) +
                   le(data.size(), 4) + le(data.size(), 4) + le(1, 2) + le(0, 2) + le(0, 2) + le(0, 2) +
                   le(0, 2) + le(0, 4) + le(offset, 4) + name;
        local += header + data;
        offset += static_cast<std::uint32_t>(header.size() + data.size());
    }
    const std::string outer = local + central + "PK\x05\x06" + le(0, 2) + le(0, 2) + le(2, 2) + le(2, 2) +
                              le(central.size(), 4) + le(local.size(), 4) + le(0, 2);
    const auto pngAt = static_cast<std::int64_t>(30 + 1 + inner.size() + 30 + 1);
    EXPECT_EQ(scanOf(filler(500) + outer + filler(500)),
              (Finds{{500, static_cast<std::int64_t>(outer.size()), "zip"}, {500 + pngAt, 45, "png"}}));
}

TEST(EmbeddedScan, AFileOfOneRunRepeatedFindsWhatEveryPlaceJudgedAloneWould) {
    // Runs a magic repeats over several chunks: refused at every place, found at every place, refused
    // only for bytes far off, and a run that ends within a chunk with a file after it.
    const std::size_t n = (2 << 20) + 77;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"zip local headers", repeated("PK\x03\x04", n)},
        {"ELF idents", repeated("\x7f"
                                "ELF",
                                n)},
        {"bzip2 headers, each a find", repeated(std::string("BZh91AY&SY\0\0\0\0\0\0", 16), n)},
        {"MZ headers that point far", repeated("MZ", n)},
        {"tar magics at 257", repeated(std::string("ustar\0", 6), n)},
        {"ISO descriptors 32 KiB on, found with a length", repeated("CD001\x01", n)},
        {"FAT type names", repeated("FAT12   ", n)},
        // The first chunk holds a run to its last byte (its 1 MiB and the 32,774 bytes an ISO's magic may lie
        // past it); its last candidates' block size lies past it, and there it is one.
        {"ISO descriptors whose block size lies past the run",
         repeated("CD001\x01", (1 << 20) + 32774) + repeated(std::string("\x08\x00", 2), 4096)},
        {"a run, then a ZIP and a PNG",
         repeated("PK\x03\x04", (3 << 20) / 2 + 5) + zip() + filler(70000) + png()},
    };
    for (const auto& c : cases)
        for (const std::int64_t from : {std::int64_t{0}, std::int64_t{(1 << 20) + 3}}) {
            SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(from));
            EXPECT_EQ(scanOf(c.bytes, 0, from), everyPlace(c.bytes, from));
        }
}

// --scan's lines: each find with its length and libmagic's words, in order, however the finds are shared
// out to be described; a read that fails while one is described, on either thread, is a ReadError the
// caller reports, never an end of the program.
TEST(EmbeddedScan, PrintedLinesComeInOrderAndAFailedReadIsThrown) {
    std::string bytes = filler(500);
    std::vector<std::int64_t> at;
    for (int i = 0; i < 5; ++i) {
        at.push_back(static_cast<std::int64_t>(bytes.size()));
        bytes += png() + filler(700);
    }
    for (const std::int64_t failing : {std::int64_t{-1}, at.front(), at.back()}) {
        SCOPED_TRACE(failing);
        MemoryFiles files;
        files.add("/f", bytes);
        files.open(1, "/f");
        files.failReadAt = failing;
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        if (failing >= 0) {
            EXPECT_THROW(printEmbedded(files, 1, out), ReadError);
        } else {
            EXPECT_EQ(printEmbedded(files, 1, out), 5);
            std::rewind(out);
            char line[512];
            for (const std::int64_t offset : at) {
                ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
                EXPECT_EQ(std::string(line).rfind(std::to_string(offset) + "\t" +
                                                      std::to_string(png().size()) + "\tpng\tPNG image data",
                                                  0),
                          0u)
                    << line;
            }
        }
        std::fclose(out);
    }
}

}  // namespace zpeek::test
