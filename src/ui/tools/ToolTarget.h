#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "ByteRange.h"

class QDockWidget;

namespace zpeek {

class PosixFileTable;
class zPeek;
struct ToolContext;

// What a tool of the range (checksums, statistics, strings) works on: the selected range, or else the
// whole file, and the heading that names it.
struct ToolTarget {
    RangeSpan span;
    QString heading;
};
// The length of the file on view, asked afresh; nothing without a file, or when it cannot be had.
std::optional<std::int64_t> lengthOnView(zPeek& viewer);
// Points handle 1 of own, a tool's own table, at the file on view (a second descriptor of it, in place of
// the one it had), so that the tool's threads read on whatever the window opens or closes; false without
// a file, or when it cannot be had.
bool openOwn(PosixFileTable& own, PosixFileTable& files, zPeek& viewer);
// Nothing without a file, or when its length cannot be had.
std::optional<ToolTarget> toolTarget(zPeek& viewer, const std::optional<RangeSpan>& range,
                                     const std::string& sep);
// Brings a range tool's panel to the front and says what the tool is to work on now; nothing without a
// file.
std::optional<ToolTarget> beginTool(QDockWidget* panel, const ToolContext& tools);

// What a range tool's panel says under its heading while it works, when the file could not be read, and
// when it was stopped.
QString workingText(const QString& heading);
QString unreadText(const QString& heading);
QString stoppedText(const QString& heading);
// A tool could not work its results out: the status line's progress goes and a message says why.
void toolFailed(const ToolContext& tools, const std::string& what, const std::string& why, const char* title);

}  // namespace zpeek
