// What a format reads: each kind of attribute, repetition, process and check, instances, switches and
// parameters, with where each field's bytes lie; and how a parse that fails ends.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "StructFixture.h"

using namespace zpeek;
using namespace zpeek::test;

namespace {

using Lines = std::vector<std::string>;

// Gives a zlib stream: a 2-byte header, the raw deflate data and a 4-byte checksum. The process
// test uses it whole for zlib and cuts those 6 bytes away to get a raw stream.
std::string deflated(const std::string& plain) {
    // n goes in as the room in the buffer and comes back as the bytes written, so out is sized to
    // the upper bound first and cut to n afterwards.
    uLongf n = compressBound(static_cast<uLong>(plain.size()));
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(plain.data()),
             static_cast<uLong>(plain.size()));
    out.resize(n);
    return out;
}

// Bytes as the dump shows them: "0x68, 0x65".
std::string hexList(const std::string& bytes) {
    std::string out;
    // The longest piece, a comma, a space and 0xff, is 6 characters and a terminating zero. The
    // cast to unsigned char keeps it so: a negative char would print as eight hex digits.
    char b[8];
    for (std::size_t i = 0; i < bytes.size() && i < 32; ++i) {
        std::snprintf(b, sizeof b, "%s0x%02x", i ? ", " : "", static_cast<unsigned char>(bytes[i]));
        out += b;
    }
    // Exactly 32 bytes print in full; from 33 on the first 32 are followed by the dots. The
    // brackets around the list are left to the caller.
    return bytes.size() > 32 ? out + ", ..." : out;
}

struct Case {
    const char* name;
    std::string ksy;
    // Bytes that hold a zero need a std::string built with a length, because a plain literal is
    // taken only up to its first zero.
    std::string bytes;
    // The whole dump in order: a container's line comes before those of its members, and a failed
    // parse adds its error line last. An offset below zero prints as a dash.
    Lines want;
};

// A mismatch doesn't stop the loop, so the later cases still run, and the trace names the case
// that failed. A format that can't be loaded throws out of dumpOf and ends the test.
void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dumpOf(c.ksy, c.bytes), c.want);
    }
}

}  // namespace

// The suffix on a type wins over meta's endian: the bytes 01 02 are 258 as u2 under be and 513 as
// u2le. The u8be value is 2^63 + 1, which a signed 64-bit integer can't hold. Bits are taken from
// the high end by default, so b5 = 10110101 gives 101 = 5, then 1, and the next 12 bits are 0x55a
// = 1370. With bit-endian le the low three bits come first: 5, then 10110 = 22. A bit field's span
// is the whole bytes it touches.
TEST(KsParse, NumbersInEachSizeOrderAndSign) {
    runCases({
        {"integers, both orders",
         "meta: {id: t, endian: be}\nseq:\n"
         "  - {id: a, type: u2}\n  - {id: b, type: u2le}\n  - {id: c, type: s1}\n  - {id: d, type: s4le}\n"
         "  - {id: e, type: u8be}\n",
         std::string("\x01\x02\x01\x02\xff\xfe\xff\xff\xff\x80\0\0\0\0\0\0\x01", 17),
         {"a 0 2 258", "b 2 4 513", "c 4 5 -1", "d 5 9 -2", "e 9 17 9223372036854775809"}},
        {"floats",
         "meta: {id: t}\nseq:\n  - {id: a, type: f4le}\n  - {id: b, type: f8be}\n",
         std::string("\x00\x00\xc0\x3f", 4) + std::string("\x3f\xb9\x99\x99\x99\x99\x99\x9a", 8),
         {"a 0 4 1.5", "b 4 12 0.1"}},
        {"bits, big-endian by default, then a byte field aligned",
         "meta: {id: t}\nseq:\n  - {id: a, type: b3}\n  - {id: f, type: b1}\n  - {id: b, type: b12}\n"
         "  - {id: c, type: u1}\n",
         std::string("\xb5\x5a\x07", 3),
         {"a 0 1 5", "f 0 1 true", "b 0 2 1370", "c 2 3 7"}},
        {"bits, little-endian",
         "meta: {id: t, bit-endian: le}\nseq:\n  - {id: a, type: b3}\n  - {id: b, type: b5}\n"
         "  - {id: c, type: b64}\n",
         std::string("\xb5", 1) + std::string(8, '\x01'),
         {"a 0 1 5", "b 0 1 22", "c 1 9 72340172838076673"}},
    });
}

