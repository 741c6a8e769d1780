#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Bookmarks.h"
#include "SettingsStore.h"

namespace zpeek {

// The bookmarks of the files marked last, kept under "ZPEEK", section "Bookmarks": keys "File1" to
// "File20" name the files (the one saved last first) and "Marks1" to "Marks20" name the text beside the
// settings that holds each file's marks ("@marks-<hash>.txt"; marks written into the key itself, as
// they once were, are read too, and move into a text at the next change). A file beyond the twentieth is
// forgotten, its text with it.
class BookmarkStore {
public:
    static constexpr int kFiles = 20;
    explicit BookmarkStore(SettingsStore& store) : m_store(store) {}

    // The marks kept for path; none when it has none, or they cannot be read.
    Bookmarks load(const std::string& path);
    // Keeps marks for path, its entry first; with no marks the entry goes. False when the settings
    // could not be had, and nothing was kept.
    bool save(const std::string& path, const Bookmarks& marks);
    // One change to path's marks: edit is applied to them as the settings hold them now, under the lock,
    // and the result is kept, so that another window's changes stay. Returns the marks after it; nothing
    // when the settings could not be had, and nothing was changed.
    std::optional<Bookmarks> change(const std::string& path, const std::function<void(Bookmarks&)>& edit);

private:
    Bookmarks find(const std::string& path);
    // Keeps marks for path first among the files; false when its text could not be written.
    bool put(const std::string& path, const Bookmarks& marks);
    // The marks a Marks key's value holds or names, for path.
    Bookmarks marksOf(const std::string& path, const std::string& value);
    // Writes path's text (empty: removes it).
    bool keepText(const std::string& path, const std::string& encoded);

    SettingsStore& m_store;
};

}  // namespace zpeek
