#include <algorithm>
#include <cmath>
#include <optional>

#include "PageScanner.h"
#include "RowText.h"
#include "zPeek.h"

namespace zpeek {
namespace {

constexpr std::int16_t kModeAscii = 1;
constexpr std::int16_t kModeHex = 2;

// Puts the default pointer back however the search ends.
class HourglassScope {
public:
    explicit HourglassScope(ViewSurface& s) : m_surface(s) { m_surface.setPointer(Pointer::Hourglass); }
    ~HourglassScope() { m_surface.setPointer(Pointer::Default); }
    HourglassScope(const HourglassScope&) = delete;
    HourglassScope& operator=(const HourglassScope&) = delete;

private:
    ViewSurface& m_surface;
};

}  // namespace

void zPeek::mnuAscii() {
    readingGuarded([&] { search(SearchKind::Ascii); });
}

void zPeek::mnuHex() {
    readingGuarded([&] { search(SearchKind::Hex); });
}

void zPeek::mnuNext() {
    readingGuarded([&] {
        auto& s = m_state;
        if (s.FileNo <= 0 || atEnd(fileLength())) return;
        auto searchOn = [&](SearchKind kind) {
            // The next page starts one byte before the group after the highlighted one.
            s.ReadPos = static_cast<double>(m_lastPos + s.FoundGroup * kGroupSize - kPageSize);
            readAndShow();
            search(kind);
        };
        if (s.SearchMode == kModeAscii) searchOn(SearchKind::Ascii);
        // Tested afresh: a Hex search started during the Ascii run's pauses leaves the mode at 2.
        if (s.SearchMode == kModeHex) searchOn(SearchKind::Hex);
    });
}

void zPeek::mnuPrevious() {
    readingGuarded([&] {
        auto& s = m_state;
        if (s.FileNo <= 0 || s.SearchMode <= 0) return;
        const SearchKind kind = s.SearchMode == kModeHex ? SearchKind::Hex : SearchKind::Ascii;
        const SearchPattern pattern(kind, m_surface.text(Element::Locate));
        if (pattern.never() || pattern.empty()) return;
        std::optional<std::int64_t> found;
        const std::uint64_t opens = m_opens;
        const std::int64_t limit = std::min(m_pageStart - 1, fileLength());
        std::int64_t reached = limit;
        if (m_observer) m_observer->searchStarted(1);
        {
            HourglassScope hourglass(m_surface);
            // Runs as a search does: Stop and Esc end it, and Go To stops it first.
            const ScopedCount running(m_searches);
            found = lastMatchBefore(pattern, limit, reached);
        }
        if (m_opens != opens) return;
        if (s.SearchMode <= 0) {
            if (m_observer) m_observer->searchEnded(SearchObserver::End::Stopped, reached);
            return;
        }
        if (!found) {
            if (m_observer) m_observer->searchEnded(SearchObserver::End::NoneBefore, limit);
            return;
        }
        // A search started at the match lands on it at once, with its own highlight and result.
        s.ReadPos = static_cast<double>(*found + 1);
        readAndShow();
        search(kind);
    });
}

std::optional<std::int64_t> zPeek::lastMatchBefore(const SearchPattern& pattern, std::int64_t limit,
                                                   std::int64_t& reached) {
    const std::shared_ptr<PageScanner> scanner = this->scanner();
    const std::uint64_t opens = m_opens;
    for (std::int64_t before = limit;;) {
        const auto found = scanner->lastMatch(m_files, m_state.FileNo, pattern, before, fileLength(),
                                              PageScanner::Clock::now() + m_pacing.interval, reached);
        if (found || reached <= 0) return found;
        before = reached;
        if (m_observer) m_observer->searchProgress(limit - reached, limit);
        m_pump.processEvents();
        if (m_opens != opens || m_state.SearchMode <= 0) return std::nullopt;
    }
}

void zPeek::mnuStop() {
    if (m_state.FileNo <= 0) return;
    ++m_stops;
    m_state.SearchMode = 0;
    m_surface.setText(Element::LOFile, std::to_string(m_lastPos));
}

void zPeek::search(SearchKind kind) {
    auto& s = m_state;
    if (s.FileNo <= 0) return;
    s.FoundPos = 0;
    s.SearchMode = kind == SearchKind::Ascii ? kModeAscii : kModeHex;
    s.FindText = m_surface.text(Element::Locate);
    m_landed.reset();
    const std::uint64_t opens = m_opens;
    if (m_observer) m_observer->searchStarted(m_pageStart);
    {
        HourglassScope hourglass(m_surface);
        {
            const ScopedCount running(m_searches);
            searchLoop(kind);
        }
        // Another file opened in a pause has been shown as opening it shows it; nothing of this
        // search belongs on it.
        if (m_opens != opens) return;
        highlight(kind);
    }
    SyncScrollBars();
    showResult(kind);
    if (s.SearchMode != 0 && s.FoundPos > 0) {
        const int units = kind == SearchKind::Hex ? 2 : 1;
        m_landed = Landed{m_pageStart - 1 + (s.FoundPos - 1) / units,
                          static_cast<unsigned>((s.FoundPos - 1) % units), kind};
    }
    if (m_observer) {
        if (s.SearchMode == 0)
            m_observer->searchEnded(SearchObserver::End::Stopped, std::max<std::int64_t>(0, m_lastPos - 1));
        else if (s.FoundPos > 0)
            m_observer->searchEnded(SearchObserver::End::Found, m_landed ? m_landed->offset : 0);
        else
            m_observer->searchEnded(SearchObserver::End::EndOfFile, fileLength());
    }
}

std::optional<zPeek::Span> zPeek::landedMatch() const {
    if (!m_landed) return std::nullopt;
    // Worked out when asked, so the search itself builds its pattern only once.
    const std::size_t span = SearchPattern(m_landed->kind, m_state.FindText).spanFrom(m_landed->unit);
    return Span{m_landed->offset, static_cast<std::int64_t>(span)};
}

std::string_view zPeek::examinedText(SearchKind kind) const {
    // Only the bytes the page read got can match; the blanks after the end of the file cannot.
    return kind == SearchKind::Ascii ? std::string_view(m_state.AsciiRow).substr(0, m_pageBytes)
                                     : std::string_view(m_state.HexText);
}

void zPeek::searchLoop(SearchKind kind) {
    auto& s = m_state;
    std::shared_ptr<PageScanner> scanner;
    auto deadline = PageScanner::Clock::now() + m_pacing.interval;
    // Everything is read afresh each round: a handler run in the pause may have changed the text,
    // the page, the file or the mode.
    while (s.SearchMode > 0) {
        s.FoundPos = static_cast<std::int16_t>(pagePosition(kind, s.FindText, examinedText(kind)));
        if (s.FoundPos > 0) break;
        const std::int64_t len = fileLength();
        if (atEnd(len)) break;
        std::int64_t next = std::max<std::int64_t>(1, m_lastPos - kGroupSize);
        if (!m_pacing.everyPage) {
            if (!scanner) scanner = this->scanner();
            next =
                scanner->landingPage(m_files, s.FileNo, SearchPattern(kind, s.FindText), next, len, deadline);
        }
        s.ReadPos = static_cast<double>(next);
        readAndShow();
        if (m_observer) m_observer->searchProgress(m_lastPos, len);
        m_pump.processEvents();
        deadline = PageScanner::Clock::now() + m_pacing.interval;
    }
}

void zPeek::highlight(SearchKind kind) {
    auto& s = m_state;
    if (kind == SearchKind::Hex) {
        if (s.FoundPos >= 1 && s.FoundPos <= 2 * kPageSize)
            highlightRow((s.FoundPos - 1) / (2 * kGroupSize) + 1);
        return;
    }
    for (int g = 1; g <= kGroups; ++g) {
        // The row box as shown, less the blanks past the end of the file.
        const auto shown = static_cast<std::size_t>(std::clamp<std::int64_t>(
            static_cast<std::int64_t>(m_pageBytes) - kGroupSize * (g - 1), 0, kGroupSize));
        const std::string row = m_surface.text(hexLine(3 * g - 2));
        if (pagePosition(kind, s.FindText, std::string_view(row).substr(0, shown)) > 0) {
            highlightRow(g);
            return;
        }
    }
    // No row holds the match whole: it runs across two rows, so the row where it starts is marked,
    // which lets Next move on past it.
    if (s.FoundPos > 0) highlightRow((s.FoundPos - 1) / kGroupSize + 1);
}

void zPeek::highlightRow(int group) {
    const int line = 3 * group - 2;
    m_surface.focusRow(line);
    m_surface.selectRow(line, 0, kGroupSize);
    m_state.FoundGroup = static_cast<std::int16_t>(group);
}

void zPeek::showResult(SearchKind kind) {
    const int found = m_state.FoundPos;
    m_surface.setText(Element::LOFile, kind == SearchKind::Ascii
                                           ? std::to_string(found)
                                           : groupedNumber(std::lround(found / 2.0), m_sep));
}

}  // namespace zpeek
