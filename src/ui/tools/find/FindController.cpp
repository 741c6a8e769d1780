#include "FindController.h"

#include <QAction>
#include <algorithm>

#include "PosixFileTable.h"
#include "StatusLine.h"
#include "ToolContext.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {
namespace {

// The name a kind's patterns are kept under.
std::string kindName(FindKind kind) {
    switch (kind) {
        case FindKind::HexWildcards:
            return "Hex";
        case FindKind::Text:
            return "Text";
        case FindKind::Number:
            return "Number";
    }
    return {};
}

}  // namespace

FindController::FindController(const ToolContext& tools)
    : m_tools(tools), m_find(tools.viewer, tools.files, tools.pump), m_history(tools.store) {
    frmEditor& window = tools.window;
    ask = [this](const FindRequest& last) {
        FindDialog dialog(
            &m_tools.window, last, [this](FindKind kind) { return m_history.patterns(kindName(kind)); },
            [](const FindRequest& r) { return makeFindPattern(r).error; });
        return dialog.ask();
    };
    QObject::connect(window.action("mnuFind"), &QAction::triggered, &window, [this] { find(); });
    for (const char* other : {"mnuAscii", "mnuHex"})
        QObject::connect(window.action(other), &QAction::triggered, &window, [this] { forget(); });
}

void FindController::find() {
    if (m_tools.viewer.state().FileNo <= 0) return;
    const auto choice = ask(m_last);
    if (!choice) return;
    m_last = choice->request;
    m_last.text = choice->typed;
    if (!m_history.remember(kindName(m_last.kind), choice->typed))
        m_tools.status.say("The patterns were not kept: another Zpeek holds the settings");
    m_pattern = makeFindPattern(choice->request).pattern;
    if (!m_pattern) return;
    m_label = "Find: " + choice->typed;
    if (choice->action == FindChoice::Action::All) {
        tint();
        if (onFindAll) onFindAll(*counted());
        return;
    }
    // A new Find looks from the start of the page on view, either way.
    m_current.reset();
    run(m_tools.viewer.offsetOf(0).value_or(0), choice->action == FindChoice::Action::Next);
}

void FindController::repeat(bool forward) {
    if (!m_pattern) return;
    const auto first = m_tools.viewer.offsetOf(0);
    const std::int64_t pageStart = first.value_or(0);
    const bool onPage =
        m_current && first && m_current->offset >= pageStart && m_current->offset < pageStart + kPageSize;
    const std::int64_t from = onPage ? m_current->offset + (forward ? 1 : 0) : pageStart;
    run(from, forward);
}

void FindController::run(std::int64_t from, bool forward) {
    // A Find that finds nothing leaves the page, and the match on it, as they were.
    if (const auto found = m_find.find(*m_pattern, from, forward)) m_current = found;
    tint();
}

std::optional<FindAllController::Counted> FindController::counted() const {
    if (!m_pattern) return std::nullopt;
    return FindAllController::Counted{*m_pattern, m_label};
}

void FindController::forget() {
    if (!m_pattern) return;
    m_pattern.reset();
    m_tools.window.markMatches({});
}

void FindController::pageShown() {
    tint();
}

void FindController::tint() {
    const auto first = m_tools.viewer.offsetOf(0);
    if (!m_pattern || !first) {
        m_tools.window.markMatches({});
        return;
    }
    // Matches that start before the page or end after it are tinted where they cover it.
    const auto reach = static_cast<std::int64_t>(m_pattern->maxSpan()) - 1;
    const std::int64_t from = std::max<std::int64_t>(0, *first - reach);
    const std::vector<std::uint8_t> bytes =
        m_tools.viewer.bytesAt(from, static_cast<std::size_t>(*first - from + kPageSize + reach));
    std::vector<bool> matched(kPageSize);
    m_pattern->forEach(bytes.data(), bytes.size(), 0, [&](const SearchPattern::Match& m) {
        const std::int64_t start = from + static_cast<std::int64_t>(m.byte) - *first;
        // The match landed on is the selected range, marked as such.
        if (m_current && m_current->offset == *first + start) return true;
        for (std::int64_t i = std::max<std::int64_t>(0, start);
             i < std::min<std::int64_t>(kPageSize, start + static_cast<std::int64_t>(m.span)); ++i)
            matched[static_cast<std::size_t>(i)] = true;
        return true;
    });
    m_tools.window.markMatches(matched);
}

}  // namespace zpeek
