/*
 * Settles what a range tool works on and opens a descriptor of its own for it; a std::exception on
 * the way becomes an empty result or false.
 */
#include "ToolTarget.h"

#include "PosixFileTable.h"
#include "StatusText.h"
#include "zPeek.h"

namespace zpeek {

std::optional<std::int64_t> lengthOnView(zPeek& viewer) {
    try {
        if (viewer.state().FileNo > 0) return viewer.fileLength();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

bool openOwn(PosixFileTable& own, PosixFileTable& files, zPeek& viewer) {
    try {
        // Number 1 may still hold the file of an earlier run.
        own.close(1);
        own.openSame(1, files, viewer.state().FileNo);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<ToolTarget> toolTarget(zPeek& viewer, const std::optional<RangeSpan>& range,
                                     const std::string& sep) {
    const auto length = lengthOnView(viewer);
    if (!length) return std::nullopt;
    // With no range, a file of 4096 bytes gives the span {0, 4096}.
    const RangeSpan span = range.value_or(RangeSpan{0, *length});
    return ToolTarget{span, QString::fromStdString(rangeHeading(!range, span.start, span.length, sep))};
}

}  // namespace zpeek