// A span covers the bytes consumed, not just those in the value: the strz "ab" lies at 0 to 3 with
// its zero, and the padded string keeps all 6 bytes though three spaces are dropped. With consume
// false the terminator stays in the stream, so c ends at 8 and d reads the semicolon there as 59.
// A terminator inside a sized field cuts the value only: b gives "x" but still takes 5 bytes.
TEST(KsParse, BytesAndStringsBySizeTerminatorAndPadding) {
    runCases({
        {"size, size-eos and contents",
         "meta: {id: t}\nseq:\n  - {id: m, contents: [0x7f, 'EL']}\n  - {id: a, size: 2}\n"
         "  - {id: rest, size-eos: true}\n",
         "\x7f"
         "ELabcdef",
         {"m 0 3 [0x7f, 0x45, 0x4c]", "a 3 5 [0x61, 0x62]", "rest 5 9 [0x63, 0x64, 0x65, 0x66]"}},
        {"strz, terminator kept or not, consumed or not",
         "meta: {id: t, encoding: ASCII}\nseq:\n  - {id: a, type: strz}\n"
         "  - {id: b, type: str, terminator: 0x2c, include: true}\n"
         "  - {id: c, type: str, terminator: 0x3b, consume: false}\n  - {id: d, type: u1}\n",
         std::string("ab\0cd,ef;", 9),
         {"a 0 3 \"ab\"", "b 3 6 \"cd,\"", "c 6 8 \"ef\"", "d 8 9 59"}},
        {"a missing terminator at the end: an error, or the rest with eos-error false",
         "meta: {id: t, encoding: ASCII}\nseq:\n  - {id: a, type: str, terminator: 0, eos-error: false}\n",
         "abc",
         {"a 0 3 \"abc\""}},
        {"pad-right, then the terminator inside the size",
         "meta: {id: t, encoding: UTF-8}\nseq:\n  - {id: a, type: str, size: 6, pad-right: 0x20}\n"
         "  - {id: b, type: str, size: 5, terminator: 0}\n",
         std::string("h\xc3\xa9   x\0yzw", 11),
         {"a 0 6 \"h\xc3\xa9\"", "b 6 11 \"x\""}},
        {"encodings through iconv",
         "meta: {id: t}\nseq:\n  - {id: a, type: str, size: 4, encoding: UTF-16LE}\n"
         "  - {id: b, type: str, size: 1, encoding: CP437}\n  - {id: c, type: str, size: 2, encoding: "
         "SJIS}\n",
         std::string("h\0\xe9\0\x82\x82\xa0", 7),
         {"a 0 4 \"h\xc3\xa9\"", "b 4 5 \"\xc3\xa9\"", "c 5 7 \"\xe3\x81\x82\""}},
    });
}

