#include "FindAll.h"

#include "ScopedCount.h"
#include "zPeek.h"

namespace zpeek {
FindAll::FindAll(zPeek& viewer, ViewSurface& surface, FileHandles& files, EventPump& pump)
    : m_viewer(viewer), m_surface(surface), m_files(files), m_pump(pump) {}

std::optional<FindAll::Result> FindAll::run(SearchKind kind, std::size_t keep) {
    if (m_viewer.state().FileNo <= 0) return std::nullopt;
    return run(SearchPattern(kind, m_surface.text(Element::Locate)), keep);
}

std::optional<FindAll::Result> FindAll::run(const SearchPattern& pattern, std::size_t keep) {
    const int no = m_viewer.state().FileNo;
    if (no <= 0 || pattern.empty()) return std::nullopt;
    const std::shared_ptr<PageScanner> scanner = m_viewer.scanner();
    PageScanner::AllMatches all;
    all.keep = keep;
    const std::uint64_t opens = m_viewer.opens();
    const std::uint64_t stops = m_viewer.stops();
    m_stop = false;
    const ScopedCount counting(m_running);
    SearchObserver* observer = m_viewer.searchObserver();
    if (observer) observer->searchStarted(1);
    bool complete = false;
    std::optional<std::int64_t> failedAt;
    std::int64_t at = 0;
    try {
        for (;;) {
            const std::int64_t length = m_viewer.fileLength();
            const std::int64_t reached =
                scanner->countMatches(m_files, no, pattern, at, length,
                                      PageScanner::Clock::now() + m_viewer.pacing().interval, all);
            // The end, or a file shorter than it says (a pseudo-file): every call scans at least one
            // piece, so one that got no further has met the end of what can be read.
            if (reached >= length || reached <= at) {
                complete = true;
                break;
            }
            at = reached;
            if (observer) observer->searchProgress(at, length);
            m_pump.processEvents();
            if (m_viewer.opens() != opens || m_viewer.stops() != stops || m_stop) break;
        }
    } catch (const ReadError& e) {
        failedAt = e.offset();
    } catch (const std::exception&) {
    }
    if (m_viewer.opens() != opens) return std::nullopt;
    if (failedAt) m_viewer.readFailed(*failedAt);
    Result result;
    result.count = all.count;
    result.firstDigit = all.firstDigit;
    result.hits = std::move(all.hits);
    result.complete = complete;
    result.readErrorAt = failedAt;
    result.stoppedAt = at;
    result.impossible = pattern.never();
    return result;
}

}  // namespace zpeek
