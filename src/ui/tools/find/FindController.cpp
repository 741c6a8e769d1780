#include "FindController.h"

#include <QAction>
#include <algorithm>

#include "PosixFileTable.h"
#include "RegexScan.h"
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
        case FindKind::Regex:
            return "Regex";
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
            [](const FindRequest& r) { return makeFindPattern(r); });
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
    if (!choice->pattern.usable()) return;
    m_pattern = choice->pattern;
    m_label = choice->typed;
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
    return FindAllController::Counted{*m_pattern, m_label, findDescription(m_last)};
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
    std::vector<bool> matched(kPageSize);
    const auto mark = [&](std::int64_t offset, std::int64_t length) {
        // The match landed on is the selected range, marked as such.
        if (m_current && m_current->offset == offset) return;
        for (std::int64_t i = std::max(offset, *first); i < std::min(offset + length, *first + kPageSize);
             ++i)
            matched[static_cast<std::size_t>(i - *first)] = true;
    };
    // Matches that start before the page or end after it are tinted where they cover it.
    const auto reach = static_cast<std::int64_t>(m_pattern->maxSpan()) - 1;
    const std::int64_t from = std::max<std::int64_t>(0, *first - reach);
    if (m_pattern->regex) {
        tintRegex(from, *first + kPageSize, mark);
    } else {
        const std::vector<std::uint8_t> bytes =
            m_tools.viewer.bytesAt(from, static_cast<std::size_t>(*first - from + kPageSize + reach));
        const auto alignment = static_cast<std::int64_t>(m_pattern->pattern->alignment());
        m_pattern->pattern->forEach(bytes.data(), bytes.size(), 0, [&](const SearchPattern::Match& m) {
            const std::int64_t at = from + static_cast<std::int64_t>(m.byte);
            if (at % alignment == 0) mark(at, static_cast<std::int64_t>(m.span));
            return true;
        });
    }
    m_tools.window.markMatches(matched);
}

void FindController::tintRegex(std::int64_t from, std::int64_t to,
                               const std::function<void(std::int64_t, std::int64_t)>& mark) {
    try {
        const std::int64_t length = m_tools.viewer.fileLength();
        // The matches as they go from a longest match before the page, with room after it for the last
        // one to end: what lies further does not change them.
        const auto longest = static_cast<std::int64_t>(RegexPattern::kLongest);
        RegexScan scan(m_pattern->regex, m_tools.files, m_tools.viewer.state().FileNo, from,
                       static_cast<std::size_t>(to - from));
        RegexScan::Found found;
        found.stop = to;
        // Bounded in time too: a page is shown at once, tinted with what was found by then.
        scan.run(std::min(length, to + 2 * longest + 2),
                 RegexScan::Clock::now() + std::chrono::milliseconds(50), found);
        for (const RegexScan::Match& m : found.listed) mark(m.offset, m.length);
    } catch (const std::exception&) {
        // A page that cannot be read again is left untinted.
    }
}

}  // namespace zpeek
