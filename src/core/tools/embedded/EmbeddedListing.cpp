#include "EmbeddedListing.h"

#include <algorithm>

namespace zpeek {

std::string embeddedLine(const EmbeddedScan::Find& find, const std::string& description) {
    std::string line = std::to_string(find.offset);
    line += '\t';
    line += find.length < 0 ? "-" : std::to_string(find.length);
    line += '\t';
    line += find.format->name;
    line += '\t';
    for (const char c : description) line += c == '\t' || c == '\n' ? ' ' : c;
    return line;
}

std::string describeFind(FileHandles& files, int no, const EmbeddedScan::Find& find) {
    std::size_t most = kDescribed;
    if (find.length > 0)
        most = static_cast<std::size_t>(std::min<std::int64_t>(find.length, static_cast<std::int64_t>(most)));
    return FileTypeWords::describe(files, no, find.offset, most);
}

std::string embeddedCsv(const std::vector<EmbeddedFind>& finds) {
    std::string out = "offset,offset_hex,length,format,description\n";
    char hex[32];
    for (const EmbeddedFind& f : finds) {
        std::snprintf(hex, sizeof hex, "0x%llX", static_cast<unsigned long long>(f.find.offset));
        out += std::to_string(f.find.offset) + "," + hex + "," +
               (f.find.length < 0 ? std::string() : std::to_string(f.find.length)) + "," +
               f.find.format->name + ",\"";
        for (const char c : f.description) out += c == '"' ? std::string("\"\"") : std::string(1, c);
        out += "\"\n";
    }
    return out;
}

std::int64_t printEmbedded(FileHandles& files, int no, std::FILE* out, std::int64_t most, std::int64_t from) {
    EmbeddedScan scan(files, no, from, 2);
    std::int64_t found = 0;
    while (!scan.step(EmbeddedScan::Clock::time_point::max(), [&](const EmbeddedScan::Find& f) {
        if (found++ >= most) return;
        const std::string line = embeddedLine(f, describeFind(files, no, f)) + "\n";
        std::fwrite(line.data(), 1, line.size(), out);
    })) {
    }
    return found;
}

}  // namespace zpeek
