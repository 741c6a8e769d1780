#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ByteRange.h"

namespace zpeek {

struct ToolContext;

// The selected byte and the selected range: the clicks, drags and keys that make them, Locate > Select
// Range, the marks on every page that shows the range, and its line in the status bar.
class SelectionController {
public:
    explicit SelectionController(const ToolContext& tools);

    // Selects the bytes [offset, offset + length), as a picked match does; the byte at offset is the
    // selected one where the page shows it. announce: the status line says so (a search's own line
    // says where it landed instead).
    void selectSpan(std::int64_t offset, std::int64_t length, bool announce = true);
    // Shows the bytes [offset, offset + length) (on the page that starts at offset, unless the page on
    // view holds it) and selects them.
    void goTo(std::int64_t offset, std::int64_t length);
    // Locate > Select Range: asks for the range, selects it and shows its first page.
    void selectRange();
    // Clears the range; returns whether there was one.
    bool clearRange();
    // A page was shown of a file of length bytes (nothing: no file): marks the range on it, cuts it to
    // the file, and lets go of a range of another file.
    void pageShown(std::optional<std::int64_t> length);

    // The range, or nothing.
    std::optional<RangeSpan> range() const;
    // The range, or else the selected byte: what Copy As and Save Selection take.
    std::optional<RangeSpan> selection() const;

    // Asks for Select Range's texts; nothing when the user cancels. Tests replace it.
    std::function<std::optional<RangeText>()> askRange;
    // The selection changed.
    std::function<void()> onChanged;

private:
    void select(int index);
    void moveSelection(int delta);
    void extendTo(int index);
    void extendBy(std::int64_t delta);
    void extendPaging(int which);
    void reveal(std::int64_t offset);
    void changed(bool announce = true);
    // The status line says what the range is, or loses its line when it is gone.
    void sayRange();
    std::optional<std::int64_t> selectedOffset() const;
    std::optional<std::int64_t> lastByte();

    const ToolContext& m_tools;
    ByteRange m_range;
    int m_selected = -1;            // byte index of the page that is selected, -1 for none
    std::uint64_t m_rangeOpen = 0;  // the open of the file the range belongs to
    QString m_said;                 // the status line the range put up
};

}  // namespace zpeek
