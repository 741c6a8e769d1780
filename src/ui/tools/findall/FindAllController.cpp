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

FindAllController::FindAllController(const ToolContext& tools)
    : m_tools(tools),
      m_panel(new FindAllPanel(&tools.window)),
      m_count(tools.viewer, tools.window, tools.files, tools.pump) {
    frmEditor& window = tools.window;
    window.addPanel(m_panel);
    QObject::connect(window.action("mnuFindAll"), &QAction::triggered, &window, [this] { findAll(); });
    m_panel->onPick = [this](const PageScanner::Hit& hit) {
        m_tools.viewer.showMatch(hit.offset);
        const SearchKind kind = m_panel->hex() ? SearchKind::Hex : SearchKind::Ascii;
        const auto span = SearchPattern(kind, m_tools.window.text(Element::Locate)).spanFrom(hit.digit);
        if (onPicked) onPicked(hit.offset, static_cast<std::int64_t>(std::max<std::size_t>(1, span)));
    };
    m_panel->onBookmarkAll = [this] {
        const std::string text = m_tools.window.text(Element::Locate);
        const SearchPattern pattern(m_panel->hex() ? SearchKind::Hex : SearchKind::Ascii, text);
        std::vector<RangeSpan> spans;
        for (const PageScanner::Hit& hit : m_panel->hits())
            spans.push_back({hit.offset, static_cast<std::int64_t>(
                                             std::max<std::size_t>(1, pattern.spanFrom(hit.digit)))});
        if (onBookmarkAll && !spans.empty()) onBookmarkAll(spans, text);
    };
}

void FindAllController::pageShown(const ViewedFile& now) {
    if (m_result.lostTo(now)) m_panel->clear();
}

void FindAllController::findAll() {
    FindAllPanel* panel = m_panel;
    panel->show();
    panel->raise();  // its tab in front, where the other panels share the place
    panel->clear();
    panel->showCount("Counting...");
    m_result.own(viewedFile(m_tools.viewer));
    const auto result = m_count.run(panel->hex() ? SearchKind::Hex : SearchKind::Ascii);
    if (onRunning) onRunning();
    if (!result) {
        panel->clear();
        m_result.forget();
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
    const QString text = QString::fromStdString(findAllStatus(found, m_tools.separator()));
    panel->showCount(text);
    m_tools.status.say(text);
    panel->showMatches(std::move(result->hits), [this](std::int64_t offset) {
        const std::vector<std::uint8_t> bytes = m_tools.viewer.bytesAt(offset, 16);
        std::string shown;
        for (const std::uint8_t b : bytes) shown += asciiChar(b);
        return cp437ToUnicode(shown);
    });
}

}  // namespace zpeek