// The array has a line of its own with its count, then a line for each element. An element that
// meets the until condition is kept, so b holds 5 and 0 before c begins at 5. In the second case
// the argument is evaluated anew for each element: e[1] gets i = 1 and sums to 20 + 1 = 21. The
// parameter itself gets no line in the dump.
TEST(KsParse, RepetitionsOfEachKind) {
    runCases({
        {"repeat expr, eos and until with _",
         "meta: {id: t}\nseq:\n  - {id: n, type: u1}\n  - {id: a, type: u1, repeat: expr, repeat-expr: n}\n"
         "  - {id: b, type: u1, repeat: until, repeat-until: _ == 0}\n  - {id: c, type: u1, repeat: eos}\n",
         std::string("\x02\x0a\x0b\x05\x00\x07\x08", 7),
         {"n 0 1 2", "a 1 3 [2]", "a[0] 1 2 10", "a[1] 2 3 11", "b 3 5 [2]", "b[0] 3 4 5", "b[1] 4 5 0",
          "c 5 7 [2]", "c[0] 5 6 7", "c[1] 6 7 8"}},
        {"_index in each element's arguments",
         "meta: {id: t}\nseq:\n  - {id: e, type: 'el(_index)', repeat: expr, repeat-expr: 2}\n"
         "types:\n  el:\n    params: [{id: i, type: u1}]\n    seq: [{id: v, type: u1}]\n"
         "    instances: {sum: {value: v + i}}\n",
         std::string("\x0a\x14", 2),
         {"e 0 2 [2]", "e[0] 0 1 {", "e[0].v 0 1 10", "e[0].sum - - 10", "e[1] 1 2 {", "e[1].v 1 2 20",
          "e[1].sum - - 21"}},
    });
}

// A key shorter than the data starts again: 61 62 61 with the key 1, 2 gives 60 60 60. Rotation
// counts wrap at 8, so ror(9) turns 03 into 81 as ror(1) would. A field read from inflated bytes
// has no place in the file, hence the dashes for z.s.
TEST(KsParse, ProcessesXorRotateAndZlib) {
    // Sizes and offsets wanted below are worked out from these bytes, so the test doesn't depend
    // on how tightly the zlib in use packs them. In the raw stream case, size - 6 bytes are
    // followed by 2a, read as 42, and by ff ff, whose first three bits name a reserved block type.
    // The size expression then fails, and its error has no offset, printed as -1.
    const std::string packed = deflated("hello, world");
    runCases({
        {"xor with a byte and with a key, rol and ror",
         "meta: {id: t}\nseq:\n  - {id: a, size: 2, process: xor(0x20)}\n  - {id: b, size: 3, process: "
         "'xor([1, 2])'}\n"
         "  - {id: c, size: 1, process: rol(1)}\n  - {id: d, size: 1, process: ror(9)}\n",
         std::string("AB\x61\x62\x61\x81\x03", 7),
         {"a 0 2 [0x61, 0x62]", "b 2 5 [0x60, 0x60, 0x60]", "c 5 6 [0x03]", "d 6 7 [0x81]"}},
        {"zlib, and a type read from the inflated bytes",
         "meta: {id: t, encoding: ASCII}\nseq:\n  - {id: z, size: " + std::to_string(packed.size()) +
             ", process: zlib, type: inner}\ntypes:\n  inner:\n    seq: [{id: s, type: str, size-eos: "
             "true}]\n",
         packed,
         {"z 0 " + std::to_string(packed.size()) + " {", "z.s - - \"hello, world\""}},
        {"a raw deflate stream's size found by inflating it, and bytes that are none",
         "meta: {id: t}\nseq:\n  - {id: d, size: _io.deflated_size}\n  - {id: after, type: u1}\n"
         "  - {id: e, size: _io.deflated_size}\n",
         packed.substr(2, packed.size() - 6) + "\x2a" + "\xff\xff",
         {"d 0 " + std::to_string(packed.size() - 6) + " [" + hexList(packed.substr(2, packed.size() - 6)) +
              "]",
          "after " + std::to_string(packed.size() - 6) + " " + std::to_string(packed.size() - 5) + " 42",
          "e " + std::to_string(packed.size() - 5) + " - null", "error expression -1 e"}},
    });
}

