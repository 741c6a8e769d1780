#include "EmbeddedFormats.h"

#include <zlib.h>

#include "DeflatedSize.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace zpeek {

namespace {

using Length = std::optional<std::int64_t>;
constexpr std::int64_t kUntold = -1;
// How many entries, chunks or blocks a walk to a file's end takes at the most.
constexpr int kMostSteps = 10'000'000;

// The length of a file that ends at end, where it lies within what holds it.
Length endingAt(const EmbeddedReader& in, std::int64_t start, std::int64_t end) {
    return end > start && end <= in.length() ? end - start : kUntold;
}

std::uint32_t crcOf(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

bool letters(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
}

// PNG: the IHDR chunk first, with its fields in range and its CRC right; the file ends with IEND.
Length png(const EmbeddedReader& in, std::int64_t start) {
    const auto ihdr = in.bytes(start + 8, 25);
    if (!ihdr || ihdr->compare(0, 8, std::string("\0\0\0\x0dIHDR", 8)) != 0) return std::nullopt;
    const auto u = [&](std::size_t i) { return static_cast<std::uint8_t>((*ihdr)[i]); };
    const std::uint32_t width = u(8) << 24 | u(9) << 16 | u(10) << 8 | u(11);
    const std::uint32_t height = u(12) << 24 | u(13) << 16 | u(14) << 8 | u(15);
    const int depth = u(16), colour = u(17);
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return std::nullopt;
    if (!std::has_single_bit(static_cast<unsigned>(depth)) || depth > 16) return std::nullopt;
    if (colour > 6 || colour == 1 || colour == 5 || u(18) != 0 || u(19) != 0 || u(20) > 1)
        return std::nullopt;
    const std::uint32_t crc = u(21) << 24 | u(22) << 16 | u(23) << 8 | u(24);
    if (crcOf(ihdr->substr(4, 17)) != crc) return std::nullopt;
    std::int64_t p = start + 8;
    for (int i = 0; i < kMostSteps; ++i) {
        const auto len = in.be(p, 4);
        const auto type = in.bytes(p + 4, 4);
        if (!len || !type || *len > 0x7fffffff || !letters(*type)) return kUntold;
        p += 12 + static_cast<std::int64_t>(*len);
        if (*type == "IEND") return endingAt(in, start, p);
    }
    return kUntold;
}

// ZIP: a local file header of a version and a method APPNOTE knows, with a name; the archive ends with
// its end of central directory record, reached through the local files and the central directory.
Length zip(const EmbeddedReader& in, std::int64_t start) {
    const auto version = in.le(start + 4, 2), method = in.le(start + 8, 2), nameLength = in.le(start + 26, 2);
    if (!version || !method || !nameLength) return std::nullopt;
    static constexpr std::array<int, 20> kMethods{0,  1,  2,  3,  4,  5,  6,  8,  9,  10,
                                                  12, 14, 16, 18, 19, 93, 94, 95, 96, 99};
    if ((*version & 0xff) > 63 || std::find(kMethods.begin(), kMethods.end(), *method) == kMethods.end() ||
        *nameLength == 0 || *nameLength > 4096)
        return std::nullopt;
    const auto name = in.bytes(start + 30, static_cast<std::size_t>(*nameLength));
    if (!name || name->find('\0') != std::string::npos) return std::nullopt;
    std::int64_t p = start;
    for (int i = 0; i < kMostSteps; ++i) {
        const auto sig = in.le(p, 4);
        if (!sig) return kUntold;
        if (*sig == 0x04034b50) {  // a local file: its header, data and data descriptor
            const auto flags = in.le(p + 6, 2), size = in.le(p + 18, 4), n = in.le(p + 26, 2),
                       m = in.le(p + 28, 2);
            if (!flags || !size || !n || !m) return kUntold;
            std::int64_t data = static_cast<std::int64_t>(*size);
            if (*size == 0xffffffff) {  // the size is in the ZIP64 extra field
                const auto bigSize = in.le(p + 30 + static_cast<std::int64_t>(*n) + 4 + 8, 8);
                if (!bigSize || *bigSize > static_cast<std::uint64_t>(in.length())) return kUntold;
                data = static_cast<std::int64_t>(*bigSize);
            }
            if ((*flags & 8) && data == 0) return kUntold;  // sizes only after the data
            p += 30 + static_cast<std::int64_t>(*n + *m) + data;
            if (*flags & 8) p += in.le(p, 4) == 0x08074b50 ? 16 : 12;
        } else if (*sig == 0x02014b50) {  // a central directory entry
            const auto n = in.le(p + 28, 2), m = in.le(p + 30, 2), k = in.le(p + 32, 2);
            if (!n || !m || !k) return kUntold;
            p += 46 + static_cast<std::int64_t>(*n + *m + *k);
        } else if (*sig == 0x06064b50) {  // the ZIP64 end of central directory record
            const auto size = in.le(p + 4, 8);
            if (!size || *size > static_cast<std::uint64_t>(in.length())) return kUntold;
            p += 12 + static_cast<std::int64_t>(*size);
        } else if (*sig == 0x07064b50) {  // its locator
            p += 20;
        } else if (*sig == 0x05054b50) {  // the digital signature
            const auto size = in.le(p + 4, 2);
            if (!size) return kUntold;
            p += 6 + static_cast<std::int64_t>(*size);
        } else if (*sig == 0x06054b50) {  // the end of central directory record, and its comment
            const auto comment = in.le(p + 20, 2);
            return comment ? endingAt(in, start, p + 22 + static_cast<std::int64_t>(*comment)) : kUntold;
        } else {
            return kUntold;
        }
    }
    return kUntold;
}

// Where a string that ends with a NUL from p ends (past the NUL), within most bytes.
std::optional<std::int64_t> pastNul(const EmbeddedReader& in, std::int64_t p, std::int64_t most) {
    char buf[256];
    for (std::int64_t done = 0; done < most; done += sizeof buf) {
        const std::size_t n = in.left(p + done, sizeof buf);
        if (n == 0 || !in.get(p + done, buf, n)) return std::nullopt;
        if (const void* nul = std::memchr(buf, 0, n))
            return p + done + (static_cast<const char*>(nul) - buf) + 1;
    }
    return std::nullopt;
}

// gzip (RFC 1952): method deflate, no reserved flag, an extra flag and a system it names; the member ends
// with its trailer after the deflate stream, found by inflating it.
Length gzip(const EmbeddedReader& in, std::int64_t start) {
    const auto flags = in.le(start + 3, 1), xfl = in.le(start + 8, 1), os = in.le(start + 9, 1);
    if (!flags || !xfl || !os || (*flags & 0xe0) || (*xfl != 0 && *xfl != 2 && *xfl != 4) ||
        (*os > 13 && *os != 255))
        return std::nullopt;
    std::int64_t p = start + 10;
    if (*flags & 4) {
        const auto xlen = in.le(p, 2);
        if (!xlen) return std::nullopt;
        p += 2 + static_cast<std::int64_t>(*xlen);
    }
    for (const int flag : {8, 16})
        if (*flags & flag) {
            const auto past = pastNul(in, p, 1 << 16);
            if (!past) return std::nullopt;
            p = *past;
        }
    if (*flags & 2) p += 2;
    const DeflatedSize deflated = deflatedSize([&](std::int64_t at, std::uint8_t* buf, std::size_t n) {
        const std::size_t take = in.left(p + at, n);
        return take && in.get(p + at, buf, take) ? take : 0;
    });
    if (deflated.compressed) return endingAt(in, start, p + *deflated.compressed + 8);
    if (deflated.inflated == 0) return std::nullopt;  // no deflate stream begins there
    return kUntold;
}

// ELF: a class, a byte order and the version 1, a type, and header sizes of that class; the file ends with
// the last of its headers, segments and sections that lie in it.
Length elf(const EmbeddedReader& in, std::int64_t start) {
    const auto ident = in.bytes(start + 4, 3);
    if (!ident || ((*ident)[0] != 1 && (*ident)[0] != 2) || ((*ident)[1] != 1 && (*ident)[1] != 2) ||
        (*ident)[2] != 1)
        return std::nullopt;
    const bool wide = (*ident)[0] == 2, little = (*ident)[1] == 1;
    const auto num = [&](std::int64_t at, int n) {
        return little ? in.le(start + at, n) : in.be(start + at, n);
    };
    const int w = wide ? 8 : 4;
    const auto type = num(16, 2), version = num(20, 4);
    const auto phoff = num(wide ? 32 : 28, w), shoff = num(wide ? 40 : 32, w);
    const std::int64_t h = wide ? 52 : 40;
    const auto ehsize = num(h, 2), phentsize = num(h + 2, 2), phnum = num(h + 4, 2),
               shentsize = num(h + 6, 2), shnum = num(h + 8, 2);
    if (!type || !version || !phoff || !shoff || !ehsize || !phentsize || !phnum || !shentsize || !shnum)
        return std::nullopt;
    if (*type < 1 || *type > 4 || *version != 1 || *ehsize != (wide ? 64u : 52u) ||
        (*phnum && *phentsize != (wide ? 56u : 32u)) || (*shnum && *shentsize != (wide ? 64u : 40u)))
        return std::nullopt;
    std::uint64_t end = *ehsize;
    end = std::max(end, *phoff + *phnum * *phentsize);
    end = std::max(end, *shoff + *shnum * *shentsize);
    for (std::uint64_t i = 0; i < *phnum; ++i) {
        const auto at = static_cast<std::int64_t>(*phoff + i * *phentsize);
        const auto offset = num(at + (wide ? 8 : 4), w), filesz = num(at + (wide ? 32 : 16), w);
        if (!offset || !filesz) return kUntold;
        end = std::max(end, *offset + *filesz);
    }
    for (std::uint64_t i = 0; i < *shnum; ++i) {
        const auto at = static_cast<std::int64_t>(*shoff + i * *shentsize);
        const auto kind = num(at + 4, 4), offset = num(at + (wide ? 24 : 16), w),
                   size = num(at + (wide ? 32 : 20), w);
        if (!kind || !offset || !size) return kUntold;
        if (*kind != 8) end = std::max(end, *offset + *size);  // SHT_NOBITS holds no bytes
    }
    if (end > static_cast<std::uint64_t>(in.length())) return kUntold;
    return endingAt(in, start, start + static_cast<std::int64_t>(end));
}

// PE/COFF: the MZ header's pointer to a "PE\0\0" signature, a COFF header with sections and an optional
// header of PE32 or PE32+; the file ends with its last section's raw data or its certificates.
Length pe(const EmbeddedReader& in, std::int64_t start) {
    const auto lfanew = in.le(start + 0x3c, 4);
    if (!lfanew || *lfanew < 0x40 || *lfanew > 0x10000) return std::nullopt;
    const std::int64_t coff = start + static_cast<std::int64_t>(*lfanew);
    const auto sig = in.le(coff, 4), sections = in.le(coff + 6, 2), optional = in.le(coff + 20, 2),
               magic = in.le(coff + 24, 2);
    if (!sig || *sig != 0x4550 || !sections || *sections == 0 || *sections > 96 || !optional || !magic ||
        (*magic != 0x10b && *magic != 0x20b) || *optional < (*magic == 0x10b ? 96u : 112u))
        return std::nullopt;
    std::uint64_t end = static_cast<std::uint64_t>(coff - start) + 24 + *optional + 40 * *sections;
    const std::int64_t table = coff + 24 + static_cast<std::int64_t>(*optional);
    for (std::uint64_t i = 0; i < *sections; ++i) {
        const auto size = in.le(table + static_cast<std::int64_t>(40 * i) + 16, 4),
                   at = in.le(table + static_cast<std::int64_t>(40 * i) + 20, 4);
        if (!size || !at) return kUntold;
        if (*size) end = std::max(end, *at + *size);
    }
    // The COFF symbol table and the string table after it.
    const auto symbols = in.le(coff + 12, 4), count = in.le(coff + 16, 4);
    if (symbols && count && *symbols && *count < (1u << 24)) {
        const std::int64_t strings = start + static_cast<std::int64_t>(*symbols + 18 * *count);
        const auto size = in.le(strings, 4);
        end = std::max(end, *symbols + 18 * *count + (size && *size >= 4 ? *size : 0));
    }
    // The certificate table is the one data directory entry that gives a file offset.
    const std::int64_t dirs = coff + 24 + (*magic == 0x10b ? 96 : 112);
    const auto entries = in.le(dirs - 4, 4);
    if (entries && *entries > 4 && static_cast<std::int64_t>(*optional) >= (dirs - coff - 24) + 40) {
        const auto at = in.le(dirs + 32, 4), size = in.le(dirs + 36, 4);
        if (at && size && *at && *size) end = std::max(end, *at + *size);
    }
    return endingAt(in, start, start + static_cast<std::int64_t>(end));
}

// squashfs 4: a block size that is a power of two from 4 KiB to 1 MiB and its logarithm; bytes_used says
// its length.
Length squashfs(const EmbeddedReader& in, std::int64_t start) {
    const auto block = in.le(start + 12, 4), log = in.le(start + 22, 2), major = in.le(start + 28, 2),
               used = in.le(start + 40, 8);
    if (!block || !log || !major || !used || *major != 4 || !std::has_single_bit(*block) || *block < 4096 ||
        *block > (1u << 20) || (1ull << *log) != *block || *used < 96)
        return std::nullopt;
    return endingAt(in, start, start + static_cast<std::int64_t>(*used));
}

// A number of a tar header: octal digits, or base 256 where the first byte's top bit is set.
std::optional<std::uint64_t> tarNumber(const std::string& field) {
    if (!field.empty() && (static_cast<std::uint8_t>(field[0]) & 0x80)) {
        std::uint64_t v = static_cast<std::uint8_t>(field[0]) & 0x7f;
        for (std::size_t i = 1; i < field.size(); ++i) v = v << 8 | static_cast<std::uint8_t>(field[i]);
        return v;
    }
    std::uint64_t v = 0;
    bool digits = false;
    for (const char c : field) {
        if (c == '\0' || c == ' ') {
            if (digits) break;
            continue;
        }
        if (c < '0' || c > '7') return std::nullopt;
        v = v * 8 + static_cast<std::uint64_t>(c - '0'), digits = true;
    }
    return v;
}

// Whether a tar header block's checksum holds: its bytes summed with the checksum field as spaces.
bool tarHeader(const std::string& block) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < 512; ++i)
        sum += i >= 148 && i < 156 ? ' ' : static_cast<std::uint8_t>(block[i]);
    const auto stored = tarNumber(block.substr(148, 8));
    return stored && *stored == sum;
}

