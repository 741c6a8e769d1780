/*
 * Counts every match of the locate text in the open file and collects the hits, then lets a caller
 * show one of them. The file is scanned in timed slices, with events handled between slices, so a
 * handler may stop the run or open another file. After each pause the loop therefore compares the
 * count of opens and the stop flag before it scans on.
 */
#include <algorithm>

#include "zPeek.h"

namespace zpeek {

std::optional<zPeek::FindAllResult> zPeek::FindAll(SearchKind kind, std::size_t keep) {
    if (m_state.FileNo <= 0) return std::nullopt;
    const SearchPattern pattern(kind, m_surface.text(Element::Locate));
    if (pattern.empty()) return std::nullopt;
    const std::shared_ptr<PageScanner> scanner = this->scanner();
    PageScanner::AllMatches all;
    all.keep = keep;
    const std::uint64_t opens = m_opens;
    m_stopFindAll = false;
    const Running running(m_findingAll);
    if (m_observer) m_observer->searchStarted(1);
    bool complete = false;
    std::optional<std::int64_t> failedAt;
    std::int64_t at = 0;
    try {
        for (;;) {
            const std::int64_t length = fileLength();
            const std::int64_t reached =
                scanner->countMatches(m_files, m_state.FileNo, pattern, at, length,
                                      PageScanner::Clock::now() + m_pacing.interval, all);
            // The end, or a file shorter than it says (a pseudo-file): every call scans at least one
            // piece, so one that got no further has met the end of what can be read.
            if (reached >= length || reached <= at) {
                // Leaves before at is moved, so stoppedAt in a complete result is where the last
                // slice began: 0 when one slice covered the file.
                complete = true;
                break;
            }
            at = reached;
            if (m_observer) m_observer->searchProgress(at, length);
            m_pump.processEvents();
            if (m_opens != opens || m_stopFindAll) break;
        }
    } catch (const ReadError& e) {
        failedAt = e.offset();
    } catch (const std::exception&) {
    }
    // The counts belong to a file that is no longer shown, so they are dropped.
    if (m_opens != opens) return std::nullopt;
    if (failedAt) readFailed(*failedAt);
    FindAllResult result;
    result.count = all.count;
    result.firstDigit = all.firstDigit;
    result.hits = std::move(all.hits);
    result.complete = complete;
    result.readErrorAt = failedAt;
    result.stoppedAt = at;
    result.impossible = pattern.never();
    return result;
}

void zPeek::showMatch(std::int64_t offset) {
    guarded([&] {
        if (m_state.FileNo <= 0 || offset < 0) return;
        stopRunningSearch();
        // Offsets count from 0 and page starts from 1, so offset 0 shows from 1. The match then
        // begins the page, hence row 1.
        showFrom(std::min(offset + 1, kMaxStart));
        highlightRow(1);
    });
}

}  // namespace zpeek
