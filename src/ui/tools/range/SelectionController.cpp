/*
 * Keeps the selected byte and the selected range in step with the page on view, the row marks and
 * the status line. The byte is held as an index into the page, the range as file offsets, so the
 * range stays put when the page moves. User actions arrive through the window's callbacks, alter
 * one or both, and end in changed(), which announces the range, redraws its marks and tells the
 * listener. The range is tied to the viewer's opens() value at the time it was made, and is
 * dropped once that value differs.
 */
#include "SelectionController.h"

#include <algorithm>

#include <QAction>

#include "RangeDialog.h"
#include "Services.h"
#include "StatusLine.h"
#include "StatusText.h"
#include "ToolContext.h"
#include "ToolTarget.h"
#include "ViewerState.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

SelectionController::SelectionController(const ToolContext& tools) : m_tools(tools) {
    frmEditor& window = tools.window;
    askRange = [&window]() -> std::optional<RangeText> { return zpeek::askRange(&window); };
    QObject::connect(window.action("mnuSelectRange"), &QAction::triggered, &window,
                     [this] { selectRange(); });
    // The clicked row has marked the byte already.
    window.onSelect = [this](int index) {
        m_selected = index;
        m_range.clear();
        changed();
    };
    window.onMoveSelection = [this](int delta) { moveSelection(delta); };
    window.onExtend = [this](int index) { extendTo(index); };
    window.onExtendBy = [this](int delta) { extendBy(delta); };
    window.onExtendPaging = [this](int which) { extendPaging(which); };
    window.onClearRange = [this] { return clearRange(); };
}

// A negative index means no byte is selected. As the index is relative to the page, the same index
// gives another offset after paging.
std::optional<std::int64_t> SelectionController::selectedOffset() const {
    return m_selected < 0 ? std::nullopt : m_tools.viewer.offsetOf(m_selected);
}

// A length of 0 gives -1, not an empty result.
std::optional<std::int64_t> SelectionController::lastByte() {
    const auto length = lengthOnView(m_tools.viewer);
    if (!length) return std::nullopt;
    return *length - 1;
}

std::optional<RangeSpan> SelectionController::range() const {
    if (m_range.empty()) return std::nullopt;
    return RangeSpan{m_range.start(), m_range.length()};
}

// A range takes precedence; without one the selected byte counts as a span of length 1.
std::optional<RangeSpan> SelectionController::selection() const {
    if (const auto r = range()) return r;
    if (const auto at = selectedOffset()) return RangeSpan{*at, 1};
    return std::nullopt;
}

// On a page holding 10 bytes, index 40 steps down to 9. If the page holds no byte at all, the
// selection stays as it was. Listeners are not told here; callers do that through changed().
void SelectionController::select(int index) {
    index = std::clamp(index, 0, kPageSize - 1);
    // Within the bytes the page holds.
    while (index > 0 && !m_tools.viewer.offsetOf(index)) --index;
    if (!m_tools.viewer.offsetOf(index)) return;
    m_selected = index;
    m_tools.window.selectByte(index);
}

void SelectionController::moveSelection(int delta) {
    // With nothing selected yet, the move starts from the page's first byte.
    const auto at = m_tools.viewer.offsetOf(std::max(0, m_selected));
    const auto last = lastByte();
    if (!at || !last) return;
    m_range.clear();
    // The arrows go on past the page's edges, a page at a time as PgDn and PgUp do, up to the file's ends.
    reveal(std::clamp<std::int64_t>(*at + delta, 0, std::max<std::int64_t>(0, *last)));
    changed();
}

// Brings offset onto the page and selects it. A target up to one page away is reached by plain
// paging, a farther one by a direct move: backwards it is to become the page's first byte,
// forwards its last, hence the kPageSize - 1.
void SelectionController::reveal(std::int64_t offset) {
    const auto start = m_tools.viewer.offsetOf(0);
    if (!start) return;
    if (offset < *start) {
        if (*start - offset <= kPageSize)
            m_tools.viewer.PageUp();
        else
            m_tools.viewer.moveBy(offset - *start);
    } else if (offset >= *start + kPageSize) {
        if (offset < *start + 2 * kPageSize)
            m_tools.viewer.PageDown();
        else
            m_tools.viewer.moveBy(offset - *start - (kPageSize - 1));
    }
    // The start is read again because the page may have moved; the old one would give a wrong
    // index.
    if (const auto now = m_tools.viewer.offsetOf(0)) select(static_cast<int>(offset - *now));
}

void SelectionController::extendTo(int index) {
    while (index > 0 && !m_tools.viewer.offsetOf(index)) --index;
    const auto offset = m_tools.viewer.offsetOf(index);
    if (!offset) return;
    // The byte selected so far goes in as the second argument, so m_selected may be overwritten
    // only after this call.
    m_range.extendTo(*offset, selectedOffset().value_or(*offset));
    m_rangeOpen = m_tools.viewer.opens();
    m_selected = index;
    changed();
}

