#include "BookmarkStore.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace zpeek {
namespace {

const char* const kApp = "ZPEEK";
const char* const kSection = "Bookmarks";
// A Marks key that holds this in front of a name holds the name of the text that keeps the marks; one
// without it holds the marks themselves, as they were kept before (no encoding starts with it).
constexpr char kTextRef = '@';

std::string key(const char* what, int n) {
    return what + std::to_string(n);
}

// The text a path's marks are kept in: named after a hash of the path, and headed by the path itself, so
// that two paths of one hash never read each other's marks.
std::string textName(const std::string& path) {
    std::uint64_t h = 14695981039346656037ULL;  // FNV-1a
    for (const char c : path) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    char name[40];
    std::snprintf(name, sizeof name, "marks-%016llx.txt", static_cast<unsigned long long>(h));
    return name;
}

}  // namespace

Bookmarks BookmarkStore::marksOf(const std::string& path, const std::string& value) {
    if (value.empty() || value.front() != kTextRef) return Bookmarks::decode(value);
    const std::string text = m_store.readText(kApp, value.substr(1));
    const std::size_t eol = text.find('\n');
    if (eol == std::string::npos || text.compare(0, eol, path) != 0) return {};
    return Bookmarks::decode(text.substr(eol + 1));
}

bool BookmarkStore::keepText(const std::string& path, const std::string& encoded) {
    return m_store.writeText(kApp, textName(path), encoded.empty() ? std::string() : path + "\n" + encoded);
}

Bookmarks BookmarkStore::find(const std::string& path) {
    for (int n = 1; n <= kFiles; ++n)
        if (m_store.read(kApp, kSection, key("File", n)) == path)
            return marksOf(path, m_store.read(kApp, kSection, key("Marks", n)));
    return {};
}

Bookmarks BookmarkStore::load(const std::string& path) {
    Bookmarks marks;
    // Under the lock the file is read once; without it (another program holds it long), key by key.
    if (!m_store.exclusive(kApp, [&] { marks = find(path); })) marks = find(path);
    return marks;
}

bool BookmarkStore::save(const std::string& path, const Bookmarks& marks) {
    bool kept = false;
    return m_store.exclusive(kApp, [&] { kept = put(path, marks); }) && kept;
}

std::optional<Bookmarks> BookmarkStore::change(const std::string& path,
                                               const std::function<void(Bookmarks&)>& edit) {
    Bookmarks marks;
    bool kept = false;
    const bool changed = m_store.exclusive(kApp, [&] {
        marks = find(path);
        edit(marks);
        kept = put(path, marks);
    });
    if (!changed || !kept) return std::nullopt;
    return marks;
}

bool BookmarkStore::put(const std::string& path, const Bookmarks& marks) {
    // The changed file's marks go into their own text, so that the settings file stays small whatever
    // the marks are; the others' entries move down a place, the twenty-first's text going with it.
    if (!keepText(path, marks.encode())) return false;
    std::vector<std::pair<std::string, std::string>> kept;
    if (!marks.list().empty()) kept.emplace_back(path, kTextRef + textName(path));
    for (int n = 1; n <= kFiles; ++n) {
        std::string file = m_store.read(kApp, kSection, key("File", n));
        if (file.empty() || file == path) continue;
        std::string value = m_store.read(kApp, kSection, key("Marks", n));
        if (static_cast<int>(kept.size()) >= kFiles) {
            if (!value.empty() && value.front() == kTextRef) keepText(file, {});
            continue;
        }
        // Marks kept in the settings file itself, as they once were, move into a text of their own.
        if (!value.empty() && value.front() != kTextRef && keepText(file, value))
            value = kTextRef + textName(file);
        kept.emplace_back(std::move(file), std::move(value));
    }
    for (int n = 1; n <= kFiles; ++n) {
        const bool used = n <= static_cast<int>(kept.size());
        const auto& [file, value] =
            used ? kept[static_cast<std::size_t>(n - 1)] : std::pair<std::string, std::string>{};
        // Only what changed is written: the settings file is rewritten once, however many keys change.
        if (m_store.read(kApp, kSection, key("File", n)) != file)
            m_store.write(kApp, kSection, key("File", n), file);
        if (m_store.read(kApp, kSection, key("Marks", n)) != value)
            m_store.write(kApp, kSection, key("Marks", n), value);
    }
    return true;
}

}  // namespace zpeek
