#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "SearchPattern.h"

namespace zpeek::test {

// The search as a plain page walk over the file's bytes, written out independently of the viewer:
// read a page, examine it, stop at a match or at the end of the file, else move on 699 bytes.
struct WalkOutcome {
    std::int64_t pageStart = 0;  // first byte of the final page
    std::string asciiRow;        // of the final page, the bytes read only
    std::string hexText;
    int foundPos = 0;
    int foundGroup = 0;  // 0 when nothing is highlighted
};

inline WalkOutcome referenceWalk(const std::string& file, std::int64_t start, SearchKind kind,
                                 const std::string& text) {
    const auto len = static_cast<std::int64_t>(file.size());
    auto upper = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    WalkOutcome out;
    for (;;) {
        out.pageStart = start;
        const std::int64_t n = std::clamp<std::int64_t>(len - (start - 1), 0, 800);
        out.asciiRow.clear();
        out.hexText.clear();
        for (std::int64_t i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(file[static_cast<std::size_t>(start - 1 + i)]);
            out.asciiRow += (b == 0 || b == 9) ? ' ' : static_cast<char>(b);
            char d[3];
            std::snprintf(d, sizeof d, "%02X", b);
            out.hexText += d;
        }
        const std::int64_t last = n == 800 ? start + 799 : len;
        const std::string& page = kind == SearchKind::Ascii ? out.asciiRow : out.hexText;
        std::size_t at = std::string::npos;
        if (!page.empty()) at = kind == SearchKind::Ascii ? page.find(text) : page.find(upper(text));
        out.foundPos = at == std::string::npos ? 0 : static_cast<int>(at) + 1;
        if (out.foundPos > 0 || last >= len) break;
        start = last - 100;
    }
    if (kind == SearchKind::Hex) {
        out.foundGroup = out.foundPos > 0 ? (out.foundPos - 1) / 200 + 1 : 0;
        return out;
    }
    for (int g = 1; g <= 8 && out.foundGroup == 0; ++g) {
        const std::string row = out.asciiRow.size() > std::size_t(100 * (g - 1))
                                    ? out.asciiRow.substr(100 * (g - 1), 100)
                                    : std::string();
        if (!row.empty() && row.find(text) != std::string::npos) out.foundGroup = g;
    }
    if (out.foundGroup == 0 && out.foundPos > 0) out.foundGroup = (out.foundPos - 1) / 100 + 1;
    return out;
}

}  // namespace zpeek::test
