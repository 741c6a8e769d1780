// The expression language: each operator at its precedence, each literal form, the methods of each kind,
// and the errors of a wrong type.
#include <gtest/gtest.h>

#include "StructFixture.h"

using namespace zpeek::test;

namespace {

// The fields take 1 + 2 + 8 + 1 + 3 + 3 = 18 bytes, and the cases for _io.size, _io.pos and
// _sizeof expect that sum, so adding a field here changes them. With all its bits set, big shows
// that a u8 above the signed 64-bit range keeps its value.
const char* const kFormat = R"(
meta:
  id: t
  endian: le
seq:
  - id: a
    type: u1
  - id: b
    type: s2
  - id: big
    type: u8
  - id: pet
    type: u1
    enum: animal
  - id: items
    type: u1
    repeat: expr
    repeat-expr: 3
  - id: name
    size: 3
instances:
  doubled:
    value: a * 2
enums:
  animal:
    1: cat
    2: dog
)";

// a = 5, b = -2, big = 2^64 - 1, pet = dog, items = 7 1 9, name = "abc"
const std::string kBytes = std::string("\x05\xfe\xff", 3) + std::string(8, '\xff') +
                           "\x02\x07\x01\x09"
                           "abc";

}  // namespace

// Several cases give another value if the grouping changes: 2 + 3 << 1 is 5 << 1 = 10, not 2 + 6 =
// 8, and 1 << 4 | 1 is 16 | 1 = 17, not 1 << 5 = 32. Rounding down makes -7 / 2 equal -4 and -7 %
// 3 equal 2, since -7 = 3 * -3 + 2. Single quotes keep a backslash as it is, while double quotes
// turn \t into a tab and drop the backslash of the unknown \x.
TEST(KsExpression, OperatorsLiteralsAndMethodsGiveTheLanguagesValues) {
    const struct {
        const char* expr;
        // The printed value, or the bare word error for a failure with any message. A string value
        // prints inside its own quotes, so it can't be mistaken for that word.
        const char* want;
    } cases[] = {
        // precedence, from the ternary down to the postfix
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"1 << 4 | 1", "17"},
        {"0xff & 0x0f ^ 0x3", "12"},
        {"2 + 3 << 1", "10"},
        {"not false and false", "false"},
        {"true or false and false", "true"},
        {"1 < 2 == true", "error"},  // a comparison does not chain
        {"a > 3 ? 10 : 20", "10"},
        {"-a + 1", "-4"},
        {"~0", "-1"},
        // integer division and modulo round down; floats divide exactly
        {"7 / 2", "3"},
        {"-7 / 2", "-4"},
        {"-7 % 3", "2"},
        {"7.0 / 2", "3.5"},
        {"2.5 * 2", "5"},
        {"1.75.to_i", "1"},
        {"1e3 + 0.5", "1000.5"},
        // literals
        {"0b1010 + 0o17 + 1_000", "1025"},
        {"0x7fffffffffffffff", "9223372036854775807"},
        {"'a\\n'", "\"a\\\\n\""},
        {"\"a\\tb\\x\"", "\"a\\u0009bx\""},
        {"[0x50, 0x4b, 3]", "[0x50, 0x4b, 0x03]"},
        {"[1, 300, 2]", "[1, 300, 2]"},
        // fields, parameters of the root, instances and the special names
        {"a + b", "3"},
        {"big", "18446744073709551615"},
        {"big > 0", "true"},
        {"big & 0xff", "255"},
        {"doubled", "10"},
        {"items", "[7, 1, 9]"},
        {"items[2]", "9"},
        {"items.size", "3"},
        {"items.first + items.last", "16"},
        {"items.min", "1"},
        {"items.max", "9"},
        {"items[3]", "error"},
        {"name", "[0x61, 0x62, 0x63]"},
        {"name.length", "3"},
        {"name[1]", "98"},
        {"name.to_s('ASCII')", "\"abc\""},
        {"name == [0x61, 0x62, 0x63]", "true"},
        {"name.first", "97"},
        {"name.min", "97"},
        {"_io.size", "18"},
        {"_io.pos", "18"},
        {"_io.eof", "true"},
        {"_root.a", "5"},
        {"_sizeof", "18"},
        {"_parent", "error"},
        {"_index", "error"},
        {"nothing_here", "error"},
        // enums
        {"pet", "animal::dog"},
        {"pet == animal::dog", "true"},
        {"pet.to_i", "2"},
        {"animal::cat.to_i", "1"},
        {"animal::fish", "error"},
        {"pet == 2", "error"},
        // strings
        {"'abc'.length", "3"},
        {"'abc'.reverse", "\"cba\""},
        {"'hello'.substring(1, 3)", "\"el\""},
        {"'hello'.substring(3, 9)", "error"},
        {"'123'.to_i + 1", "124"},
        {"'-42'.to_i", "-42"},
        {"'ff'.to_i(16)", "255"},
        {"'z1'.to_i", "error"},
        {"'ab' + 'cd'", "\"abcd\""},
        {"'ab' < 'b'", "true"},
        {"42.to_s + '!'", "\"42!\""},
        {"true.to_i", "1"},
        // sizes of types
        {"sizeof<u4>", "4"},
        {"bit_sizeof<b3>", "3"},
        {"sizeof<f8>", "8"},
        // wrong types and impossible operations
        {"'a' + 1", "error"},
        {"1 / 0", "error"},
        {"true + 1", "error"},
        {"a ? 1 : 2", "error"},
        {"1 +", "error"},
        {"(1", "error"},
        {"a.b", "error"},
    };
    // Nesting has a limit: 90 brackets still evaluate and 300 are refused with a message. A run of
    // 1000 minus signs is refused in the same way, so prefix operators count as nesting too, not
    // just brackets.
    const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
    EXPECT_EQ(valueOf(kFormat, kBytes, std::string(90, '(') + "1" + std::string(90, ')')), "1");
    EXPECT_NE(valueOf(kFormat, kBytes, deep).find("nests too deep"), std::string::npos);
    EXPECT_NE(valueOf(kFormat, kBytes, std::string(1000, '-') + "1").find("nests too deep"),
              std::string::npos);
    for (const auto& c : cases) {
        const std::string got = valueOf(kFormat, kBytes, c.expr);
        // rfind with position 0 tests only the start of the text, so the result must begin with
        // the prefix that valueOf puts before a caught KsError.
        if (std::string(c.want) == "error")
            EXPECT_EQ(got.rfind("error: ", 0), 0u) << c.expr << " gave " << got;
        else
            EXPECT_EQ(got, c.want) << c.expr;
    }
}
