/*
 * Builds each sample in memory and returns its bytes as a string, with nothing shared between
 * calls, so they can be made in any order. Numbers go in through the little-endian and big-endian
 * helpers, and checksums are computed from the very bytes they cover. Many sizes and offsets are
 * plain constants that agree with the layout around them, so adding or removing a byte means
 * working out those constants again. Literals that hold zero bytes are given an explicit length,
 * or they would be cut short.
 */
#pragma once

// Small files of the formats the scan and the structures know, laid out byte by byte from each format's
// published layout: each as short as the format allows, with a field or two of each kind set.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace zpeek::test::fixture {

// Takes the low n bytes of v, lowest first, and drops higher ones: le(0x1234, 2) gives 34 12. n
// must not exceed 8, the width of v in bytes.
inline std::string le(std::uint64_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
}

// The same bytes as le in reverse order: be(13, 4) gives 00 00 00 0d.
inline std::string be(std::uint64_t v, int n) {
    std::string s;
    for (int i = n - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
    return s;
}

// The CRC-32 is the same either way; little only picks the byte order it is stored in, big-endian
// for PNG and little-endian for ZIP, xz and 7z.
inline std::string crcOf(const std::string& s, bool little) {
    const auto c = crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size()));
    return little ? le(c, 4) : be(c, 4);
}

inline std::string png() {
    // The chunk's type is kept with its data because a PNG checksum covers both but not the
    // length. The length 13 counts only the data: 4 + 4 + 5.
    const std::string ihdr = "IHDR" + be(1, 4) + be(1, 4) + std::string("\x08\x00\x00\x00\x00", 5);
    return "\x89PNG\r\n\x1a\n" + be(13, 4) + ihdr + crcOf(ihdr, false) + be(0, 4) + "IEND" +
           crcOf("IEND", false);
}

inline std::string zip() {
    const std::string local = "PK\x03\x04" + le(20, 2) + le(0, 2) + le(0, 2) + le(0, 4) + crcOf("xyz", true) +
                              le(3, 4) + le(3, 4) + le(1, 2) + le(0, 2) + "a" + "xyz";
    const std::string central = "PK\x01\x02" + le(20, 2) + le(20, 2) + le(0, 2) + le(0, 2) + le(0, 4) +
                                crcOf("xyz", true) + le(3, 4) + le(3, 4) + le(1, 2) + le(0, 2) + le(0, 2) +
                                le(0, 2) + le(0, 2) + le(0, 4) + le(0, 4) + "a";
    // The end record leads back to the directory: its size is 46 + 1 = 47 bytes, and its offset is
    // the local part's size, 30 + 1 + 3 = 34.
    const std::string end = "PK\x05\x06" + le(0, 2) + le(0, 2) + le(1, 2) + le(1, 2) + le(central.size(), 4) +
                            le(local.size(), 4) + le(0, 2);
    return local + central + end;
}

