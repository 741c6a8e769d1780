#pragma once

#include <string>
#include <vector>

#include "KsFormat.h"
#include "KsParser.h"
#include "MemoryFiles.h"
#include "StructDump.h"

namespace zpeek::test {

// A format given as its text parsed over bytes held in memory, dumped as struct_core prints it: a line a
// node "path start end value", then "error KIND OFFSET PATH: MESSAGE" for a failed parse.
inline std::vector<std::string> dumpOf(const std::string& ksy, const std::string& bytes, std::int64_t at = 0,
                                       const ks::FormatPaths& paths = {}) {
    MemoryFiles files;
    files.add("/f", bytes);
    files.open(1, "/f");
    ks::KsParser parser(ks::loadFormatText(ksy, "test.ksy", paths), files, 1, at);
    const auto root = parser.parse();
    std::vector<std::string> lines;
    auto failure = ks::walkTree(parser, *root, [&](const ks::DumpNode& n) {
        auto off = [](std::int64_t v) { return v < 0 ? std::string("-") : std::to_string(v); };
        lines.push_back(n.path + " " + off(n.span.start) + " " + off(n.span.end) + " " +
                        ks::valueText(n.value));
    });
    if (parser.failure()) failure = parser.failure();
    if (failure)
        lines.push_back(std::string("error ") + ks::kindName(failure->error.kind()) + " " +
                        std::to_string(failure->error.offset()) + " " + failure->path);
    return lines;
}

// An expression evaluated against the root of ksy parsed over bytes: its value as struct_core prints
// it, or "error: MESSAGE".
inline std::string valueOf(const std::string& ksy, const std::string& bytes, const std::string& expr) {
    MemoryFiles files;
    files.add("/f", bytes);
    files.open(1, "/f");
    ks::KsParser parser(ks::loadFormatText(ksy, "test.ksy"), files, 1);
    const auto root = parser.parse();
    try {
        return ks::expressionText(parser.evaluate(expr, *root));
    } catch (const ks::KsError& e) {
        return std::string("error: ") + e.what();
    }
}

}  // namespace zpeek::test