// A switch without a matching case falls back to plain bytes of the given size, as w does for k =
// 2. An instance whose if is false has no line at all. In the box, sum is 2 + 10 + 10 = 22, and
// _io is the 3-byte substream, so left is 3 - 1 = 2. The field after it starts at 4 however little
// of the box was read. Order 2 picks be, so 01 02 is 258 and not 513.
TEST(KsParse, TypesSwitchesParametersAndInstances) {
    runCases({
        {"switch on a field with a default case, and bytes where no case matches",
         "meta: {id: t, endian: le}\nseq:\n"
         "  - {id: k, type: u1}\n"
         "  - id: v\n    size: 2\n    type: {switch-on: k, cases: {1: u2, 2: two, _: s2}}\n"
         "  - id: w\n    size: 1\n    type: {switch-on: k, cases: {9: u1}}\n"
         "types:\n  two:\n    seq: [{id: x, type: u1}, {id: y, type: u1}]\n",
         std::string("\x02\x05\x06\x07", 4),
         {"k 0 1 2", "v 1 3 {", "v.x 1 2 5", "v.y 2 3 6", "w 3 4 [0x07]"}},
        {"pos instances, read when asked and in the format's order, a value instance and if",
         "meta: {id: t}\nseq:\n  - {id: off, type: u1}\n"
         "instances:\n  at_off: {pos: off, type: u1}\n  twice: {value: at_off * 2}\n"
         "  never: {pos: 0, type: u1, if: off > 100}\n",
         std::string("\x02\x00\x2a", 3),
         {"off 0 1 2", "at_off 2 3 42", "twice - - 84"}},
        {"a nested type's parent and root, an enum from another type, and a sized substream",
         "meta: {id: t}\nseq:\n  - {id: base, type: u1}\n  - {id: box, type: box, size: 3}\n  - {id: after, "
         "type: u1}\n"
         "types:\n  box:\n    seq:\n      - {id: v, type: u1, enum: 'other::kind'}\n"
         "    instances:\n      sum: {value: v.to_i + _parent.base + _root.base}\n      left: {value: "
         "_io.size - _io.pos}\n"
         "  other:\n    enums: {kind: {1: one, 2: {id: two, doc: the second}}}\n",
         std::string("\x0a\x02\xff\xff\x09", 5),
         {"base 0 1 10", "box 1 4 {", "box.v 1 2 kind::two", "box.sum - - 22", "box.left - - 2",
          "after 4 5 9"}},
        {"endianness switched on a field",
         "meta: {id: t}\nseq:\n  - {id: order, type: u1}\n  - {id: body, type: body}\n"
         "types:\n  body:\n    meta:\n      endian:\n        switch-on: _parent.order\n        cases: {1: "
         "le, 2: be}\n"
         "    seq: [{id: v, type: u2}]\n",
         std::string("\x02\x01\x02", 3),
         {"order 0 1 2", "body 1 3 {", "body.v 1 3 258"}},
    });
}

