// The tree a view opens a level at a time: children in order (fields, then instances), the innermost
// field at an offset and the fields of a stretch, through instances a header points to too.
#include <gtest/gtest.h>

#include "MemoryFiles.h"
#include "StructTree.h"

using namespace zpeek;
using namespace zpeek::test;

namespace {

// The file's own bytes place the rest: head.count sets how many elements many has, and head.at is
// the offset where table starts. An instance takes no room in the sequence, so table is reached
// only through that offset.
const char* const kFormat = R"(
meta: {id: t}
seq:
  - {id: head, type: head}
  - {id: many, type: u1, repeat: expr, repeat-expr: head.count}
instances:
  table: {pos: head.at, type: u2le, repeat: expr, repeat-expr: 2}
types:
  head:
    seq:
      - {id: count, type: u1}
      - {id: at, type: u1}
)";

std::string names(ks::StructTree& tree, ks::StructTree::Node& node) {
    std::string out;
    for (int i = 0; i < tree.childCount(node); ++i)
        out += (out.empty() ? "" : " ") + tree.child(node, i).name;
    return out;
}

}  // namespace

TEST(StructTree, ChildrenFieldsAtOffsetsAndTheFieldsOfAStretch) {
    // head: count 4, table at 6; many: 4 bytes; table: two u16 at 6..10.
    MemoryFiles files;
    // The length is given because the bytes include zeros; built from the bare literal, the string
    // would stop after seven bytes.
    files.add("/f", std::string("\x04\x06\x01\x02\x03\x04\x10\x00\x20\x00", 10));
    files.open(1, "/f");
    ks::StructTree tree(ks::loadFormatText(kFormat, "t.ksy"), files, 1);
    EXPECT_FALSE(tree.failure());
    EXPECT_EQ(names(tree, tree.root()), "head many table");
    EXPECT_EQ(names(tree, tree.child(tree.root(), 1)), "[0] [1] [2] [3]");
    // Offset 7 is the second byte of table[0], which spans 6 to 8, so a lookup must work from
    // inside an element and not just at its first byte.
    const struct {
        std::int64_t offset;
        const char* path;
    } at[] = {{0, "head.count"}, {1, "head.at"}, {3, "many[1]"}, {7, "table[0]"}, {8, "table[1]"}};
    for (const auto& c : at) {
        const auto* n = tree.fieldAt(c.offset);
        ASSERT_TRUE(n) << c.offset;
        EXPECT_EQ(ks::StructTree::pathOf(*n), c.path) << c.offset;
    }
    EXPECT_FALSE(tree.fieldAt(10));
    // The end is exclusive: table[1] starts at 8 and stays out, as does head.count, which ends at
    // 1.
    const auto leaves = tree.leavesIn(1, 8);
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    for (const auto& s : leaves) spans.emplace_back(s.start, s.end);
    EXPECT_EQ(spans, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                         {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 8}}));
}

TEST(StructTree, AMillionElementsOpenAtOnceAndAnyIsThere) {
    MemoryFiles files;
    files.add("/f", std::string(1000000, '\x07'));
    files.open(1, "/f");
    ks::StructTree tree(
        ks::loadFormatText("meta: {id: t}\nseq:\n  - {id: a, type: u1, repeat: eos}\n", "t.ksy"), files, 1);
    ks::StructTree::Node& a = tree.child(tree.root(), 0);
    // Asserted rather than expected, since the lookups below need the last element to exist.
    ASSERT_EQ(tree.childCount(a), 1000000);
    EXPECT_EQ(tree.child(a, 999999).name, "[999999]");
    EXPECT_EQ(tree.child(a, 999999).span.start, 999999);
    EXPECT_EQ(ks::StructTree::pathOf(*tree.fieldAt(500000)), "a[500000]");
}
