#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "EmbeddedScan.h"
#include "FileTypeWords.h"

namespace zpeek {

// A find as zpeek --scan prints it: OFFSET<TAB>LENGTH<TAB>FORMAT<TAB>DESCRIPTION, LENGTH "-" where the
// format does not tell it, DESCRIPTION libmagic's words for its bytes (no newline).
std::string embeddedLine(const EmbeddedScan::Find& find, const std::string& description);
// libmagic's words for the bytes of a find: from its offset, no more than its length or kDescribed bytes.
constexpr std::size_t kDescribed = 64 << 10;
std::string describeFind(FileHandles& files, int no, const EmbeddedScan::Find& find);

// A find with its description, as a list keeps it.
struct EmbeddedFind {
    EmbeddedScan::Find find;
    std::string description;
};
// The finds as CSV: a heading line, then offset,offset_hex,length,format,description a find (length empty
// where untold).
std::string embeddedCsv(const std::vector<EmbeddedFind>& finds);

// Scans the file open under no from offset from on and writes a line for each of the first most finds to
// out. Returns how many were found in all. Read errors are thrown.
std::int64_t printEmbedded(FileHandles& files, int no, std::FILE* out, std::int64_t most = 100000,
                           std::int64_t from = 0);

}  // namespace zpeek
