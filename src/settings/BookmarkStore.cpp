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

Bookmarks BookmarkStore::find(const std::string& path) {
    for (int n = 1; n <= kFiles; ++n)
        if (m_store.read(kApp, kSection, key("File", n)) == path)
            return Bookmarks::decode(m_store.read(kApp, kSection, key("Marks", n)));
    return {};
}

Bookmarks BookmarkStore::load(const std::string& path) {
    Bookmarks marks;
    // Under the lock the file is read once; without it (another program holds it long), key by key.
    if (!m_store.exclusive(kApp, [&] { marks = find(path); })) marks = find(path);
    return marks;
}

bool BookmarkStore::save(const std::string& path, const Bookmarks& marks) {
    return m_store.exclusive(kApp, [&] { put(path, marks); });
}

std::optional<Bookmarks> BookmarkStore::change(const std::string& path,
                                               const std::function<void(Bookmarks&)>& edit) {
    Bookmarks marks;
    const bool changed = m_store.exclusive(kApp, [&] {
        marks = find(path);
        edit(marks);
        put(path, marks);
    });
    if (!changed) return std::nullopt;
    return marks;
}

void BookmarkStore::put(const std::string& path, const Bookmarks& marks) {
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
}

}  // namespace zpeek