// A field that can't be read has a start, no end and a null value. One that fails its valid check
// was read first, so it keeps its span and value, and the error gives its start. When an element
// fails inside nested containers, each of them stays in the dump without an end, and the error's
// path leads down to the element itself.
TEST(KsParse, EachCheckFailsWithItsKindAndKeepsWhatWasRead) {
    // The text ends inside field b, so a case adds a key to b by indenting it four spaces; text
    // starting in the first column, such as enums, is a new key of the format.
    const std::string head = "meta: {id: t}\nseq:\n  - {id: a, type: u1}\n  - id: b\n    type: u1\n";
    runCases({
        {"end of stream", head, "\x01", {"a 0 1 1", "b 1 - null", "error end-of-stream 1 b"}},
        {"valid eq",
         head + "    valid: 3\n",
         "\x01\x02",
         {"a 0 1 1", "b 1 2 2", "error validation-not-equal 1 b"}},
        {"valid min",
         head + "    valid: {min: 3}\n",
         "\x01\x02",
         {"a 0 1 1", "b 1 2 2", "error validation-less-than 1 b"}},
        {"valid max",
         head + "    valid: {max: 1}\n",
         "\x01\x02",
         {"a 0 1 1", "b 1 2 2", "error validation-greater-than 1 b"}},
        {"valid any-of",
         head + "    valid: {any-of: [4, 5]}\n",
         "\x01\x02",
         {"a 0 1 1", "b 1 2 2", "error validation-not-any-of 1 b"}},
        {"valid in-enum",
         head + "    enum: e\n    valid: {in-enum: true}\nenums: {e: {1: one}}\n",
         "\x01\x02",
         {"a 0 1 1", "b 1 2 2", "error validation-not-in-enum 1 b"}},
        {"valid expr",
         head + "    valid: {expr: _ > a * 5}\n",
         "\x01\x02",
         {"a 0 1 1", "b 1 2 2", "error validation-expr 1 b"}},
        {"contents",
         "meta: {id: t}\nseq:\n  - {id: m, contents: 'PK'}\n",
         "PX",
         {"m 0 2 [0x50, 0x58]", "error validation-not-equal 0 m"}},
        {"undecided endianness",
         "meta: {id: t}\nseq:\n  - {id: a, type: u1}\n  - {id: b, type: u2}\n",
         "\x01\x02\x03",
         {"a 0 1 1", "b 1 - null", "error undecided-endianness 1 b"}},
        {"inside an array inside a struct",
         "meta: {id: t}\nseq:\n  - {id: s, type: s}\ntypes:\n  s:\n    seq:\n"
         "      - {id: x, type: u1, repeat: expr, repeat-expr: 3}\n",
         "\x01\x02",
         {"s 0 - {", "s.x 0 - [3]", "s.x[0] 0 1 1", "s.x[1] 1 2 2", "s.x[2] 2 - null",
          "error end-of-stream 2 s.x[2]"}},
    });
}

TEST(KsParse, FormatsThatAreNotValidAreRefusedWithTheirPlace) {
    const struct {
        const char* ksy;
        // A part of the message, not all of it. For the unclosed list only the file name is asked
        // for, which leaves the wording open.
        const char* says;
    } cases[] = {
        {"meta: {id: t}\nseq:\n  - {id: a, type: u1, sise: 2}\n", "test.ksy:3:23: unknown key 'sise'"},
        {"meta: {id: t}\nseq:\n  - {id: a, type: nope}\n", "test.ksy:3:5: a: unknown type 'nope'"},
        {"meta: {id: t}\nseq:\n  - {id: a, type: str, size: 2}\n", "needs an encoding"},
        {"meta: {id: t}\nseq:\n  - {id: a}\n", "bytes need size"},
        {"meta: {id: T}\n", "not a valid identifier"},
        {"seq: []\n", "needs meta/id"},
        {"meta: {id: t}\nseq:\n  - {id: a, type: u1, repeat: often}\n", "repeat must be"},
        {"meta: {id: t}\nseq:\n  - {id: a, size: 1 +}\n", "the expression ends too soon"},
        {"meta: {id: t}\nseq:\n  - {id: a, size: 1, process: gzip}\n", "unknown process"},
        {"meta: {id: t}\nseq:\n  - {id: a, type: u1, enum: nope}\n", "unknown enum"},
        {"meta: {id: t}\nseq: [\n", "test.ksy:"},
        {"meta: {id: t, imports: [nowhere]}\n", "the import 'nowhere' is not found"},
        {"- just\n- a list\n", "a format is a YAML map"},
    };
    for (const auto& c : cases) {
        try {
            // Loading alone must throw, as no bytes are parsed here. If it returns, the next line
            // records the failure and the loop goes on.
            ks::loadFormatText(c.ksy, "test.ksy");
            ADD_FAILURE() << c.ksy << " was taken";
        } catch (const ks::KsError& e) {
            // The kind matters as well as the text: a format refused at loading must be told apart
            // from errors such as end-of-stream.
            EXPECT_EQ(e.kind(), ks::ErrorKind::Format);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.ksy << ": " << e.what();
        }
    }
}

