/*
 * Keeps a short list of search patterns per kind in numbered settings keys, the latest under the
 * lowest number. Remembering reads the list, reorders it in memory and writes back the differing
 * slots, all inside one exclusive run so that the read and the writes belong together.
 */
#include "FindHistory.h"

#include <algorithm>

namespace zpeek {
namespace {

const std::string kApp = "ZPEEK";

std::string key(int n) {
    return "Pattern" + std::to_string(n);
}

}  // namespace

std::vector<std::string> FindHistory::patterns(const std::string& kind) {
    std::vector<std::string> kept;
    for (int n = 1; n <= kKept; ++n) {
        std::string pattern = m_store.read(kApp, "Find " + kind, key(n));
        if (!pattern.empty()) kept.push_back(std::move(pattern));
    }
    return kept;
}

bool FindHistory::remember(const std::string& kind, const std::string& pattern) {
    if (pattern.empty()) return true;
    return m_store.exclusive(kApp, [&] {
        std::vector<std::string> kept = patterns(kind);
        kept.erase(std::remove(kept.begin(), kept.end(), pattern), kept.end());
        // The earlier copy is erased first, so a pattern appears once: A, B, C with C remembered
        // becomes C, A, B.
        kept.insert(kept.begin(), pattern);
        kept.resize(std::min<std::size_t>(kept.size(), kKept));
        for (int n = 1; n <= kKept; ++n) {
            const auto i = static_cast<std::size_t>(n - 1);
            const std::string value = i < kept.size() ? kept[i] : std::string();
            // Unchanged entries are not written again, so a pattern run twice costs nothing.
            if (m_store.read(kApp, "Find " + kind, key(n)) != value)
                m_store.write(kApp, "Find " + kind, key(n), value);
        }
    });
}

}  // namespace zpeek
