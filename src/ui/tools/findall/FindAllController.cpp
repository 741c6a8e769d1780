/*
 * Counts all matches of a pattern and lists them in a panel, for either Find's pattern or the text
 * in the Locate field. Both ways end in count, which runs the search, reports the summary in the
 * panel and the status line, and hands the panel the hits with a function that reads the bytes of
 * a line when asked. m_counted, m_lengths and the panel's hits describe the same count and have to
 * change together: spanOf finds a regular expression's match length by its index among the hits.
 */
#include "FindAllController.h"

#include <QAction>

#include "Cp437.h"
#include "FindAllPanel.h"
#include "PosixFileTable.h"
#include "RowText.h"
#include "SearchPattern.h"
#include "StatusLine.h"
#include "StatusText.h"
#include "ToolContext.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {
namespace {

// A match's bytes as the list shows them: their hex digits, then their characters.
QString matchBytes(const std::vector<std::uint8_t>& bytes) {
    // The bytes 48 69 give "48 69  Hi".
    QString hex;
    std::string shown;
    for (const std::uint8_t b : bytes) {
        hex += QString::asprintf("%02X ", b);
        shown += asciiChar(b);
    }
    return hex + " " + cp437ToUnicode(shown);
}

}  // namespace

FindAllController::FindAllController(const ToolContext& tools)
    : m_tools(tools),
      m_panel(new FindAllPanel(&tools.window)),
      m_count(tools.viewer, tools.window, tools.files, tools.pump) {
    frmEditor& window = tools.window;
    window.addPanel(m_panel);
    QObject::connect(window.action("mnuFindAll"), &QAction::triggered, &window, [this] { menuFindAll(); });
    m_panel->onPick = [this](const PageScanner::Hit& hit) {
        m_tools.viewer.showMatch(hit.offset);
        // The length comes from the pattern that was counted, as the Locate text may have changed
        // since.
        if (onPicked) onPicked(hit.offset, spanOf(listed().pattern, hit));
    };
    m_panel->onBookmarkAll = [this] {
        const Counted counted = listed();
        std::vector<RangeSpan> spans;
        for (const PageScanner::Hit& hit : m_panel->hits())
            spans.push_back({hit.offset, spanOf(counted.pattern, hit)});
        if (onBookmarkAll && !spans.empty()) onBookmarkAll(spans, counted.text);
    };
}

void FindAllController::pageShown(const ViewedFile& now) {
    if (m_result.lostTo(now)) m_panel->clear();
}

void FindAllController::menuFindAll() {
    // Find's pattern comes first; without one the Locate text is counted, as hex or Ascii by the
    // panel's setting.
    if (const auto find = findPattern ? findPattern() : std::nullopt) {
        findAll(*find);
        return;
    }
    count(locateText(), m_panel->hex(), false);
}

FindAllController::Counted FindAllController::locateText() const {
    const std::string text = m_tools.window.text(Element::Locate);
    // The last member is worded to follow "The matches of": hex 4D5A, or Ascii text "MZ" with its
    // quotes.
    return {{SearchPattern(m_panel->hex() ? SearchKind::Hex : SearchKind::Ascii, text), nullptr, {}},
            text,
            (m_panel->hex() ? "hex " : "Ascii text \"") + text + (m_panel->hex() ? "" : "\"")};
}

std::int64_t FindAllController::spanOf(const FindPattern& pattern, const PageScanner::Hit& hit) const {
    if (!pattern.pattern) {
        // A regular expression's matches differ in length: each listed one's was kept.
        const auto& hits = m_panel->hits();
        // The binary search needs the hits in ascending order of offset. With hits at 10, 40 and
        // 90, offset 40 is found at index 1 and takes m_lengths[1]; an offset not listed, or one
        // without a length, counts as 1 byte.
        const auto at =
            std::lower_bound(hits.begin(), hits.end(), hit.offset,
                             [](const PageScanner::Hit& h, std::int64_t o) { return h.offset < o; });
        const auto i = static_cast<std::size_t>(at - hits.begin());
        return i < m_lengths.size() && at != hits.end() && at->offset == hit.offset ? m_lengths[i] : 1;
    }
    // At least 1, so that a range to show or bookmark is not empty.
    return static_cast<std::int64_t>(std::max<std::size_t>(1, pattern.pattern->spanFrom(hit.digit)));
}

FindAllController::Counted FindAllController::listed() const {
    // No count is kept before the first one or after one that gave no result; the Locate text
    // stands in then.
    return m_counted ? *m_counted : locateText();
}

void FindAllController::findAll(const Counted& find) {
    count(find, false, true);
}

void FindAllController::count(const Counted& counted, bool hex, bool showBytes) {
    FindAllPanel* panel = m_panel;
    panel->show();
    panel->raise();  // its tab in front, where the other panels share the place
    panel->clear();
    panel->showWhat(QString::fromStdString("The matches of " + counted.what));
    panel->showCount("Counting...");
    // Set before the run, so that a pageShown during it is checked against this count's file and
    // not the former one.
    m_result.own(viewedFile(m_tools.viewer));
    // A copy, because the panel's callbacks and the function given to showMatches use the pattern
    // after the caller's is gone.
    m_counted = counted;
    const auto result = m_count.run(counted.pattern);
    // Called when the run is over, with or without a result.
    if (onRunning) onRunning();
    if (!result) {
        // Without a result all that belongs to the count is dropped together, so no old length or
        // pattern is matched with later hits.
        panel->clear();
        m_result.forget();
        m_counted.reset();
        m_lengths.clear();
        return;
    }
    FindAllSummary found;
    found.count = result->count;
    found.firstDigit = result->firstDigit;
    // Read here because the hits are moved to the panel below.
    found.listed = result->hits.size();
    found.hex = hex;
    found.complete = result->complete;
    found.readErrorAt = result->readErrorAt;
    found.stoppedAt = result->stoppedAt;
    found.impossible = result->impossible;
    const QString text = QString::fromStdString(findAllStatus(found, m_tools.separator()));
    panel->showCount(text);
    m_tools.status.say(text);
    // In place before showMatches, whose function calls spanOf and so needs the lengths that go
    // with the new hits.
    m_lengths = std::move(result->lengths);
    panel->showMatches(std::move(result->hits), [this, showBytes](std::int64_t offset) {
        if (showBytes) {
            // Digit 0 is passed as only the offset is known here. At most 16 bytes are read: a
            // match of 3 shows 3, one of 500 shows 16.
            const std::int64_t span = spanOf(m_counted->pattern, {offset, 0});
            return matchBytes(
                m_tools.viewer.bytesAt(offset, static_cast<std::size_t>(std::min<std::int64_t>(16, span))));
        }
        // For the Locate text a line shows 16 bytes from the match on, however short the match is.
        const std::vector<std::uint8_t> bytes = m_tools.viewer.bytesAt(offset, 16);
        std::string shown;
        for (const std::uint8_t b : bytes) shown += asciiChar(b);
        return cp437ToUnicode(shown);
    });
}

}  // namespace zpeek
