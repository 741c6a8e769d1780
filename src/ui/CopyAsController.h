#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ByteFormats.h"
#include "ByteRange.h"

namespace zpeek {

class MessageBox;
class frmEditor;
class zPeek;

// Edit > Copy As: the selected bytes put on the clipboard as text in one of the copy formats. A
// selection over 16 MiB is refused with a message that points to Save Selection.
class CopyAsController {
public:
    static constexpr std::int64_t kMostCopied = std::int64_t{16} << 20;

    // selection names the bytes to copy, or none.
    CopyAsController(zPeek& viewer, frmEditor& window, MessageBox& messages,
                     std::function<std::optional<RangeSpan>()> selection,
                     std::function<std::string()> separator);

    // Copies the selection in format; nothing without one.
    void copy(CopyFormat format);

private:
    zPeek& m_viewer;
    MessageBox& m_messages;
    std::function<std::optional<RangeSpan>()> m_selection;
    std::function<std::string()> m_separator;
};

}  // namespace zpeek
