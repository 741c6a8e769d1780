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

}  // namespace
}  // namespace zpeek::test
