/*
 * Keeps three recent paths in numbered settings keys and copies them into menu captions. Adding a
 * path checks the list and shifts it within one exclusive run.
 */
#include "RecentFiles.h"

namespace zpeek {
namespace {

const std::string kApp = "ZPEEK";
const std::string kSection = "Recent Files";

std::string key(int n) {
    return "File" + std::to_string(n);
}

}  // namespace

std::string RecentFiles::entry(int n) {
    return m_store.read(kApp, kSection, key(n));
}

bool RecentFiles::IsRecentFile(const std::string& path) {
    for (int n = 1; n <= 3; ++n)
        if (entry(n) == path) return true;
    return false;
}

bool RecentFiles::AddRecentFile(const std::string& path) {
    return m_store.exclusive(kApp, [&] {
        if (IsRecentFile(path)) return;
        // Both are read before the first write, which replaces the first entry: A, B, C with D
        // added becomes D, A, B.
        const std::string first = entry(1);
        const std::string second = entry(2);
        m_store.write(kApp, kSection, key(1), path);
        m_store.write(kApp, kSection, key(2), first);
        m_store.write(kApp, kSection, key(3), second);
    });
}

void RecentFiles::LoadRecentFiles() {
    for (int n = 1; n <= 3; ++n) {
        const std::string path = entry(n);
        // Entries 1 to 3 go to menu items 3 to 5.
        if (!path.empty()) m_menu.setRecentCaption(n + 2, path);
    }
}

}  // namespace zpeek
