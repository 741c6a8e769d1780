#pragma once

#include <string>

#include "Bookmarks.h"
#include "SettingsStore.h"

namespace zpeek {

// The bookmarks of the files marked last, kept under "ZPEEK", section "Bookmarks": keys "File1" to
// "File20" name the files (the one saved last first) and "Marks1" to "Marks20" hold their marks. A file
// beyond the twentieth is forgotten.
class BookmarkStore {
public:
    static constexpr int kFiles = 20;
    explicit BookmarkStore(SettingsStore& store) : m_store(store) {}

    // The marks kept for path; none when it has none, or they cannot be read.
    Bookmarks load(const std::string& path);
    // Keeps marks for path, its entry first; with no marks the entry goes.
    void save(const std::string& path, const Bookmarks& marks);

private:
    SettingsStore& m_store;
};

}  // namespace zpeek