// ustar (POSIX and GNU tar): the header's checksum holds; the archive ends with two blocks of zeros.
Length tar(const EmbeddedReader& in, std::int64_t start) {
    const auto first = in.bytes(start, 512);
    if (!first || !tarHeader(*first)) return std::nullopt;
    const std::string zeros(512, '\0');
    std::int64_t p = start;
    for (int i = 0; i < kMostSteps; ++i) {
        const auto block = in.bytes(p, 512);
        if (!block) return kUntold;
        if (*block == zeros) return in.bytes(p + 512, 512) == zeros ? endingAt(in, start, p + 1024) : kUntold;
        const auto size = tarNumber(block->substr(124, 12));
        if (!tarHeader(*block) || !size || *size > static_cast<std::uint64_t>(in.length())) return kUntold;
        p += 512 + static_cast<std::int64_t>((*size + 511) / 512 * 512);
    }
    return kUntold;
}

// SQLite 3: a page size that is a power of two from 512 to 65536, the payload fractions the format
// fixes; its length is the page count times the page size where the header's count is valid.
Length sqlite(const EmbeddedReader& in, std::int64_t start) {
    const auto page = in.be(start + 16, 2), changes = in.be(start + 24, 4), pages = in.be(start + 28, 4),
               valid = in.be(start + 92, 4);
    const auto fractions = in.bytes(start + 21, 3);
    if (!page || !fractions || !changes || !pages || !valid) return std::nullopt;
    const std::uint64_t size = *page == 1 ? 65536 : *page;
    if (!std::has_single_bit(size) || size < 512 || *fractions != "\x40\x20\x20") return std::nullopt;
    if (*pages == 0 || *valid != *changes) return kUntold;
    return endingAt(in, start, start + static_cast<std::int64_t>(size * *pages));
}

