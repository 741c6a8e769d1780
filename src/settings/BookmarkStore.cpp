#include "BookmarkStore.h"

#include <utility>
#include <vector>

namespace zpeek {
namespace {

const char* const kApp = "ZPEEK";
const char* const kSection = "Bookmarks";

std::string key(const char* what, int n) {
    return what + std::to_string(n);
}

}  // namespace

Bookmarks BookmarkStore::load(const std::string& path) {
    Bookmarks marks;
    m_store.exclusive(kApp, [&] {
        for (int n = 1; n <= kFiles; ++n)
            if (m_store.read(kApp, kSection, key("File", n)) == path) {
                marks = Bookmarks::decode(m_store.read(kApp, kSection, key("Marks", n)));
                return;
            }
    });
    return marks;
}

void BookmarkStore::save(const std::string& path, const Bookmarks& marks) {
    // Read and written under one lock, as the recent files are, so that two windows do not lose each
    // other's marks.
    m_store.exclusive(kApp, [&] {
        std::vector<std::pair<std::string, std::string>> kept;
        if (!marks.list().empty()) kept.emplace_back(path, marks.encode());
        for (int n = 1; n <= kFiles; ++n) {
            std::string file = m_store.read(kApp, kSection, key("File", n));
            if (file.empty() || file == path) continue;
            if (static_cast<int>(kept.size()) < kFiles)
                kept.emplace_back(std::move(file), m_store.read(kApp, kSection, key("Marks", n)));
        }
        for (int n = 1; n <= kFiles; ++n) {
            const bool used = n <= static_cast<int>(kept.size());
            m_store.write(kApp, kSection, key("File", n),
                          used ? kept[static_cast<std::size_t>(n - 1)].first : "");
            m_store.write(kApp, kSection, key("Marks", n),
                          used ? kept[static_cast<std::size_t>(n - 1)].second : "");
        }
    });
}

}  // namespace zpeek
