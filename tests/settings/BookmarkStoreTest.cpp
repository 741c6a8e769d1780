#include <gtest/gtest.h>

#include "BookmarkStore.h"
#include "MemoryStore.h"

namespace zpeek::test {
namespace {

// Each file keeps its own marks across a restart (a new store over the same values); the twenty marked
// last are kept, and a file whose marks all go loses its entry.
TEST(BookmarkStore, KeptPerFileAndBounded) {
    MemoryStore values;
    Bookmarks a, b;
    a.add({10, 4, "a"});
    b.add({20, 1, "b"});
    BookmarkStore(values).save("/data/a.bin", a);
    BookmarkStore(values).save("/data/b.bin", b);
    BookmarkStore store(values);
    EXPECT_EQ(store.load("/data/a.bin").list(), a.list());
    EXPECT_EQ(store.load("/data/b.bin").list(), b.list());
    EXPECT_EQ(values.values.at({"ZPEEK", "Bookmarks", "File1"}), "/data/b.bin");
    EXPECT_TRUE(store.load("/data/other").list().empty());
    for (int i = 0; i < BookmarkStore::kFiles; ++i) store.save("/f" + std::to_string(i), b);
    EXPECT_TRUE(store.load("/data/a.bin").list().empty());
    EXPECT_EQ(store.load("/f0").list(), b.list());
    store.save("/f0", Bookmarks());
    EXPECT_TRUE(store.load("/f0").list().empty());
    EXPECT_NE(values.values.at({"ZPEEK", "Bookmarks", "File1"}), "/f0");
}

// The marks live in a text of their own, named in the settings, so a change rewrites one file's marks
// and the small settings; marks kept in the settings themselves, as they once were, still load and move
// into a text at the next change; a file that falls off the twenty loses its text; a text headed by
// another path is not taken for this one's.
TEST(BookmarkStore, MarksLiveInATextOfTheirOwn) {
    MemoryStore values;
    Bookmarks a, old;
    a.add({10, 4, std::string(200, 'n')});
    old.add({5, 1, "kept before"});
    values.values[{"ZPEEK", "Bookmarks", "File1"}] = "/old";
    values.values[{"ZPEEK", "Bookmarks", "Marks1"}] = old.encode();
    BookmarkStore store(values);
    EXPECT_EQ(store.load("/old").list(), old.list());
    ASSERT_TRUE(store.save("/data/a.bin", a));
    const std::string ref = values.values.at({"ZPEEK", "Bookmarks", "Marks1"});
    ASSERT_EQ(ref.front(), '@');
    EXPECT_EQ(values.values.at({"ZPEEK", "Texts", ref.substr(1)}), "/data/a.bin\n" + a.encode());
    EXPECT_EQ(values.values.at({"ZPEEK", "Bookmarks", "File2"}), "/old");
    EXPECT_EQ(values.values.at({"ZPEEK", "Bookmarks", "Marks2"}).front(), '@');  // moved into a text
    EXPECT_EQ(BookmarkStore(values).load("/old").list(), old.list());
    EXPECT_EQ(BookmarkStore(values).load("/data/a.bin").list(), a.list());

    values.values[{"ZPEEK", "Texts", ref.substr(1)}] = "/another\n" + a.encode();
    EXPECT_TRUE(BookmarkStore(values).load("/data/a.bin").list().empty());

    for (int i = 0; i < BookmarkStore::kFiles; ++i) store.save("/f" + std::to_string(i), old);
    EXPECT_EQ(values.read("ZPEEK", "Texts", ref.substr(1)), "");
    int texts = 0;
    for (const auto& [k, v] : values.values) texts += std::get<1>(k) == "Texts" && !v.empty();
    EXPECT_EQ(texts, BookmarkStore::kFiles);
}

}  // namespace
}  // namespace zpeek::test