// zstd: a frame header with its reserved bit clear, then blocks of a known kind and size, within the
// file, up to the last one, and the checksum where the header says there is one.
Length zstd(const EmbeddedReader& in, std::int64_t start) {
    const auto fhd = in.le(start + 4, 1);
    if (!fhd || (*fhd & 8)) return std::nullopt;
    const bool single = *fhd & 0x20;
    static constexpr int kDict[] = {0, 1, 2, 4}, kContent[] = {0, 2, 4, 8};
    const int fcs = (*fhd >> 6) == 0 && single ? 1 : kContent[*fhd >> 6];
    std::int64_t p = start + 5 + (single ? 0 : 1) + kDict[*fhd & 3] + fcs;
    for (int i = 0; i < kMostSteps; ++i) {
        const auto header = in.le(p, 3);
        const int kind = header ? static_cast<int>(*header >> 1 & 3) : 3;
        const auto size = header ? static_cast<std::int64_t>(*header >> 3) : 0;
        if (kind == 3 || size > (128 << 10)) return std::nullopt;  // a frame breaks off: none to list
        p += 3 + (kind == 1 ? 1 : size);
        if (p > in.length()) return std::nullopt;
        if (*header & 1) return endingAt(in, start, p + ((*fhd & 4) ? 4 : 0));
    }
    return kUntold;
}

