#pragma once

#include <cstdio>
#include <string>

namespace zpeek {
class FileHandles;
}

namespace zpeek::ks {

class FormatLibrary;
struct DumpNode;

// A node as a JSON line: {"path", "offset", "size", "kind", "value"} (offset and size null for bytes
// that are not the file's own), newline included.
std::string jsonLine(const DumpNode& node);

// Parses the file open under no with the format named (a name from library, a .ksy path, or empty for
// the one that applies itself) and writes every node to out as a JSON line {"path", "offset", "size",
// "kind", "value"}. Returns 0, or 1 after writing what was read and a line "zpeek: ..." to err when the
// parse fails or no format applies.
int printStructure(FileHandles& files, int no, const FormatLibrary& library, const std::string& format,
                   std::FILE* out, std::FILE* err);

// The folder the running program is in, from /proc/self/exe; "." where it cannot be told.
std::string programFolder();

}  // namespace zpeek::ks
