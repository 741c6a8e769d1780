#pragma once

// src/ui/tools: a folder a tool, its panel and the controller that wires it. Every controller is handed
// the one ToolContext, docks its own panel on the window and runs its long work as a RangeTask; here at
// the top, what they share (ToolContext, RangeTask, ToolTarget, and the services they are handed: the
// status line, the start-up folder).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ByteRange.h"
#include "FileHandles.h"

namespace zpeek {

class EventPump;
class MessageBox;
class PosixFileTable;
class RangeTasks;
class SettingsStore;
class StatusLine;
class frmEditor;
class zPeek;

// What every tool is handed, made once by the program: the viewer and the window it works beside, the
// window's handle table (a tool that reads on threads of its own opens its own descriptor from it), the
// settings, the status line, messages, the long tasks' board, the selection, the separator numbers
// are grouped with, and the other files the program reads (which nothing it writes may be).
struct ToolContext {
    zPeek& viewer;
    frmEditor& window;
    PosixFileTable& files;
    SettingsStore& store;
    EventPump& pump;
    StatusLine& status;
    MessageBox& messages;
    RangeTasks& tasks;
    // The selected range, or nothing.
    std::function<std::optional<RangeSpan>()> range;
    // The range, or else the selected byte: what Copy As, Save Selection and a bookmark take.
    std::function<std::optional<RangeSpan>()> selection;
    // The user's thousands separator, as the rows' character set has it.
    std::function<std::string()> separator;
    // The files read besides the one on view (the compared file), which no save or export may write.
    std::function<std::vector<FileId>()> alsoRead;
};

}  // namespace zpeek
