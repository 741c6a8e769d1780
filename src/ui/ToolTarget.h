#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "ByteRange.h"

namespace zpeek {

class zPeek;

// What a tool of the range (checksums, statistics, strings) works on: the selected range, or else the
// whole file, and the heading that names it.
struct ToolTarget {
    RangeSpan span;
    QString heading;
};
// The length of the file on view, asked afresh; nothing without a file, or when it cannot be had.
std::optional<std::int64_t> lengthOnView(zPeek& viewer);
// Nothing without a file, or when its length cannot be had.
std::optional<ToolTarget> toolTarget(zPeek& viewer, const std::optional<RangeSpan>& range,
                                     const std::string& sep);

}  // namespace zpeek
