#pragma once

#include <string>
#include <vector>

#include "FileCompare.h"

namespace zpeek {

// Bytes as two hex digits each, spaced; "--" for an offset a file has no byte at (-1).
std::string bytesText(const std::vector<int>& bytes);
// The listed runs as CSV: a heading line, then per run its 0-based offset in decimal and hex, its length,
// and the first up to shown bytes of this file and of the other. Read errors are thrown as ReadError.
std::string differencesCsv(FileCompare& compare, const std::vector<FileCompare::Run>& runs,
                           std::size_t shown = 8);

}  // namespace zpeek
