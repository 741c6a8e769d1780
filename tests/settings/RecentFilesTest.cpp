/*
 * Checks how the recent file list is stored, newest first under numbered keys, and how its
 * captions reach the menu.
 */
#include <gtest/gtest.h>

#include "MemoryStore.h"

namespace zpeek::test {
namespace {

TEST(RecentFiles, KeysAndSectionAreTheDocumentedOnes) {
    MemoryStore store;
    FakeMenu menu;
    RecentFiles recent(store, menu);
    recent.AddRecentFile("A");
    recent.AddRecentFile("B");
    EXPECT_EQ(store.values.at({"ZPEEK", "Recent Files", "File1"}), "B");
    EXPECT_EQ(store.values.at({"ZPEEK", "Recent Files", "File2"}), "A");
    // at() throws on a missing key, so the unused third slot must be written as an empty string.
    EXPECT_EQ(store.values.at({"ZPEEK", "Recent Files", "File3"}), "");
    EXPECT_TRUE(recent.IsRecentFile("A"));
    // Paths are compared with case.
    EXPECT_FALSE(recent.IsRecentFile("a"));
}

TEST(RecentFiles, CaptionsOnceSetStayWhenTheStoreEmpties) {
    MemoryStore store;
    FakeMenu menu;
    RecentFiles recent(store, menu);
    recent.AddRecentFile("/x");
    recent.LoadRecentFiles();
    store.values.clear();
    // With the store empty, this second load must not blank the caption set by the first.
    recent.LoadRecentFiles();
    EXPECT_EQ(menu.captions[3], "/x");
}

}  // namespace
}  // namespace zpeek::test
