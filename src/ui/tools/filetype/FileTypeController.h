#pragma once

#include <QObject>
#include <optional>

#include "FileTypeWords.h"
#include "ViewedFile.h"

namespace zpeek {

struct ToolContext;

// The file's type in libmagic's words beside its length in the status bar, worked out from its first
// bytes when a file is opened or read again; and Edit > Identify Selection, which says in the status
// line what libmagic makes of the bytes from the selection's start.
class FileTypeController : public QObject {
public:
    explicit FileTypeController(const ToolContext& tools);

    // A page was shown: another file, or F5, has its type worked out.
    void pageShown(const ViewedFile& now);
    // Says what the bytes from the selection's start are (no more than the range, where one is selected).
    void identifySelection();

private:
    const ToolContext& m_tools;
    std::optional<ViewedFile> m_for;
};

}  // namespace zpeek
