// The formats that come with the program, each over a small file laid out here byte by byte: the
// format applies itself by the file's first bytes, and its fields say what was written.
#include <gtest/gtest.h>
#include <zlib.h>

#include "FormatFixtures.h"
#include "FormatLibrary.h"
#include "StructFixture.h"

using namespace zpeek;
using namespace zpeek::test;

namespace {

// Builds a test file in s by appending, so the order of calls is the file layout. Each method
// returns the same object, which lets one chain write a whole header.
struct Bytes {
    std::string s;
    // Keeps just the low eight bits of v.
    Bytes& u8(unsigned v) {
        s += static_cast<char>(v);
        return *this;
    }
    // Writes the low n bytes of v, lowest first, so le(0x8664, 2) appends 64 86. Higher bits are
    // dropped without notice. Taking v as 64 bits keeps the shift valid up to n = 8, the widest
    // field used here.
    Bytes& le(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
        return *this;
    }
    // The same bytes as le in the opposite order: be(3, 4) appends 00 00 00 03.
    Bytes& be(std::uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
        return *this;
    }
    // A plain literal passed here ends at its first zero byte, so callers with zeros inside the
    // text build a std::string with an explicit length.
    Bytes& text(const std::string& t) {
        s += t;
        return *this;
    }
    Bytes& zeros(std::size_t n) {
        s.append(n, '\0');
        return *this;
    }
    // Here n is the size of the whole file so far, not a count to add. It must not be below the
    // current size, since resize would then cut off bytes already written.
    Bytes& padTo(std::size_t n) {
        s.resize(n, '\0');
        return *this;
    }
};

// The CRC-32 of zlib, started from 0. The PNG chunks and zip headers store it, and the gzip rows
// compare against it.
std::uint32_t crcOf(const std::string& s) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// A PNG with a header, one text chunk and the end chunk, but no image data, which is enough to
// exercise the chunk list.
std::string pngFile() {
    Bytes b;
    b.text("\x89PNG\r\n\x1a\n");
    // The length counts the data alone, while the CRC covers type and data together. With goodCrc
    // false the lowest bit of the CRC is flipped, so the stored value is sure to differ.
    auto chunk = [&](const std::string& type, const std::string& data, bool goodCrc) {
        b.be(data.size(), 4).text(type).text(data).be(crcOf(type + data) ^ (goodCrc ? 0 : 1), 4);
    };
    chunk("IHDR", Bytes().be(3, 4).be(2, 4).u8(8).u8(2).u8(0).u8(0).u8(0).s, true);
    // The wrong CRC here must show up as crc_ok being false, without stopping the parse: the text
    // and the chunk after it are still expected. The length 11 is 5 for the keyword, 1 for the
    // zero and 5 for the text.
    chunk("tEXt", std::string("Title\0Zpeek", 11), false);
    chunk("IEND", "", true);
    return b.s;
}

// One gzip member with a stored file name and no other optional header field, since h starts
// zeroed. That fixes the sizes around the compressed body: 10 bytes of fixed header, 6 for the
// name with its zero, and 8 of trailer, the numbers the expected body.length subtracts.
std::string gzipFile() {
    gz_header h{};
    char name[] = "a.txt";
    // zlib holds this pointer rather than a copy, so the array has to live until the compression
    // is done.
    h.name = reinterpret_cast<Bytef*>(name);
    h.time = 1700000000;
    h.os = 3;
    return fixture::gzipped("hello, gzip\n", &h, 9);
}

// An archive with one stored entry: local header and data, central directory, end record. Storing
// without compression makes both size fields equal and lets the test compare the body with the
// plain bytes.
std::string zipFile() {
    const std::string data = "hello\n", name = "a.txt";
    Bytes b;
    b.text("PK\x03\x04").le(10, 2).le(0, 2).le(0, 2).le(0, 2).le(0x5821, 2).le(crcOf(data), 4);
    b.le(data.size(), 4).le(data.size(), 4).le(name.size(), 2).le(0, 2).text(name).text(data);
    // Taken before the directory is written, because the end record needs its offset: 30 bytes of
    // local header, 5 of name and 6 of data give the 41 the test expects.
    const std::size_t central = b.s.size();
    b.text("PK\x01\x02").le(0x031e, 2).le(10, 2).le(0, 2).le(0, 2).le(0, 2).le(0x5821, 2).le(crcOf(data), 4);
    b.le(data.size(), 4).le(data.size(), 4).le(name.size(), 2).le(0, 2).le(0, 2).le(0, 2).le(0, 2);
    // The upper half of the external attributes holds the Unix mode: 0x81a4 is 33188, a regular
    // file with permissions 0644. The 0 after it is the offset of the local header, at the start
    // of the file.
    b.le(0x81a40000, 4).le(0, 4).text(name);
    const std::size_t centralSize = b.s.size() - central;
    b.text("PK\x05\x06").le(0, 2).le(0, 2).le(1, 2).le(1, 2).le(centralSize, 4).le(central, 4).le(0, 2);
    return b.s;
}

// The partition table starts at byte 446 and the two signature bytes close the 512-byte sector.
// One 16-byte entry is filled in; the padding leaves the other three zeroed, which is why
// partitions[1] must read as unused.
std::string mbrFile() {
    Bytes b;
    b.zeros(446).u8(0x80).zeros(3).u8(0x83).zeros(3).le(2048, 4).le(4096, 4);
    return b.padTo(510).u8(0x55).u8(0xaa).s;
}

// A disk of 200 sectors of 512 bytes: protective MBR in sector 0, GPT header in sector 1, entries
// from sector 2. Its first sector ends in the same 55 aa as mbrFile, so detection has to tell the
// two apart by more than that signature.
std::string gptFile() {
    Bytes b;
    b.zeros(446).u8(0).u8(0).u8(2).u8(0).u8(0xee).u8(0xff).u8(0xff).u8(0xff).le(1, 4).le(199, 4);
    b.padTo(510).u8(0x55).u8(0xaa);
    b.text("EFI PART").le(0x10000, 4).le(92, 4).le(0, 4).le(0, 4).le(1, 8).le(199, 8).le(34, 8).le(166, 8);
    // The entry array is declared to start at sector 2, with 4 entries of 128 bytes. This agrees
    // with the padding to 1024 below and with the 4 * 128 bytes reserved for the entries.
    b.zeros(16).le(2, 8).le(4, 4).le(128, 4).le(0, 4);
    b.padTo(1024);
    // The type identifier contains a zero byte, so the length 16 is given explicitly. The same
    // goes for the partition name below, four UTF-16 characters in 8 bytes.
    const std::string efi("\x28\x73\x2a\xc1\x1f\xf8\xd2\x11\xba\x4b\x00\xa0\xc9\x3e\xc9\x3b", 16);
    b.text(efi).zeros(16).le(34, 8).le(100, 8).le(0, 8).text(std::string("b\0o\0o\0t\0", 8));
    return b.padTo(1024 + 4 * 128).padTo(200 * 512).s;
}

// An ELF file: header, one program header, sections null, .text and .shstrtab; 64-bit little-endian or
// 32-bit big-endian.
std::string elfFile(bool is64) {
    // The width of addresses, offsets and sizes, which differs between the two classes and
    // accounts for much of the difference in header sizes.
    const int word = is64 ? 8 : 4;
    const int ehsize = is64 ? 64 : 52, phentsize = is64 ? 56 : 32, shentsize = is64 ? 64 : 40;
    // Sections refer to their names by offset into this table: .text starts at 1 and .shstrtab at
    // 7, after the leading zero and the six bytes of the first name. The total of 17 includes the
    // final zero.
    const std::string names = std::string("\0.text\0.shstrtab\0", 17);
    // The parts follow one another without gaps, with 32 bytes set aside for the 17 bytes of
    // names. In the 64-bit file this puts the program header at 64, the names at 120 and the
    // section headers at 152.
    const std::size_t phoff = ehsize, strOff = phoff + phentsize, shoff = strOff + 32;
    Bytes b;
    // Writes a number in the byte order of the chosen variant. The calls below are joined by the
    // comma operator, which runs them left to right, so the fields land in the order written.
    auto n = [&](std::uint64_t v, int size) -> Bytes& { return is64 ? b.le(v, size) : b.be(v, size); };
    // The literal is split because a hex escape takes as many hex digits as follow, and the E of
    // ELF would be read as one of them.
    b.text(
         "\x7f"
         "ELF")
        .u8(is64 ? 2 : 1)
        .u8(is64 ? 1 : 2)
        .u8(1)
        .u8(0)
        .u8(0)
        .zeros(7);
    n(2, 2), n(is64 ? 62 : 20, 2), n(1, 4), n(0x401000, word), n(phoff, word), n(shoff, word), n(0, 4);
    // The last three numbers are the section header size, the count of 3 and the index 2 of the
    // section holding the names; a wrong index would leave section names unresolved.
    n(ehsize, 2), n(phentsize, 2), n(1, 2), n(shentsize, 2), n(3, 2), n(2, 2);
    n(1, 4);  // PT_LOAD
    // The flags come second in a 64-bit program header but next to last in a 32-bit one. Both
    // variants are expected to read back 5, so a format using one layout for both would be caught.
    if (is64) n(5, 4);
    n(0, word), n(0x400000, word), n(0x400000, word), n(0x200, word), n(0x200, word);
    if (!is64) n(5, 4);
    n(0x1000, word);
    b.padTo(strOff).text(names).padTo(shoff);
    // Appends one section header: 64 bytes in the 64-bit file, 40 in the 32-bit one, matching
    // shentsize.
    auto section = [&](int name, int type, std::uint64_t offset, std::uint64_t size) {
        n(name, 4), n(type, 4), n(0, word), n(0, word), n(offset, word), n(size, word), n(0, 4), n(0, 4);
        n(1, word), n(0, word);
    };
    section(0, 0, 0, 0);
    // This .text covers the first 16 bytes of the file itself, so no code bytes need to be laid
    // out for it.
    section(1, 1, 0, 0x10);
    section(7, 3, strOff, names.size());
    return b.s;
}

// A 64-bit PE image with one section. The four bytes at offset 60 point to the PE signature at 64,
// right after the DOS header. The COFF header announces an optional header of 240 bytes: 112 of
// fixed fields and 16 directories of 8 bytes each.
std::string peFile() {
    Bytes b;
    b.text("MZ").zeros(58).le(64, 4);
    b.text(std::string("PE\0\0", 4))
        .le(0x8664, 2)
        .le(1, 2)
        .le(0x65000000, 4)
        .le(0, 4)
        .le(0, 4)
        .le(240, 2)
        .le(0x22, 2);
    b.le(0x20b, 2).u8(14).u8(0).le(0x200, 4).le(0x400, 4).le(0, 4).le(0x1000, 4).le(0x1000, 4);
    // The image base is 5368709120, which does not fit in 32 bits, so reading it back proves that
    // the wide field is used.
    b.le(0x140000000, 8).le(0x1000, 4).le(0x200, 4);
    b.le(6, 2).le(0, 2).le(0, 2).le(0, 2).le(6, 2).le(0, 2).le(0, 4).le(0x3000, 4).le(0x400, 4).le(0, 4);
    b.le(3, 2).le(0x8160, 2).le(0x100000, 8).le(0x1000, 8).le(0x100000, 8).le(0x1000, 8).le(0, 4).le(16, 4);
    b.zeros(16 * 8);
    b.text(std::string(".text\0\0\0", 8)).le(0x123, 4).le(0x1000, 4).le(0x200, 4).le(0x400, 4).zeros(12);
    b.le(0x60000020, 4);
    // The section's raw data begins at 0x400 and is 0x200 long, so the file has to reach 0x600 to
    // contain it.
    return b.padTo(0x600).s;
}

// Just the start of an ext4 volume: the superblock at byte 1024 and one group descriptor. The
// block size field of 0 means 1024 shifted left by 0, so blocks are 1024 bytes and the descriptor,
// in the block after the superblock, sits at 2048.
std::string ext4File() {
    Bytes b;
    b.zeros(1024).le(128, 4).le(1024, 4).le(51, 4).le(900, 4).le(117, 4).le(1, 4).le(0, 4).le(0, 4);
    b.le(8192, 4).le(8192, 4).le(128, 4).le(0, 4).le(0, 4).le(0, 2).le(0xffff, 2).le(0xef53, 2).le(1, 2);
    b.le(1, 2).le(0, 2).le(0, 4).le(0, 4).le(0, 4).le(1, 4).le(0, 2).le(0, 2);
    // The volume name is a 16-byte field at 0x78 within the superblock, and the padding to 0x88
    // fills the rest of it.
    b.le(11, 4).le(256, 2).le(0, 2).le(0, 4).le(0x2, 4).le(0, 4).zeros(16).text("vol").padTo(1024 + 0x88);
    // The descriptor has 800 free blocks against 900 in the superblock, so a value taken from the
    // wrong structure would show.
    b.padTo(2048).le(3, 4).le(4, 4).le(5, 4).le(800, 2).le(100, 2).le(2, 2).le(4, 2);
    return b.padTo(3072).s;
}

// One row of the table below: the name detection must return and under which the format is loaded,
// the file's bytes, and pairs of an expression with the exact text its value must print as.
// Strings print in quotes and enum values as type::label.
struct Fixture {
    const char* format;
    std::string bytes;
    std::vector<std::pair<const char*, std::string>> fields;
};

}  // namespace

