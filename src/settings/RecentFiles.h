#pragma once

#include <string>

#include "SettingsStore.h"

namespace zpeek {

// The File menu's three recent-file entries (items 3, 4 and 5).
class RecentMenu {
public:
    virtual ~RecentMenu() = default;
    virtual void setRecentCaption(int item, const std::string& caption) = 0;
    virtual std::string recentCaption(int item) const = 0;
};

// The three files opened last, kept under "ZPEEK", section "Recent Files", keys "File1".."File3".
class RecentFiles {
public:
    RecentFiles(SettingsStore& store, RecentMenu& menu) : m_store(store), m_menu(menu) {}

    // True when path is one of the three, compared exactly (case matters).
    bool IsRecentFile(const std::string& path);
    // Puts path first and moves the others down, dropping the third; a listed path changes nothing.
    // False when the settings could not be had, and nothing changed.
    bool AddRecentFile(const std::string& path);
    // Shows each non-empty entry as the caption of its menu item; empty ones keep their captions.
    void LoadRecentFiles();

private:
    std::string entry(int n);

    SettingsStore& m_store;
    RecentMenu& m_menu;
};

}  // namespace zpeek
