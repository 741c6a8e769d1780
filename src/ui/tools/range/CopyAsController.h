#pragma once

#include <cstdint>

#include "ByteFormats.h"

namespace zpeek {

struct ToolContext;

// Edit > Copy As: the selected bytes put on the clipboard as text in one of the copy formats. A
// selection over 16 MiB is refused with a message that points to Save Selection.
class CopyAsController {
public:
    static constexpr std::int64_t kMostCopied = std::int64_t{16} << 20;

    explicit CopyAsController(const ToolContext& tools);

    // Copies the selection in format; nothing without one.
    void copy(CopyFormat format);

private:
    const ToolContext& m_tools;
};

}  // namespace zpeek