// xz: stream flags whose reserved bits are clear and whose CRC32 holds. Its end is not walked to.
Length xz(const EmbeddedReader& in, std::int64_t start) {
    const auto flags = in.bytes(start + 6, 2);
    const auto crc = in.le(start + 8, 4);
    if (!flags || !crc || (*flags)[0] != 0 || ((*flags)[1] & 0xf0) || crcOf(*flags) != *crc)
        return std::nullopt;
    return kUntold;
}

// 7z: version 0, and the start header's CRC holds; the next header's offset and size give the length.
Length sevenZip(const EmbeddedReader& in, std::int64_t start) {
    const auto major = in.le(start + 6, 1), crc = in.le(start + 8, 4);
    const auto header = in.bytes(start + 12, 20);
    if (!major || *major != 0 || !crc || !header || crcOf(*header) != *crc) return std::nullopt;
    const auto offset = in.le(start + 12, 8), size = in.le(start + 20, 8);
    if (*offset > static_cast<std::uint64_t>(in.length()) || *size > static_cast<std::uint64_t>(in.length()))
        return kUntold;
    return endingAt(in, start, start + 32 + static_cast<std::int64_t>(*offset + *size));
}

// bzip2: a block size digit and the first block's magic. Its end is not walked to.
Length bzip2(const EmbeddedReader& in, std::int64_t start) {
    const auto head = in.bytes(start + 3, 7);
    if (!head || (*head)[0] < '1' || (*head)[0] > '9' || head->compare(1, 6, "1AY&SY") != 0)
        return std::nullopt;
    return kUntold;
}

