#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "EmbeddedScan.h"
#include "MemoryFiles.h"

namespace zpeek::test {

// The embedded files in bytes from from on as a walk over every offset and format finds them: each place
// whose bytes hold a format's whole magic is judged by its rule, in order, and a format's file with a
// length covers the later places of that format within it. What a scan must find.
inline std::vector<EmbeddedScan::Find> everyPlaceFinds(const std::string& bytes, std::int64_t from = 0) {
    MemoryFiles files;
    files.add("/f", bytes);
    files.open(1, "/f");
    const auto length = static_cast<std::int64_t>(bytes.size());
    const EmbeddedReader in(files, 1, length);
    const auto& formats = embeddedFormats();
    std::vector<std::int64_t> coveredTo(formats.size(), -1);
    std::vector<EmbeddedScan::Find> out;
    for (std::int64_t start = from; start < length; ++start)
        for (std::size_t i = 0; i < formats.size(); ++i) {
            const EmbeddedFormat& f = formats[i];
            const std::int64_t at = start + f.magicAt;
            if (start < coveredTo[i] || at + static_cast<std::int64_t>(f.magic.size()) > length ||
                bytes.compare(static_cast<std::size_t>(at), f.magic.size(), f.magic) != 0)
                continue;
            const auto found = f.confirm(in, start);
            if (!found) continue;
            if (*found > 0) coveredTo[i] = start + *found;
            out.push_back({start, *found, &f});
        }
    return out;
}

}  // namespace zpeek::test
