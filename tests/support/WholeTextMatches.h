#pragma once

#include <re2/re2.h>

#include <cstddef>
#include <string>
#include <vector>

#include "RegexScan.h"

namespace zpeek::test {

// re.finditer by RE2 over the whole text held in memory (bytes as Latin-1, '.' any byte): the matches a
// scan in pieces must find, up to most of them.
inline std::vector<RegexScan::Match> wholeTextMatches(const std::string& pattern, const std::string& text,
                                                      std::size_t most = SIZE_MAX) {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_dot_nl(true);
    options.set_log_errors(false);
    const RE2 re(pattern, options);
    std::vector<RegexScan::Match> found;
    const re2::StringPiece all(text);
    re2::StringPiece m;
    for (std::size_t at = 0; at <= text.size() && found.size() < most;) {
        if (!re.Match(all, at, text.size(), RE2::UNANCHORED, &m, 1)) break;
        const auto start = static_cast<std::size_t>(m.data() - text.data());
        if (m.empty()) {
            at = start + 1;
            continue;
        }
        found.push_back({static_cast<std::int64_t>(start), static_cast<std::int64_t>(m.size())});
        at = start + m.size();
    }
    return found;
}

}  // namespace zpeek::test