// BMP: the file's size, reserved zeros, the pixels' offset within it, a DIB header of a known size, one
// plane and a bit count BMP has.
Length bmp(const EmbeddedReader& in, std::int64_t start) {
    const auto size = in.le(start + 2, 4), reserved = in.le(start + 6, 4), pixels = in.le(start + 10, 4),
               dib = in.le(start + 14, 4), planes = in.le(start + 26, 2), bits = in.le(start + 28, 2);
    if (!size || !reserved || !pixels || !dib || !planes || !bits) return std::nullopt;
    static constexpr std::array<unsigned, 7> kDib{12, 40, 52, 56, 64, 108, 124};
    static constexpr std::array<unsigned, 6> kBits{1, 4, 8, 16, 24, 32};
    if (*reserved != 0 || *size < 26 || *pixels < 14 + *dib || *pixels > *size ||
        std::find(kDib.begin(), kDib.end(), *dib) == kDib.end() ||
        (*dib == 12 ? in.le(start + 22, 2) != 1 : *planes != 1) ||
        (*dib != 12 && std::find(kBits.begin(), kBits.end(), *bits) == kBits.end()))
        return std::nullopt;
    return endingAt(in, start, start + static_cast<std::int64_t>(*size));
}

// RIFF: a form type it is known by (WAVE, AVI, WebP, ...); its size says its length.
Length riff(const EmbeddedReader& in, std::int64_t start) {
    const auto size = in.le(start + 4, 4);
    const auto form = in.bytes(start + 8, 4);
    static const std::array<std::string, 6> kForms{"WAVE", "AVI ", "WEBP", "RMID", "ACON", "CDDA"};
    if (!size || !form || *size < 4 || std::find(kForms.begin(), kForms.end(), *form) == kForms.end())
        return std::nullopt;
    return endingAt(in, start, start + 8 + static_cast<std::int64_t>(*size + (*size & 1)));
}

// The end of GIF sub-blocks from p: sizes and data up to a block of size 0.
std::optional<std::int64_t> gifSubBlocks(const EmbeddedReader& in, std::int64_t p) {
    for (int i = 0; i < kMostSteps; ++i) {
        const auto n = in.le(p, 1);
        if (!n) return std::nullopt;
        p += 1 + static_cast<std::int64_t>(*n);
        if (*n == 0) return p;
    }
    return std::nullopt;
}

// GIF: a screen of some size; the file ends with its trailer, after its extensions and images.
Length gif(const EmbeddedReader& in, std::int64_t start) {
    const auto version = in.bytes(start + 3, 3);
    const auto width = in.le(start + 6, 2), height = in.le(start + 8, 2), packed = in.le(start + 10, 1);
    if (!version || (*version != "87a" && *version != "89a") || !width || !height || !packed || *width == 0 ||
        *height == 0)
        return std::nullopt;
    std::int64_t p = start + 13 + ((*packed & 0x80) ? 3 << ((*packed & 7) + 1) : 0);
    for (int i = 0; i < kMostSteps; ++i) {
        const auto kind = in.le(p, 1);
        if (!kind) return kUntold;
        if (*kind == 0x3b) return endingAt(in, start, p + 1);
        std::optional<std::int64_t> next;
        if (*kind == 0x21) {
            next = gifSubBlocks(in, p + 2);
        } else if (*kind == 0x2c) {
            const auto local = in.le(p + 9, 1);
            if (local) next = gifSubBlocks(in, p + 10 + ((*local & 0x80) ? 3 << ((*local & 7) + 1) : 0) + 1);
        } else {
            return i == 0 ? std::nullopt : Length(kUntold);
        }
        if (!next) return kUntold;
        p = *next;
    }
    return kUntold;
}

// Whether a marker may stand between SOI and the first scan: a frame, tables, restarts, APPn or a comment.
bool headerMarker(std::uint64_t kind) {
    return (kind >= 0xc0 && kind <= 0xcf && kind != 0xc8) || kind == 0xdb || kind == 0xdd || kind == 0xde ||
           (kind >= 0xe0 && kind <= 0xef) || kind == 0xfe;
}