TEST(KsParse, ImportsResolveBesideTheFormatAndInTheFolders) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("ks-imports-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "lib");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the format that imports it is loaded.
    std::ofstream(dir / "lib" / "pair.ksy")
        << "meta: {id: pair}\nseq: [{id: x, type: u1}, {id: y, type: u1}]\n"
           "enums: {colour: {1: red}}\n";
    const std::string ksy =
        "meta: {id: t, imports: [/pair]}\nseq:\n  - {id: p, type: pair}\n"
        "  - {id: c, type: u1, enum: 'pair::colour'}\n";
    // The leading slash in /pair is looked up under the folder passed here, not at the root of the
    // disk. An imported format serves both as a type and as the scope of its enums.
    EXPECT_EQ(dumpOf(ksy, "\x03\x04\x01", 0, {{(dir / "lib").string()}}),
              (Lines{"p 0 2 {", "p.x 0 1 3", "p.y 1 2 4", "c 2 3 colour::red"}));
    std::filesystem::remove_all(dir);
}

TEST(KsParse, CountsAndSizesFromTheFileAreNeverAllocatedAhead) {
    // A count of 2^40 over a few bytes ends at the stream's end; a size of 2^40 is refused before any
    // allocation; a type that reads nothing repeated without end stops at the parse's limit.
    runCases({
        {"a huge count",
         "meta: {id: t}\nseq:\n  - {id: a, type: u1, repeat: expr, repeat-expr: 1099511627776}\n",
         "\x01",
         {"a 0 - [2]", "a[0] 0 1 1", "a[1] 1 - null", "error end-of-stream 1 a[1]"}},
        {"a huge size",
         "meta: {id: t}\nseq:\n  - {id: a, size: 1099511627776}\n",
         "\x01",
         {"a 0 - null", "error end-of-stream 0 a"}},
    });
    // The type has no fields, so each element takes no bytes and the end of the stream never stops
    // the count. Elements 0 to 65535 are read and the next one fails, well before the 100000000
    // asked for.
    const Lines forever = dumpOf(
        "meta: {id: t}\nseq:\n  - {id: a, type: e, repeat: expr, repeat-expr: 100000000}\ntypes:\n  e: {}\n",
        "");
    // back() on an empty vector is undefined, so this check has to stop the test first.
    ASSERT_FALSE(forever.empty());
    EXPECT_EQ(forever.back(), "error format 0 a[65536]");
    // The single byte keeps the stream from being at its end, and as the elements take nothing,
    // eos would never come. Only the start of the error line is checked, not its path.
    const Lines empty = dumpOf(
        "meta: {id: t}\nseq:\n  - {id: a, type: e, repeat: eos}\n  - {id: b, type: u1}\n"
        "types:\n  e: {}\n",
        "\x01");
    ASSERT_FALSE(empty.empty());
    EXPECT_EQ(empty.back().rfind("error format", 0), 0u) << empty.back();
}

