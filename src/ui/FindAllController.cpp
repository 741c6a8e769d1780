/*
 * Runs the viewer's count of all matches and hands the hits to the panel, whose callbacks then
 * lead back here to show a picked match or bookmark the listed ones. Both callbacks turn a hit
 * into a span of bytes by building the pattern and asking its length from the digit where the hit
 * begins. m_listedOpen ties the list to one open of a file, so that pageShown can drop it once
 * another is on view.
 */
#include "FindAllController.h"

#include <QAction>

#include "Cp437.h"
#include "RowText.h"
#include "SearchPattern.h"
#include "StatusLine.h"
#include "StatusText.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

FindAllController::FindAllController(zPeek& viewer, frmEditor& window, StatusLine& status,
                                     std::function<std::string()> separator)
    : m_viewer(viewer), m_window(window), m_status(status), m_separator(std::move(separator)) {
    QObject::connect(window.action("mnuFindAll"), &QAction::triggered, &window, [this] { findAll(); });
    window.findAll()->onPick = [this](const PageScanner::Hit& hit) {
        m_viewer.showMatch(hit.offset);
        const SearchKind kind = m_window.findAll()->hex() ? SearchKind::Hex : SearchKind::Ascii;
        const auto span = SearchPattern(kind, m_window.text(Element::Locate)).spanFrom(hit.digit);
        // The host is given at least one byte, even where spanFrom returns 0.
        if (onPicked) onPicked(hit.offset, static_cast<std::int64_t>(std::max<std::size_t>(1, span)));
    };
    window.findAll()->onBookmarkAll = [this] {
        const std::string text = m_window.text(Element::Locate);
        const SearchPattern pattern(m_window.findAll()->hex() ? SearchKind::Hex : SearchKind::Ascii, text);
        std::vector<RangeSpan> spans;
        for (const PageScanner::Hit& hit : m_window.findAll()->hits())
            spans.push_back({hit.offset, static_cast<std::int64_t>(
                                             std::max<std::size_t>(1, pattern.spanFrom(hit.digit)))});
        // An empty list raises no callback, so the host can count on at least one span.
        if (onBookmarkAll && !spans.empty()) onBookmarkAll(spans, text);
    };
}

void FindAllController::pageShown() {
    // The list belongs to the file it was made for.
    if (m_listedOpen != 0 && m_listedOpen != m_viewer.opens()) {
        m_window.findAll()->clear();
        m_listedOpen = 0;
    }
}

void FindAllController::findAll() {
    FindAllPanel* panel = m_window.findAll();
    panel->show();
    panel->raise();  // its tab in front, where the other panels share the place
    panel->clear();
    panel->showCount("Counting...");
    const auto result = m_viewer.FindAll(panel->hex() ? SearchKind::Hex : SearchKind::Ascii);
    // Told before the result is looked at, so that the end of the count is reported even when
    // there is no result.
    if (onRunning) onRunning();
    if (!result) {
        // Takes away the "Counting..." put up above.
        panel->clear();
        return;
    }
    FindAllSummary found;
    found.count = result->count;
    found.firstDigit = result->firstDigit;
    found.listed = result->hits.size();
    found.hex = panel->hex();
    found.complete = result->complete;
    found.readErrorAt = result->readErrorAt;
    found.stoppedAt = result->stoppedAt;
    found.impossible = result->impossible;
    const QString text = QString::fromStdString(findAllStatus(found, m_separator()));
    panel->showCount(text);
    m_status.say(text);
    // Gives the panel the text of a hit from its offset: up to 16 bytes read from the viewer, one
    // character for each, so a shorter read gives a shorter text.
    panel->showMatches(std::move(result->hits), [this](std::int64_t offset) {
        const std::vector<std::uint8_t> bytes = m_viewer.bytesAt(offset, 16);
        std::string shown;
        for (const std::uint8_t b : bytes) shown += asciiChar(b);
        return cp437ToUnicode(shown);
    });
    // Without this m_listedOpen could stay 0, and pageShown would leave the list standing over
    // another file.
    m_listedOpen = m_viewer.opens();
}

}  // namespace zpeek