// JPEG: marker segments of the kinds that may come before a scan, an APP0 or APP1 with the identifier of
// JFIF or Exif where one leads, up to a start of scan; the file ends with EOI, after the entropy-coded data
// that follows each start of scan.
Length jpeg(const EmbeddedReader& in, std::int64_t start) {
    std::int64_t p = start + 2;
    bool scanned = false;  // a start of scan was reached: what breaks after it leaves the length untold
    std::vector<std::uint8_t> buf(64 << 10);
    const Length broken = std::nullopt;
    for (int i = 0; i < kMostSteps; ++i) {
        const auto ff = in.le(p, 1), kind = in.le(p + 1, 1);
        if (!ff || !kind || *ff != 0xff) return scanned ? Length(kUntold) : broken;
        if (*kind == 0xd9) return scanned ? endingAt(in, start, p + 2) : broken;
        if (*kind == 0xff) {  // fill
            ++p;
            continue;
        }
        if (!scanned && *kind != 0xda && !headerMarker(*kind)) return broken;
        const auto len = in.be(p + 2, 2);
        if (!len || *len < 2) return scanned ? Length(kUntold) : broken;
        if (i == 0 && (*kind == 0xe0 || *kind == 0xe1)) {
            const auto id = in.bytes(p + 4, 5);
            if (!id || (*kind == 0xe0 ? *id != std::string("JFIF\0", 5) && *id != std::string("JFXX\0", 5)
                                      : id->compare(0, 4, "Exif") != 0 && id->compare(0, 5, "http:") != 0))
                return broken;
        }
        p += 2 + static_cast<std::int64_t>(*len);
        if (*kind != 0xda) continue;
        scanned = true;
        // The scan's data: up to the next marker that is neither a stuffed byte nor a restart.
        for (bool found = false; !found;) {
            const std::size_t n = in.left(p, buf.size());
            if (n < 2 || !in.get(p, buf.data(), n)) return kUntold;
            std::size_t k = 0;
            for (; k + 1 < n; ++k)
                if (buf[k] == 0xff && buf[k + 1] != 0 && (buf[k + 1] < 0xd0 || buf[k + 1] > 0xd7)) break;
            found = k + 1 < n;
            p += static_cast<std::int64_t>(k);
        }
    }
    return kUntold;
}

// cpio (newc, SVR4 with or without CRC): every header field is hexadecimal; the archive ends with the
// entry TRAILER!!! (the trailer alone is no archive to list: the last of a damaged one, say).
Length cpio(const EmbeddedReader& in, std::int64_t start) {
    std::int64_t p = start;
    const auto hex = [](const std::string& s) -> std::optional<std::uint64_t> {
        std::uint64_t v = 0;
        for (const char c : s) {
            const int d = c >= '0' && c <= '9'                     ? c - '0'
                          : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                   : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + static_cast<std::uint64_t>(d);
        }
        return v;
    };
    for (int i = 0; i < kMostSteps; ++i) {
        const auto header = in.bytes(p, 110);
        if (!header || (header->compare(0, 6, "070701") != 0 && header->compare(0, 6, "070702") != 0))
            return i == 0 ? std::nullopt : Length(kUntold);
        for (std::size_t f = 6; f < 110; f += 8)
            if (!hex(header->substr(f, 8))) return i == 0 ? std::nullopt : Length(kUntold);
        const std::uint64_t size = *hex(header->substr(54, 8)), names = *hex(header->substr(94, 8));
        if (names == 0 || names > 4096) return i == 0 ? std::nullopt : Length(kUntold);
        const auto name = in.bytes(p + 110, static_cast<std::size_t>(names - 1));
        if (!name) return kUntold;
        p += (110 + static_cast<std::int64_t>(names) + 3) / 4 * 4;
        p += (static_cast<std::int64_t>(size) + 3) / 4 * 4;
        if (*name == "TRAILER!!!") return i == 0 ? std::nullopt : endingAt(in, start, p);  // none empty
    }
    return kUntold;
}

// ar (and so .deb): members whose headers end with "`\n" and give a decimal size; the archive ends after
// the last such member.
Length ar(const EmbeddedReader& in, std::int64_t start) {
    std::int64_t p = start + 8;
    for (int i = 0; i < kMostSteps; ++i) {
        const auto header = in.bytes(p, 60);
        bool ok = header && header->compare(58, 2, "`\n") == 0;
        std::uint64_t size = 0;
        if (ok) {
            const std::string field = header->substr(48, 10);
            bool digits = false;
            for (const char c : field) {
                if (c == ' ') continue;
                ok = ok && c >= '0' && c <= '9';
                size = size * 10 + static_cast<std::uint64_t>(c - '0'), digits = true;
            }
            ok = ok && digits;
        }
        if (!ok) return i == 0 ? std::nullopt : endingAt(in, start, p);
        p += 60 + static_cast<std::int64_t>(size + (size & 1));
        if (p > in.length()) return kUntold;
        if (p == in.length()) return endingAt(in, start, p);
    }
    return kUntold;
}