// A long array keeps only its first elements: each one past them is read again from its place when it is
// asked for, and must be what the parse read first, in the dump, in expressions and through instances.
TEST(KsParse, LongArraysReadElementsAgainAsTheyWereReadFirst) {
    // Each rec takes the tag of the one before it as its argument, so reading an element again
    // also needs its neighbour. The bodies differ in length, so the elements have no common
    // stride; bits has elements that start within a byte; tail ends on a condition; again reads
    // bytes of recs a second time through an instance.
    const std::string ksy =
        "meta: {id: t}\nseq:\n  - {id: n, type: u2le}\n"
        "  - {id: recs, type: 'rec(_index == 0 ? 0 : recs[_index - 1].tag)', repeat: expr, "
        "repeat-expr: n}\n"
        "  - {id: bits, type: b4, repeat: expr, repeat-expr: 100}\n"
        "  - {id: tail, type: u1, repeat: until, repeat-until: _ == 255}\n"
        "instances:\n  again: {pos: 2, type: u1, repeat: expr, repeat-expr: 100}\n"
        "types:\n  rec:\n    params: [{id: before, type: u1}]\n"
        "    seq: [{id: tag, type: u1}, {id: len, type: u1}, {id: body, size: len}]\n"
        "    instances: {sum: {value: tag + before}}\n";
    const int n = 300;
    // The count goes low byte first to match u2le: 300 = 0x012c is written as 2c 01.
    std::string bytes{static_cast<char>(n & 0xff), static_cast<char>(n >> 8)};
    Lines want{"n 0 2 300"};
    std::vector<std::pair<int, int>> recs;  // where each begins, its tag
    for (int i = 0; i < n; ++i) {
        // The remainder by 251 keeps a tag within one byte, and lengths cycle through 0 to 4.
        // Element 0 lies at 2 to 4 with no body; element 1 has tag 7 and one byte of body, at 4 to
        // 7.
        const int tag = (i * 7) % 251, len = i % 5;
        recs.emplace_back(static_cast<int>(bytes.size()), tag);
        bytes += static_cast<char>(tag);
        bytes += static_cast<char>(len);
        bytes.append(static_cast<std::size_t>(len), static_cast<char>('a' + i % 26));
    }
    // Taken now, because bytes grows with the later fields. 300 records of 2 bytes plus 600 bytes
    // of bodies, after the 2 of n, end at 1202.
    const auto recsEnd = bytes.size();
    want.push_back("recs 2 " + std::to_string(recsEnd) + " [300]");
    for (int i = 0; i < n; ++i) {
        const int at = recs[static_cast<std::size_t>(i)].first,
                  tag = recs[static_cast<std::size_t>(i)].second;
        // The first element gets 0, as the ternary in the format does. It matters there too:
        // without it, element 0 would ask for recs[-1].
        const int len = i % 5, end = at + 2 + len,
                  before = i == 0 ? 0 : recs[static_cast<std::size_t>(i) - 1].second;
        const std::string p = "recs[" + std::to_string(i) + "]";
        want.push_back(p + " " + std::to_string(at) + " " + std::to_string(end) + " {");
        want.push_back(p + ".tag " + std::to_string(at) + " " + std::to_string(at + 1) + " " +
                       std::to_string(tag));
        want.push_back(p + ".len " + std::to_string(at + 1) + " " + std::to_string(at + 2) + " " +
                       std::to_string(len));
        char hex[8];
        // When len is 0 the loop adds nothing and the value becomes an empty pair of brackets,
        // with a span that starts and ends at the same offset.
        std::string text = "[";
        for (int k = 0; k < len; ++k) {
            std::snprintf(hex, sizeof hex, "%s0x%02x", k ? ", " : "", 'a' + i % 26);
            text += hex;
        }
        want.push_back(p + ".body " + std::to_string(at + 2) + " " + std::to_string(end) + " " + text + "]");
        // The sum isn't cut to a byte: for i = 250 it is 244 + 237 = 481.
        want.push_back(p + ".sum - - " + std::to_string(tag + before));
    }
    // 100 fields of four bits over 50 bytes: every other one starts within a byte.
    const std::size_t bitsAt = bytes.size();
    // The even field goes in the high half, since bits are read from the high end: i = 0 gives 01
    // and i = 2 gives 23.
    for (int i = 0; i < 100; i += 2) bytes += static_cast<char>(((i % 16) << 4) | ((i + 1) % 16));
    want.push_back("bits " + std::to_string(bitsAt) + " " + std::to_string(bitsAt + 50) + " [100]");
    for (int i = 0; i < 100; ++i) {
        // Whole bytes again: fields 0 and 1 both span the first byte, fields 2 and 3 the second.
        const auto from = bitsAt + static_cast<std::size_t>(i / 2),
                   to = bitsAt + static_cast<std::size_t>(i / 2 + 1);
        want.push_back("bits[" + std::to_string(i) + "] " + std::to_string(from) + " " + std::to_string(to) +
                       " " + std::to_string(i % 16));
    }
    const std::size_t tailAt = bytes.size();
    want.push_back("tail " + std::to_string(tailAt) + " " + std::to_string(tailAt + 100) + " [100]");
    for (int i = 0; i < 100; ++i) {
        // 255 must appear only at index 99. The values before it run from 0 to 98, so until can't
        // stop early and the array has 100 elements.
        const int v = i == 99 ? 255 : i;
        bytes += static_cast<char>(v);
        want.push_back("tail[" + std::to_string(i) + "] " +
                       std::to_string(tailAt + static_cast<std::size_t>(i)) + " " +
                       std::to_string(tailAt + static_cast<std::size_t>(i) + 1) + " " + std::to_string(v));
    }
    // The dump puts instances after the sequence, though this one reads from offset 2. Its 100
    // bytes all lie within recs, which reaches to 1202.
    want.push_back("again 2 102 [100]");
    for (int i = 0; i < 100; ++i)
        want.push_back("again[" + std::to_string(i) + "] " + std::to_string(2 + i) + " " +
                       std::to_string(3 + i) + " " +
                       std::to_string(static_cast<unsigned char>(bytes[static_cast<std::size_t>(2 + i)])));
    EXPECT_EQ(dumpOf(ksy, bytes), want);

    // Each expression is evaluated on a fresh parse, with no dump before it to have touched the
    // elements. The indices lie far into the arrays, and one past the end must name both the index
    // and the size. The value of again[80] is byte 2 + 80 = 82 of the file.
    const struct {
        const char* expr;
        std::string want;
    } exprs[] = {
        {"recs[250].tag", std::to_string((250 * 7) % 251)},
        {"recs[299].sum", std::to_string((299 * 7) % 251 + (298 * 7) % 251)},
        {"recs.last.len", "4"},
        {"recs[123].body.size", "3"},
        {"bits[99]", "3"},
        {"bits[98]", "2"},
        {"tail.max", "255"},
        {"again[80]", std::to_string(static_cast<unsigned char>(bytes[82]))},
        {"recs[300].tag", "error: index 300 outside an array of 300"},
    };
    for (const auto& e : exprs) EXPECT_EQ(valueOf(ksy, bytes, e.expr), e.want) << e.expr;
}

