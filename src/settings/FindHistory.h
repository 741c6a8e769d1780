#pragma once

#include <string>
#include <vector>

#include "SettingsStore.h"

namespace zpeek {

// The patterns Locate > Find ran, the latest first, kept for each kind of pattern under "ZPEEK",
// section "Find " + kind, keys "Pattern1".."Pattern10".
class FindHistory {
public:
    static constexpr int kKept = 10;

    explicit FindHistory(SettingsStore& store) : m_store(store) {}

    // The kind's patterns, the latest first; empty entries are left out.
    std::vector<std::string> patterns(const std::string& kind);
    // Puts pattern first, moving it up where it was kept already and dropping the eleventh; an empty
    // pattern changes nothing. False when the settings could not be had, and nothing changed.
    bool remember(const std::string& kind, const std::string& pattern);

private:
    SettingsStore& m_store;
};

}  // namespace zpeek