// FAT12, FAT16 and FAT32 boot sectors (found by the type name their extended boot record gives): a jump,
// a sector size and cluster size the BIOS parameter block allows, reserved sectors, one or two FATs and
// the 0x55 0xAA signature; the volume's sector count gives its length.
Length fat(const EmbeddedReader& in, std::int64_t start) {
    const auto jump = in.bytes(start, 3);
    const auto signature = in.le(start + 510, 2);
    const auto sector = in.le(start + 11, 2), cluster = in.le(start + 13, 1), reserved = in.le(start + 14, 2),
               fats = in.le(start + 16, 1), small = in.le(start + 19, 2), large = in.le(start + 32, 4);
    if (!jump || !signature || !sector || !cluster || !reserved || !fats || !small || !large)
        return std::nullopt;
    const auto j = static_cast<std::uint8_t>((*jump)[0]);
    if (!((j == 0xeb && static_cast<std::uint8_t>((*jump)[2]) == 0x90) || j == 0xe9) ||
        *signature != 0xaa55 || !std::has_single_bit(*sector) || *sector < 512 || *sector > 4096 ||
        !std::has_single_bit(*cluster) || *reserved == 0 || *fats == 0 || *fats > 2)
        return std::nullopt;
    const std::uint64_t sectors = *small ? *small : *large;
    return endingAt(in, start, start + static_cast<std::int64_t>(sectors * *sector));
}

// ISO 9660: a volume descriptor at sector 16 of a type the standard has, of version 1; where it is the
// primary one, its volume size in blocks of its block size gives the length.
Length iso9660(const EmbeddedReader& in, std::int64_t start) {
    const std::int64_t d = start + 32768;
    const auto kind = in.le(d, 1), version = in.le(d + 6, 1);
    if (!kind || !version || *version != 1 || (*kind > 3 && *kind != 255)) return std::nullopt;
    if (*kind != 1) return kUntold;
    const auto blocks = in.le(d + 80, 4), block = in.le(d + 128, 2);
    if (!blocks || !block || !std::has_single_bit(*block) || *block < 512) return std::nullopt;
    return endingAt(in, start, start + static_cast<std::int64_t>(*blocks * *block));
}

// ext2/3/4: a superblock at 1,024 whose block size, groups, revision, state and error policy are ones the
// kernel's layout has; its block count gives the length.
Length ext4(const EmbeddedReader& in, std::int64_t start) {
    const std::int64_t sb = start + 1024;
    const auto blocks = in.le(sb + 4, 4), logBlock = in.le(sb + 24, 4), perGroup = in.le(sb + 32, 4),
               inodesPerGroup = in.le(sb + 40, 4), state = in.le(sb + 58, 2), errors = in.le(sb + 60, 2),
               revision = in.le(sb + 76, 4), incompat = in.le(sb + 96, 4), blocksHi = in.le(sb + 0x150, 4);
    if (!blocks || !logBlock || !perGroup || !inodesPerGroup || !state || !errors || !revision || !incompat ||
        !blocksHi || *logBlock > 6 || *blocks == 0 || *perGroup == 0 || *perGroup > (8192u << *logBlock) ||
        *inodesPerGroup == 0 || *state == 0 || *state > 7 || *errors == 0 || *errors > 3 || *revision > 1)
        return std::nullopt;
    const std::uint64_t count = *blocks | ((*incompat & 0x80) ? *blocksHi << 32 : 0);  // 64bit feature
    return endingAt(in, start, start + static_cast<std::int64_t>(count * (1024u << *logBlock)));
}

// The end of a class file's fields, methods or attributes from p: a count, then each member's header
// and attributes (members) or each attribute (attributes alone).
std::optional<std::int64_t> classMembers(const EmbeddedReader& in, std::int64_t p, bool members) {
    const auto count = in.be(p, 2);
    if (!count) return std::nullopt;
    p += 2;
    for (std::uint64_t i = 0; i < *count; ++i) {
        if (members) {
            const auto attributes = in.be(p + 6, 2);
            if (!attributes) return std::nullopt;
            p += 8;
            for (std::uint64_t k = 0; k < *attributes; ++k) {
                const auto length = in.be(p + 2, 4);
                if (!length) return std::nullopt;
                p += 6 + static_cast<std::int64_t>(*length);
            }
        } else {
            const auto length = in.be(p + 2, 4);
            if (!length) return std::nullopt;
            p += 6 + static_cast<std::int64_t>(*length);
        }
        if (p > in.length()) return std::nullopt;
    }
    return p;
}