// An element let go is read again through the parse that read it; once that parse is over, asking for
// one says so instead of reading through what is gone.
TEST(KsParse, AnElementLetGoAfterTheParseIsOverIsAnError) {
    // Declared outside the inner block, so the files outlive the parser and only the end of the
    // parse can be behind the error below.
    MemoryFiles files;
    files.add("/f", std::string(200, '\x05'));
    files.open(1, "/f");
    const auto format =
        ks::loadFormatText("meta: {id: t}\nseq:\n  - {id: a, type: u1, repeat: eos}\n", "t.ksy");
    // Shared ownership keeps the tree alive after the parser is destroyed, so the array can still
    // be asked for elements.
    std::shared_ptr<ks::StructObj> root;
    {
        ks::KsParser parser(format, files, 1);
        root = parser.parse();
        // Element 150 is asked for while the parser still lives, so it can be had whether it was
        // kept or has to be read again.
        EXPECT_EQ(root->field("a")->value.array->at(150).i, 5);
    }
    const auto& array = *root->field("a")->value.array;
    // Element 10 is among the first ones, which the array holds itself, so it needs no parser.
    // Element 190 is not, and the call has to throw.
    EXPECT_EQ(array.at(10).i, 5);
    EXPECT_THROW(array.at(190), ks::KsError);
}