// Adding a format means adding a row; the loop at the end does the same checks for each.
TEST(BuiltinFormats, EachAppliesItselfAndReadsWhatWasWritten) {
    const std::string gz = gzipFile();
    // In the joined file the first body must keep the length it has alone, so the format has to
    // find where the compressed data ends instead of running to the end of the file.
    const std::string second = gzipFile();  // gzip -c a b > ab: two members one after the other
    const Fixture fixtures[] = {
        {"png",
         pngFile(),
         {{"chunks.size", "3"},
          {"chunks[0].content.data.width", "3"},
          {"chunks[0].content.data.color_type", "color_type::truecolor"},
          {"chunks[0].crc_ok", "true"},
          {"chunks[1].content.data.text", "\"Zpeek\""},
          {"chunks[1].crc_ok", "false"},
          {"chunks.last.type", "\"IEND\""}}},
        {"gzip",
         gz,
         {{"name", "\"a.txt\""},
          {"mtime", "1700000000"},
          {"os", "os::unix"},
          {"flags.has_name", "true"},
          {"crc32", std::to_string(crcOf("hello, gzip\n"))},
          {"len_uncompressed", "12"},
          {"body.length", std::to_string(gz.size() - 10 - 6 - 8)},
          {"more_members.size", "0"}}},
        {"gzip",
         gz + second,
         {{"body.length", std::to_string(gz.size() - 10 - 6 - 8)},
          {"more_members.size", "1"},
          {"more_members[0].name", "\"a.txt\""},
          {"more_members[0].crc32", std::to_string(crcOf("hello, gzip\n"))},
          {"more_members[0].len_uncompressed", "12"}}},
        {"zip",
         zipFile(),
         {{"sections.size", "3"},
          {"sections[0].body.name", "\"a.txt\""},
          {"sections[0].body.body", "[0x68, 0x65, 0x6c, 0x6c, 0x6f, 0x0a]"},
          {"sections[1].body.external_attributes >> 16", "33188"},
          {"sections[2].body.num_entries", "1"},
          {"sections[2].body.central_dir_offset", "41"}}},
        {"mbr",
         mbrFile(),
         {{"partitions[0].partition_type", "partition_type::linux"},
          {"partitions[0].is_active", "true"},
          {"partitions[0].lba_start", "2048"},
          {"partitions[1].is_used", "false"}}},
        {"gpt",
         gptFile(),
         {{"protective_mbr.partitions[0].partition_type", "partition_type::gpt_protective"},
          {"header.num_entries", "4"},
          {"entries[0].type_name", "\"EFI System\""},
          {"entries[0].name", "\"boot\""},
          {"entries[0].last_lba", "100"},
          {"entries[1].type_name", "\"unused\""}}},
        {"elf",
         elfFile(true),
         {{"header.machine", "machine::x86_64"},
          {"header.entry", "4198400"},
          {"program_headers[0].type", "ph_type::load"},
          {"program_headers[0].flags", "5"},
          {"section_headers[1].name", "\".text\""},
          {"section_headers[2].name", "\".shstrtab\""}}},
        {"elf",
         elfFile(false),
         {{"ident.data", "data::msb"},
          {"header.machine", "machine::powerpc"},
          {"program_headers[0].flags", "5"},
          {"program_headers[0].align", "4096"},
          {"section_headers[1].name", "\".text\""}}},
        {"pe",
         peFile(),
         {{"pe.coff.machine", "machine::amd64"},
          {"pe.optional.magic", "pe_format::pe32_plus"},
          {"pe.optional.image_base", "5368709120"},
          {"pe.optional.subsystem", "subsystem::windows_cui"},
          {"pe.optional.data_directories.size", "16"},
          {"pe.sections[0].name", "\".text\""},
          {"pe.sections[0].pointer_to_raw_data", "1024"}}},
        {"ext4",
         ext4File(),
         {{"superblock.magic", "61267"},
          {"superblock.volume_name", "\"vol\""},
          {"block_size", "1024"},
          {"num_groups", "1"},
          {"group_descriptors[0].inode_table", "5"},
          {"group_descriptors[0].free_blocks_count_lo", "800"}}},
        // The formats the scan for embedded files knows, over the same small files it finds.
        {"squashfs",
         fixture::squashfs(),
         {{"inode_count", "2"},
          {"block_size", "131072"},
          {"compression", "compression::gzip"},
          {"block_log", "17"},
          {"bytes_used", "200"}}},
        {"tar",
         fixture::tar(),
         {{"entries.size", "2"},
          {"entries[0].header.name", "\"a\""},
          {"entries[0].header.len_data", "3"},
          {"entries[0].header.type_flag", "type_flag::regular"},
          {"entries[0].data", "[0x61, 0x62, 0x63]"},
          {"entries[1].is_end", "true"}}},
        {"sqlite",
         fixture::sqlite(),
         {{"page_size", "1024"}, {"num_pages", "2"}, {"file_change_counter", "5"}, {"pages.size", "2"}}},
        {"zstd",
         fixture::zstd(),
         {{"descriptor.single_segment", "true"},
          {"frame_content_size", "3"},
          {"blocks.size", "1"},
          {"blocks[0].block_type", "block_type::raw"},
          {"blocks[0].block_size", "3"},
          {"blocks[0].content", "[0x61, 0x62, 0x63]"}}},
        {"xz", fixture::xz(), {{"flags.check", "check::crc32"}, {"flags_crc_ok", "true"}}},
        {"bmp",
         fixture::bmp(),
         {{"file_size", "58"},
          {"ofs_pixels", "54"},
          {"dib_header.width", "1"},
          {"dib_header.bits_per_pixel", "24"},
          {"dib_header.compression", "compression::rgb"},
          {"pixels.size", "4"}}},
        {"riff",
         fixture::riff(),
         {{"form_type", "\"WAVE\""},
          {"chunks.entries[0].id", "\"fmt \""},
          {"chunks.entries[0].data.format_tag", "wave_format_tag::pcm"},
          {"chunks.entries[0].data.channels", "2"},
          {"chunks.entries[0].data.samples_per_second", "8000"}}},
        {"gif",
         fixture::gif(),
         {{"version", "\"89a\""},
          {"screen.width", "1"},
          {"blocks.size", "2"},
          {"blocks[0].body.lzw_min_code_size", "2"},
          {"blocks[1].block_type", "block_type::trailer"}}},
        {"cpio",
         fixture::cpio(),
         {{"entries.size", "2"},
          {"entries[0].name", "\"a\""},
          {"entries[0].file_size", "3"},
          {"entries[1].name", "\"TRAILER!!!\""}}},
        {"ar",
         fixture::ar(),
         {{"members.size", "1"}, {"members[0].name", "\"a/\""}, {"members[0].size", "3"}}},
        {"fat",
         fixture::fat12(),
         {{"bpb.bytes_per_sector", "512"},
          {"bpb.total_sectors", "64"},
          {"ebpb.fs_type", "\"FAT12\""},
          {"ebpb.volume_id", "305441741"},
          {"root_dir_sector", "3"},
          {"first_data_sector", "4"}}},
        {"iso9660",
         fixture::iso9660(),
         {{"descriptors.size", "2"},
          {"descriptors[0].descriptor_type", "descriptor_type::primary"},
          {"descriptors[0].body.volume_id", "\"ZPEEK\""},
          {"descriptors[0].body.volume_space_size", "20"},
          {"descriptors[0].body.logical_block_size", "2048"},
          {"descriptors[1].descriptor_type", "descriptor_type::terminator"}}},
        {"jpeg",
         fixture::jpeg(),
         {{"segments.size", "3"},
          {"segments[1].data.identifier", "\"JFIF\""},
          {"segments[1].data.density_units", "density_unit::no_units"},
          {"segments[2].marker", "marker::sos"},
          {"segments[2].data.num_components", "1"},
          {"image_data.size", "7"}}},
        {"java_class",
         fixture::javaClass(),
         {{"major_version", "61"},
          {"constant_pool.size", "6"},
          {"constant_pool[0].info", "1234567890123"},
          {"constant_pool[1].takes_two_slots", "false"},
          {"constant_pool[2].tag", "tag::class"},
          {"this_class_name", "\"A\""},
          {"attributes.size", "1"}}},
        {"wasm",
         fixture::wasm(),
         {{"version", "1"},
          {"sections.size", "2"},
          {"sections[0].id", "section_id::type"},
          {"sections[0].len_contents.value", "4"},
          {"sections[1].contents.name", "\"name\""}}},
    };
    const ks::FormatLibrary library({ZPEEK_FORMATS_DIR});
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.format);
        // A fresh set for each row, so the path and the number 1 can be reused without meeting the
        // previous row's bytes.
        MemoryFiles files;
        files.add("/f", f.bytes);
        files.open(1, "/f");
        // Each file is called /f, so the name gives detection no hint of the format.
        const auto found = library.detect(files, 1);
        // Ends the whole test when nothing is detected, leaving later rows unchecked; going on
        // would dereference an empty result.
        ASSERT_TRUE(found);
        EXPECT_EQ(found->name, f.format);
        // Loads the format the row names, not the one detected, so after a mismatch the fields are
        // still checked against the intended format.
        ks::KsParser parser(library.load(f.format), files, 1);
        const auto root = parser.parse();
        std::vector<std::string> lines;
        // The visitor does nothing; the walk is made for the failure it returns, so that trouble
        // in fields the row does not mention can also fail the test.
        const auto failure = ks::walkTree(parser, *root, [](const ks::DumpNode&) {});
        // The message is evaluated only when the expectation fails, so failure() is dereferenced
        // only when it holds one. The same holds for the next check.
        EXPECT_FALSE(parser.failure()) << parser.failure()->path << ": " << parser.failure()->error.what();
        EXPECT_FALSE(failure) << failure->path << ": " << failure->error.what();
        for (const auto& [expr, want] : f.fields) {
            std::string got;
            try {
                got = ks::expressionText(parser.evaluate(expr, *root));
            } catch (const ks::KsError& e) {
                // Turning the error into text makes it an ordinary mismatch: the report shows the
                // cause beside the expression, and the remaining expressions still run.
                got = std::string("error: ") + e.what();
            }
            EXPECT_EQ(got, want) << expr;
        }
    }
}