// Java class file: a version from Java 1.0's 45 on (a Mach-O universal binary, which shares the magic,
// counts its architectures there), and a constant pool of the tags the JVM has; the class ends after its
// attributes.
Length javaClass(const EmbeddedReader& in, std::int64_t start) {
    const auto major = in.be(start + 6, 2), count = in.be(start + 8, 2);
    if (!major || !count || *major < 45 || *major > 80 || *count == 0) return std::nullopt;
    std::int64_t p = start + 10;
    for (std::uint64_t slot = 1; slot < *count; ++slot) {
        const auto tag = in.le(p, 1);
        if (!tag) return std::nullopt;
        static constexpr int kSizes[21] = {-1, -1, -1, 4,  4, 8, 8, 2, 2, 4, 4,
                                           4,  4,  -1, -1, 3, 2, 4, 4, 2, 2};
        if (*tag == 1) {
            const auto length = in.be(p + 1, 2);
            if (!length) return std::nullopt;
            p += 3 + static_cast<std::int64_t>(*length);
        } else if (*tag < 21 && kSizes[*tag] > 0) {
            p += 1 + kSizes[*tag];
            if (*tag == 5 || *tag == 6) ++slot;  // a long or a double takes two slots
        } else {
            return std::nullopt;
        }
        if (p > in.length()) return std::nullopt;
    }
    const auto interfaces = in.be(p + 6, 2);
    if (!interfaces) return std::nullopt;
    p += 8 + 2 * static_cast<std::int64_t>(*interfaces);
    for (const bool members : {true, true, false}) {
        const auto next = classMembers(in, p, members);
        if (!next) return kUntold;
        p = *next;
    }
    return endingAt(in, start, p);
}

// WebAssembly: version 1, then sections of the ids the format has, each with a size within the file; the
// module ends where its sections stop.
Length wasm(const EmbeddedReader& in, std::int64_t start) {
    const auto version = in.le(start + 4, 4);
    if (!version || *version != 1) return std::nullopt;
    std::int64_t p = start + 8;
    for (int i = 0; i < kMostSteps && p < in.length(); ++i) {
        const auto id = in.le(p, 1);
        std::uint64_t size = 0;
        int n = 0;
        for (bool more = true; more && n < 5; ++n) {
            const auto b = in.le(p + 1 + n, 1);
            if (!b) return i == 0 ? std::nullopt : endingAt(in, start, p);
            size |= (*b & 0x7f) << (7 * n);
            more = *b & 0x80;
        }
        const std::int64_t next = p + 1 + n + static_cast<std::int64_t>(size);
        if (!id || *id > 13 || next > in.length()) return i == 0 ? std::nullopt : endingAt(in, start, p);
        p = next;
    }
    return endingAt(in, start, p);
}

std::string bytes(const char* text, std::size_t n) {
    return std::string(text, n);
}

}  // namespace

const std::vector<EmbeddedFormat>& embeddedFormats() {
    static const std::vector<EmbeddedFormat> formats{
        {"png", bytes("\x89PNG\r\n\x1a\n", 8), 0, "png", png},
        {"zip", bytes("PK\x03\x04", 4), 0, "zip", zip},
        {"gzip", bytes("\x1f\x8b\x08", 3), 0, "gzip", gzip},
        {"elf",
         bytes("\x7f"
               "ELF",
               4),
         0, "elf", elf},
        {"pe", bytes("MZ", 2), 0, "pe", pe},
        {"squashfs", bytes("hsqs", 4), 0, "squashfs", squashfs},
        {"tar", bytes("ustar", 5), 257, "tar", tar},
        {"sqlite", bytes("SQLite format 3\0", 16), 0, "sqlite", sqlite},
        {"zstd", bytes("\x28\xb5\x2f\xfd", 4), 0, "zstd", zstd},
        {"xz",
         bytes("\xfd"
               "7zXZ\0",
               6),
         0, "xz", xz},
        {"7z", bytes("7z\xbc\xaf\x27\x1c", 6), 0, nullptr, sevenZip},
        {"bzip2", bytes("BZh", 3), 0, nullptr, bzip2},
        {"bmp", bytes("BM", 2), 0, "bmp", bmp},
        {"riff", bytes("RIFF", 4), 0, "riff", riff},
        {"gif", bytes("GIF8", 4), 0, "gif", gif},
        {"jpeg", bytes("\xff\xd8\xff", 3), 0, "jpeg", jpeg},
        {"cpio", bytes("07070", 5), 0, "cpio", cpio},
        {"ar", bytes("!<arch>\n", 8), 0, "ar", ar},
        {"fat", bytes("FAT12   ", 8), 54, "fat", fat},
        {"fat", bytes("FAT16   ", 8), 54, "fat", fat},
        {"fat", bytes("FAT32   ", 8), 82, "fat32", fat},
        {"iso9660", bytes("CD001", 5), 32769, "iso9660", iso9660},
        {"ext4", bytes("\x53\xef", 2), 1080, "ext4", ext4},
        {"java_class", bytes("\xca\xfe\xba\xbe", 4), 0, "java_class", javaClass},
        {"wasm", bytes("\0asm", 4), 0, "wasm", wasm},
    };
    return formats;
}

}  // namespace zpeek