void SelectionController::extendBy(std::int64_t delta) {
    const auto from = selectedOffset();
    const auto last = lastByte();
    if (!from || !last) return;
    m_range.extendBy(delta, *from, *last);
    // Set before the page moves: pageShown clears a range whose stored value differs from the
    // viewer's.
    m_rangeOpen = m_tools.viewer.opens();
    reveal(*m_range.active());
    changed();
}

void SelectionController::extendPaging(int which) {
    if (which == 0) return extendBy(kPageSize);
    if (which == 1) return extendBy(-kPageSize);
    const auto from = selectedOffset();
    const auto last = lastByte();
    if (!from || !last) return;
    // Shift+Ctrl+Home and Shift+Ctrl+End: to the file's first or last byte, on its page.
    m_range.extendTo(which == 2 ? 0 : *last, *from);
    m_rangeOpen = m_tools.viewer.opens();
    which == 2 ? m_tools.viewer.FirstPage() : m_tools.viewer.LastPage();
    // The index is worked out from the page now shown, since the last page need not start at a
    // fixed distance from the last byte.
    if (const auto now = m_tools.viewer.offsetOf(0)) select(static_cast<int>(*m_range.active() - *now));
    changed();
}

// The selected byte moves to the span's start only if the page on view holds it; otherwise the
// index keeps its value. With announce false the status line is left alone.
void SelectionController::selectSpan(std::int64_t offset, std::int64_t length, bool announce) {
    m_range.set(offset, length);
    m_rangeOpen = m_tools.viewer.opens();
    if (const auto start = m_tools.viewer.offsetOf(0);
        start && offset >= *start && offset < *start + kPageSize)
        m_selected = static_cast<int>(offset - *start);
    changed(announce);
}

void SelectionController::selectRange() {
    const auto last = lastByte();
    if (!last || !askRange) return;
    const auto text = askRange();
    if (!text) return;
    // The parser gets the file's length, which is the last offset plus 1, and returns either a
    // message to show or the span.
    const auto parsed = parseRange(*text, *last + 1, m_tools.separator());
    if (const auto* why = std::get_if<std::string>(&parsed)) {
        m_tools.messages.show(*why, MessageIcon::Exclamation, "Select Range");
        return;
    }
    const RangeSpan span = std::get<RangeSpan>(parsed);
    goTo(span.start, span.length);
}

void SelectionController::goTo(std::int64_t offset, std::int64_t length) {
    // The first page is shown, starting at the first byte unless the page on view holds it.
    if (const auto start = m_tools.viewer.offsetOf(0);
        start && (offset < *start || offset >= *start + kPageSize))
        m_tools.viewer.moveBy(offset - *start);
    // Comes after the move, because selectSpan looks for the start on the page on view.
    selectSpan(offset, length);
}

// Returns whether there was a range to clear, so the caller can tell if the request had any
// effect.
bool SelectionController::clearRange() {
    if (m_range.empty()) return false;
    m_range.clear();
    changed();
    return true;
}

// Drops a range made under another opening, cuts it to the current length, then redraws the marks.
// The first two cases go through changed(), which calls back here; that second pass finds nothing
// left to adjust and does the marking.
void SelectionController::pageShown(std::optional<std::int64_t> length) {
    if (!m_range.empty() && m_rangeOpen != m_tools.viewer.opens()) {
        m_range.clear();
        changed();
        return;
    }
    if (!m_range.empty()) {
        const std::int64_t before = m_range.length();
        // An unknown length counts as 0.
        m_range.fitTo(length.value_or(0));
        if (m_range.length() != before) return changed();
    }
    const auto start = m_tools.viewer.offsetOf(0);
    // Every group is set, including those outside the range, so marks from an earlier page or
    // range do not linger.
    for (int g = 0; g < kGroups; ++g) {
        const ByteRange::Part part =
            start ? m_range.within(*start + g * kGroupSize, kGroupSize) : ByteRange::Part{};
        m_tools.window.markRange(g, static_cast<int>(part.first), static_cast<int>(part.count));
    }
}

void SelectionController::sayRange() {
    if (m_range.empty()) {
        // The text last announced is passed along, which is why m_said is kept until then.
        m_tools.status.unsay(m_said);
        m_said.clear();
        return;
    }
    m_said = QString::fromStdString(selectedStatus(m_range.start(), m_range.length(), m_tools.separator()));
    m_tools.status.say(m_said);
}

// The listener runs last, when the status line and marks are up to date. If pageShown has to alter
// the range it calls this method again, so onChanged can run more than once for one action.
void SelectionController::changed(bool announce) {
    if (announce) sayRange();
    pageShown(lengthOnView(m_tools.viewer));
    if (onChanged) onChanged();
}

}  // namespace zpeek