// plain as one gzip member, with header's fields where one is given.
inline std::string gzipped(const std::string& plain, gz_header* header = nullptr, int level = 6) {
    z_stream z{};
    // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its
    // own.
    deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // zlib accepts a header only after the init and before the first deflate, and keeps the
    // pointer, so the header must live until then.
    if (header) deflateSetHeader(&z, header);
    // Deflate is called just once, so the whole member has to fit; the spare bytes are for the
    // header, the trailer and input that does not shrink.
    std::string out(plain.size() + 1024, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string gzip() {
    return gzipped(std::string(5000, 'g'));
}

// The magic is split after 7f because a hex escape takes every hex digit that follows, and the E
// would join it.
inline std::string elf() {
    // A 64-bit little-endian relocatable file with one section header at 64 for 16 bytes at 128.
    std::string h = std::string(
                        "\x7f"
                        "ELF\x02\x01\x01",
                        7) +
                    std::string(9, '\0') + le(1, 2) + le(62, 2) + le(1, 4) + le(0, 8) + le(0, 8) + le(64, 8) +
                    le(0, 4) + le(64, 2) + le(0, 2) + le(0, 2) + le(64, 2) + le(1, 2) + le(0, 2);
    // Forty bytes of fields and 24 zeros fill the 64-byte section header, so its data starts at 64
    // + 64 = 128 and the file ends at 144.
    h += le(0, 4) + le(1, 4) + le(0, 8) + le(0, 8) + le(128, 8) + le(16, 8) + std::string(24, '\0');
    return h + std::string(16, 'e');
}

inline std::string pe() {
    // The padding ends at 0x3c, where the offset of the PE signature is stored: 64, right after
    // this field.
    std::string f = "MZ" + std::string(0x3a, '\0') + le(64, 4);
    // The 16 counts the data directories of 8 bytes each, hence the 128 zeros; the whole header is
    // 240 bytes.
    std::string optional = le(0x20b, 2) + std::string(106, '\0') + le(16, 4) + std::string(128, '\0');
    f += "PE" + std::string(2, '\0') + le(0x8664, 2) + le(1, 2) + std::string(12, '\0') +
         le(optional.size(), 2) + le(0x22, 2) + optional;
    f += ".text" + std::string(3, '\0') + le(0x200, 4) + le(0x1000, 4) + le(0x200, 4) + le(0x200, 4) +
         std::string(16, '\0');
    f.resize(0x200, '\0');
    return f + std::string(0x200, 'p');
}

inline std::string squashfs() {
    // The last field is the image's size in bytes, 200, which the 96-byte superblock and 104
    // filler bytes make up. The block size 131072 must agree with its logarithm, 17.
    std::string s = "hsqs" + le(2, 4) + le(0, 4) + le(131072, 4) + le(0, 4) + le(1, 2) + le(17, 2) +
                    le(0, 2) + le(1, 2) + le(4, 2) + le(0, 2) + le(0, 8) + le(200, 8);
    s.resize(96, '\0');
    return s + std::string(104, 's');
}

inline std::string tar() {
    std::string h = "a" + std::string(99, '\0') + "0000644" + '\0' + "0000000" + '\0' + "0000000" + '\0' +
                    "00000000003" + '\0' + "00000000000" + '\0' + std::string(8, ' ') + "0" +
                    std::string(100, '\0') + "ustar" + '\0' + "00";
    h.resize(512, '\0');
    // A tar checksum is taken with its own field read as eight spaces, so they stay in the header
    // until the sum is done. Bytes are added as unsigned, since char may be signed.
    unsigned sum = 0;
    for (const char c : h) sum += static_cast<unsigned char>(c);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06o", sum);
    // Six digits, a zero and a space replace exactly eight bytes, so later fields do not move. The
    // largest possible sum, 512 * 255, still fits in six octal digits.
    h.replace(148, 8, std::string(digits, 6) + '\0' + ' ');
    std::string data = "abc";
    data.resize(512, '\0');
    return h + data + std::string(1024, '\0');
}

inline std::string sqlite() {
    std::string h = std::string("SQLite format 3\0", 16) + be(1024, 2) + "\x01\x01" + '\0' + "\x40\x20\x20" +
                    be(5, 4) + be(2, 4);
    h.resize(92, '\0');
    // This repeats the change counter at offset 24; SQLite trusts the page count in the header
    // only when the two agree. Two pages of 1,024 bytes make the 2,048 below.
    h += be(5, 4);
    h.resize(2048, '\0');
    return h;
}

inline std::string zstd() {
    // The block header packs three things: bit 0 marks the last block, the next two bits being
    // zero mean raw data, and the rest is the size, 3.
    return std::string("\x28\xb5\x2f\xfd\x20\x03", 6) + le((3 << 3) | 1, 3) + "abc";
}

inline std::string xz() {
    const std::string flags("\x00\x01", 2);
    return std::string(
               "\xfd"
               "7zXZ\0",
               6) +
           flags + crcOf(flags, true);
}

inline std::string sevenZip() {
    // The next header starts 0 bytes after this 32-byte one and is 10 bytes long, matching the
    // filler. The checksum covers these 20 bytes.
    const std::string next = le(0, 8) + le(10, 8) + le(0, 4);
    return std::string("7z\xbc\xaf\x27\x1c\x00\x04", 8) + crcOf(next, true) + next + std::string(10, '7');
}

inline std::string bmp() {
    // 58 is the whole file: 14 + 40 bytes of headers, then one row of three pixel bytes padded to
    // four.
    return "BM" + le(58, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(1, 4) + le(1, 4) + le(1, 2) + le(24, 2) +
           std::string(24, '\0') + std::string("\x01\x02\x03\x00", 4);
}

inline std::string riff() {
    // 28 counts what follows the size field: 4 for WAVE, 8 for the chunk's header and 16 for its
    // data.
    return "RIFF" + le(28, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(2, 2) + le(8000, 4) +
           le(32000, 4) + le(4, 2) + le(16, 2);
}

inline std::string gif() {
    return "GIF89a" + le(1, 2) + le(1, 2) + std::string(3, '\0') + "\x2c" + std::string(8, '\0') +
           std::string("\x00\x02\x02\x4c\x01\x00\x3b", 7);
}

inline std::string jpeg() {
    // A segment's length includes its own two bytes. In the scan data, ff 00 stands for a plain
    // ff, so a reader must pass it and end at ff d9.
    return std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20) +
           std::string("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00", 10) +
           std::string("\x12\x34\xff\x00\x56", 5) + "\xff\xd9";
}

inline std::string cpio() {
    const auto entry = [](const std::string& name, const std::string& data) {
        char h[111];
        std::snprintf(h, sizeof h, "070701%08x%08x%08x%08x%08x%08x%08x%08x%08x%08x%08x%08zx%08x", 1, 0100644,
                      0, 0, 1, 0, static_cast<unsigned>(data.size()), 0, 0, 0, 0, name.size() + 1, 0);
        std::string e = std::string(h, 110) + name + '\0';
        // Name and data are each padded to a multiple of four, counted from the entry's start: 110
        // + 2 = 112 needs nothing, and three data bytes grow to 116.
        e.resize((e.size() + 3) / 4 * 4, '\0');
        e += data;
        e.resize((e.size() + 3) / 4 * 4, '\0');
        return e;
    };
    return entry("a", "abc") + entry("TRAILER!!!", "");
}

inline std::string ar() {
    std::string h = "a/";
    h.resize(48, ' ');
    h += "3";
    h.resize(58, ' ');
    // The data is 3 bytes long, so a newline pads it to an even length that the size field does
    // not count.
    return "!<arch>\n" + h + "`\n" + "abc\n";
}

// A FAT12 boot sector of a volume of 64 sectors of 512 bytes: one reserved sector, two FATs of one
// sector, 16 root entries.
inline std::string fat12() {
    std::string b = std::string("\xeb\x3c\x90", 3) + "MKFS.FAT" + le(512, 2) + le(1, 1) + le(1, 2) +
                    le(2, 1) + le(16, 2) + le(64, 2) + "\xf8" + le(1, 2) + le(32, 2) + le(2, 2) + le(0, 4) +
                    le(0, 4) + le(0x80, 1) + le(0, 1) + le(0x29, 1) + le(0x1234abcd, 4) + "NO NAME    " +
                    "FAT12   ";
    b.resize(510, '\0');
    b += "\x55\xaa";
    return b + std::string(63 * 512, '\0');
}

// An ISO 9660 image of 20 blocks of 2,048 bytes: the system area, a primary volume descriptor named
// ZPEEK and the set terminator.
inline std::string iso9660() {
    std::string pvd = std::string("\x01", 1) + "CD001" + "\x01" + std::string(1, '\0') +
                      std::string(32, ' ') + "ZPEEK" + std::string(27, ' ') + std::string(8, '\0') +
                      le(20, 4) + be(20, 4) + std::string(32, '\0') + le(1, 2) + be(1, 2) + le(1, 2) +
                      be(1, 2) + le(2048, 2) + be(2048, 2);
    pvd.resize(2048, '\0');
    std::string end = std::string("\xff", 1) + "CD001" + "\x01";
    end.resize(2048, '\0');
    // The descriptors start at block 16, since 32768 / 2048 = 16; with two more blocks after them
    // the total is the 20 stored above.
    return std::string(32768, '\0') + pvd + end + std::string(2048 * 2, '\0');
}

// An ext2 superblock at 1,024 of a volume of 8 blocks of 1 KiB, one group.
inline std::string ext2() {
    // The block size is 1024 shifted left by the seventh field, 0. With blocks that small the
    // superblock lies in block 1, which is the first data block given here.
    std::string sb = le(16, 4) + le(8, 4) + le(0, 4) + le(2, 4) + le(5, 4) + le(1, 4) + le(0, 4) + le(0, 4) +
                     le(8192, 4) + le(8192, 4) + le(16, 4) + le(0, 4) + le(0, 4) + le(0, 2) + le(0xffff, 2) +
                     le(0xef53, 2) + le(1, 2) + le(1, 2) + le(0, 2) + le(0, 4) + le(0, 4) + le(0, 4) +
                     le(1, 4);
    sb.resize(1024, '\0');
    return std::string(1024, '\0') + sb + std::string(6 * 1024, '\0');
}

// A Java 17 class file of a class A extending java/lang/Object: a pool of a long (two slots), two
// Class and two Utf8 entries, no fields or methods, one attribute.
inline std::string javaClass() {
    const auto utf8 = [](const std::string& s) { return "\x01" + be(s.size(), 2) + s; };
    // The pool count is one more than the last index: the long takes 1 and 2, and the other
    // entries 3 to 6, giving 7. Classes 3 and 5 name entries 4 and 6.
    return std::string("\xca\xfe\xba\xbe", 4) + be(0, 2) + be(61, 2) + be(7, 2) + "\x05" +
           be(1234567890123, 8) + "\x07" + be(4, 2) + utf8("A") + "\x07" + be(6, 2) +
           utf8("java/lang/Object") + be(0x21, 2) + be(3, 2) + be(5, 2) + be(0, 2) + be(0, 2) + be(0, 2) +
           be(1, 2) + be(4, 2) + be(2, 4) + be(0, 2);
}

// A WebAssembly module: a type section of one function type () -> () and a custom section "name".
inline std::string wasm() {
    // Each section is an id, a size and its contents; the custom section's 6 bytes are the name's
    // length, its four letters and one byte of data.
    return std::string("\0asm", 4) + le(1, 4) + std::string("\x01\x04\x01\x60\x00\x00", 6) +
           std::string("\x00\x06\x04name\x00", 8);
}

}  // namespace zpeek::test::fixture
