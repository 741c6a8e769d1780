// Checksums of a range and the formats bytes are copied out in.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "ByteFormats.h"
#include "MemoryFiles.h"
#include "RangeChecksums.h"

namespace zpeek::test {
namespace {

// Taken once, when the program starts, so a step given this deadline has an hour and is not
// expected to pause for time.
const auto kNoDeadline = std::chrono::steady_clock::now() + std::chrono::hours(1);

// Steps a sum of the range to its end and returns it. The file must already be open on handle 1.
// The check on fed catches a step that reports the end before the whole length has gone in.
RangeChecksums::Sums sumsOf(MemoryFiles& files, std::int64_t offset, std::int64_t length,
                            std::chrono::steady_clock::time_point deadline = kNoDeadline) {
    RangeChecksums sums(files, 1, offset, length);
    // Even with a deadline that has already passed, each round has to make some progress, or this
    // loop would never end.
    while (!sums.step(deadline)) {
    }
    EXPECT_EQ(sums.fed(), length);
    return sums.sums();
}

// Lowercase digits, high half of each byte first: 0xba gives "ba".
std::string hexOf(const unsigned char* d, unsigned n) {
    std::string s;
    for (unsigned i = 0; i < n; ++i) {
        s += "0123456789abcdef"[d[i] >> 4];
        s += "0123456789abcdef"[d[i] & 15];
    }
    return s;
}

// The same sums computed in one call each over the bytes in memory.
RangeChecksums::Sums oneShot(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // EVP_Digest sets n to the digest's real length, so one buffer of the maximum size serves them
    // all: 16 bytes give 32 digits for MD5, 64 give 128 for SHA-512.
    auto digest = [&](const EVP_MD* md) {
        unsigned char d[EVP_MAX_MD_SIZE];
        unsigned n = 0;
        EVP_Digest(p, bytes.size(), d, &n, md, nullptr);
        return hexOf(d, n);
    };
    const uLong crc = crc32_z(crc32(0L, Z_NULL, 0), p, bytes.size());
    // Most significant byte first, so that the text reads like the number: 0x352441c2 becomes 35
    // 24 41 c2. The casts keep the low eight bits of each shift, however wide uLong is.
    const unsigned char c[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
    // The braces fill Sums by position, so this order has to follow that of its fields.
    return {hexOf(c, 4), digest(EVP_md5()), digest(EVP_sha1()), digest(EVP_sha256()), digest(EVP_sha512())};
}

// One check for each field, none of them fatal, so a failure shows which algorithms differ and
// which still agree.
void expectSums(const RangeChecksums::Sums& got, const RangeChecksums::Sums& want) {
    EXPECT_EQ(got.crc32, want.crc32);
    EXPECT_EQ(got.md5, want.md5);
    EXPECT_EQ(got.sha1, want.sha1);
    EXPECT_EQ(got.sha256, want.sha256);
    EXPECT_EQ(got.sha512, want.sha512);
}

TEST(RangeChecksums, KnownVectors) {
    MemoryFiles files;
    files.add("/f", "xxabcxx");
    files.open(1, "/f");
    // Offset 2 and length 3 pick "abc" out of the x's around it; a range off by one at either end
    // would take in an x and change the sums.
    expectSums(
        sumsOf(files, 2, 3),
        {"352441c2", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
         "454d4423643ce80e2a9ac94fa54ca49f"});
    // Offset 7 is the file's length, so this is an empty range at the very end, and the sums are
    // those of no bytes at all.
    expectSums(sumsOf(files, 7, 0),
               {"00000000", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
                "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877e"
                "ec2f63b9"
                "31bd47417a81a538327af927da3e"});
}

// Ranges of random bytes, across the reader's chunks, with holes fed as zeros, and step by step: the
// sums are those of the range's bytes.
TEST(RangeChecksums, EveryRangeSumsAsItsBytesDo) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::string file(700000, '\0');
    for (char& c : file) c = static_cast<char>(rng());
    std::fill_n(file.begin() + 100000, 300000, '\0');  // a hole, where the file shows holes
    // The zeros fill 100000 up to 400000. {99990, 20} has ten bytes on each side of their start,
    // {99000, 302000} takes them in whole with 1000 bytes before and after, and {262143, 262146}
    // starts one byte before 256 KiB and ends one byte past 512 KiB.
    const struct {
        std::int64_t offset, length;
    } ranges[] = {{0, 1}, {0, 700000}, {99990, 20}, {99000, 302000}, {262143, 262146}, {699999, 1}};
    for (const std::int64_t holes : {0, 4096})
        for (const auto& r : ranges) {
            SCOPED_TRACE(std::to_string(r.offset) + "+" + std::to_string(r.length) + ", holes " +
                         std::to_string(holes));
            // New for each case, so that bytesRead counts just the two passes below.
            MemoryFiles files;
            files.holesFrom = holes;
            files.add("/f", file);
            files.open(1, "/f");
            const auto want =
                oneShot(file.substr(static_cast<std::size_t>(r.offset), static_cast<std::size_t>(r.length)));
            expectSums(sumsOf(files, r.offset, r.length), want);
            // A step at a time, as the window feeds it between its pauses.
            expectSums(sumsOf(files, r.offset, r.length, std::chrono::steady_clock::now()), want);
            // The hole is never read: of the two passes, only the range's other bytes were.
            const std::int64_t inHole =
                std::max<std::int64_t>(0, std::min<std::int64_t>(r.offset + r.length, 400000) -
                                              std::max<std::int64_t>(r.offset, 100000));
            // For {99000, 302000}, inHole is 400000 - 100000 = 300000, so two passes may read at
            // most 2 * 2000 bytes. For {0, 1} the difference is negative and is raised to 0.
            if (holes) {
                EXPECT_LE(files.bytesRead.load(), 2 * (r.length - inHole));
            }
        }
}

TEST(RangeChecksums, AFailedReadOrAShortFileIsAReadErrorAtItsOffset) {
    MemoryFiles files;
    // The contents are kept at hand so that the file can be shortened below while handle 1 stays
    // open.
    auto bytes = files.add("/f", std::string(3000000, 'q'));
    files.open(1, "/f");
    {
        // One more read is let through and the one after it fails, so the error comes after a
        // first chunk of 1 MiB has been read.
        files.failReadsAfter = files.reads + 1;
        RangeChecksums sums(files, 1, 0, 3000000);
        try {
            sums.step(kNoDeadline);
            ADD_FAILURE() << "no error";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.offset(), 1 << 20);  // the second chunk
        }
    }
    bytes->resize(1000);
    // The range runs to 5500 but the file now ends at 1000, so just 500 of the 5000 bytes asked
    // for exist.
    RangeChecksums sums(files, 1, 500, 5000);
    EXPECT_THROW(sums.step(kNoDeadline), ReadError);
}

TEST(ByteFormats, EveryFormatOnATableOfRanges) {
    // The length is given because of the zero byte at index 3; without it the string would end
    // after three bytes.
    const std::string mz("MZ\x90\x00\x09'\\", 7);
    const auto* b = reinterpret_cast<const std::uint8_t*>(mz.data());
    // Each case formats the first n bytes of mz. Python text escapes the quote and the backslash
    // and writes the tab as \x09, Base64 pads one byte with two signs and two bytes with one, and
    // Characters turns the zero and the tab into spaces but keeps 0x90 as it is.
    const struct {
        CopyFormat format;
        std::size_t n;
        std::string want;
    } cases[] = {
        {CopyFormat::HexSpaced, 0, ""},
        {CopyFormat::HexSpaced, 3, "4D 5A 90"},
        {CopyFormat::HexPlain, 7, "4D5A900009275C"},
        {CopyFormat::CArray, 0, "unsigned char bytes[0] = {};"},
        {CopyFormat::CArray, 3, "unsigned char bytes[3] = {\n    0x4d, 0x5a, 0x90\n};"},
        {CopyFormat::PythonBytes, 0, "b''"},
        {CopyFormat::PythonBytes, 7, "b'MZ\\x90\\x00\\x09\\'\\\\'"},
        {CopyFormat::Base64, 0, ""},
        {CopyFormat::Base64, 1, "TQ=="},
        {CopyFormat::Base64, 2, "TVo="},
        {CopyFormat::Base64, 3, "TVqQ"},
        {CopyFormat::Characters, 7, std::string("MZ\x90  '\\", 7)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatBytes(b, c.n, c.format), c.want) << static_cast<int>(c.format) << " " << c.n;
    // A C array of more than twelve bytes goes on over lines of twelve.
    const std::string thirteen(13, 'A');
    // The twelfth value keeps its comma at the line's end, while the last value has none.
    EXPECT_EQ(
        formatBytes(reinterpret_cast<const std::uint8_t*>(thirteen.data()), 13, CopyFormat::CArray),
        "unsigned char bytes[13] = {\n    0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, "
        "0x41,\n    0x41\n};");
}

}  // namespace
}  // namespace zpeek::test
