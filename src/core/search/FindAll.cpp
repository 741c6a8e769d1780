/*
 * Counts all matches of a pattern in the open file and lists up to a given number of them, while
 * the user interface stays responsive. Both kinds of search, regular expression and byte pattern,
 * are wrapped as a round that scans until a short deadline and says whether it is over. The shared
 * count loop repeats the rounds and runs pending events between them, so during a search the
 * viewer may open another file or ask for a stop. Such a stop leaves a partial result, while a new
 * open discards it.
 */
#include "FindAll.h"

#include "RegexScan.h"
#include "ScopedCount.h"
#include "zPeek.h"

namespace zpeek {
FindAll::FindAll(zPeek& viewer, ViewSurface& surface, FileHandles& files, EventPump& pump)
    : m_viewer(viewer), m_surface(surface), m_files(files), m_pump(pump) {}

std::optional<FindAll::Result> FindAll::run(SearchKind kind, std::size_t keep) {
    if (m_viewer.state().FileNo <= 0) return std::nullopt;
    return run(FindPattern{SearchPattern(kind, m_surface.text(Element::Locate)), nullptr, {}}, keep);
}

std::optional<FindAll::Result> FindAll::run(const FindPattern& pattern, std::size_t keep) {
    const int no = m_viewer.state().FileNo;
    if (no <= 0 || !pattern.usable() || (pattern.pattern && pattern.pattern->empty())) return std::nullopt;
    Result result;
    // Worked out anew for each round, so every round gets a full interval.
    const auto deadline = [this] { return PageScanner::Clock::now() + m_viewer.pacing().interval; };
    if (pattern.regex) {
        RegexScan scan(pattern.regex, m_files, no, 0, m_viewer.pacing().scanBlock, m_viewer.pacing().threads);
        RegexScan::Found found;
        found.keep = keep;
        const bool kept = count(
            [&](std::int64_t& at) {
                const bool over = scan.run(m_viewer.fileLength(), deadline(), found);
                at = scan.reached();
                return over;
            },
            false, result);
        if (!kept) return std::nullopt;
        result.count = found.count;
        // Every regex hit is entered with 0 as its second member, so all of them go into
        // firstDigit.
        result.firstDigit = found.count;
        for (const RegexScan::Match& m : found.listed) {
            result.hits.push_back({m.offset, 0});
            result.lengths.push_back(m.length);
        }
        return result;
    }
    // This copy of the shared pointer keeps the scanner alive while events run between rounds.
    const std::shared_ptr<PageScanner> scanner = m_viewer.scanner();
    PageScanner::AllMatches all;
    all.keep = keep;
    const bool kept = count(
        [&](std::int64_t& at) {
            const std::int64_t length = m_viewer.fileLength();
            const std::int64_t reached =
                scanner->countMatches(m_files, no, *pattern.pattern, at, length, deadline(), all);
            // The end, or a file shorter than it says (a pseudo-file): every call scans at least one
            // piece, so one that got no further has met the end of what can be read.
            const bool over = reached >= length || reached <= at;
            at = reached;
            return over;
        },
        pattern.pattern->never(), result);
    if (!kept) return std::nullopt;
    result.count = all.count;
    result.firstDigit = all.firstDigit;
    result.hits = std::move(all.hits);
    return result;
}

// Returns false only if another file was opened meanwhile; a stop or a failure still returns true,
// with complete left false. The open and stop counters are noted before the first round, so that
// any change made by an event shows up.
bool FindAll::count(const Round& round, bool impossible, Result& result) {
    const std::uint64_t opens = m_viewer.opens();
    const std::uint64_t stops = m_viewer.stops();
    // Cleared so that an earlier stop request does not end this search after its first round.
    m_stop = false;
    const ScopedCount counting(m_running);
    SearchObserver* observer = m_viewer.searchObserver();
    if (observer) observer->searchStarted(1);
    bool complete = false;
    std::optional<std::int64_t> failedAt;
    std::int64_t at = 0;
    try {
        for (;;) {
            if (round(at)) {
                complete = true;
                break;
            }
            if (observer) observer->searchProgress(at, m_viewer.fileLength());
            m_pump.processEvents();
            // Looked at straight after the events, before another round can scan on behalf of a
            // file that is no longer the open one.
            if (m_viewer.opens() != opens || m_viewer.stops() != stops || m_stop) break;
        }
    } catch (const ReadError& e) {
        failedAt = e.offset();
    } catch (const std::exception&) {
    }
    // Tested before readFailed, so that an error from the old file is not reported against the new
    // one.
    if (m_viewer.opens() != opens) return false;
    if (failedAt) m_viewer.readFailed(*failedAt);
    result.complete = complete;
    result.readErrorAt = failedAt;
    // Where the last completed round got to; a round that throws leaves at unchanged.
    result.stoppedAt = at;
    result.impossible = impossible;
    return true;
}

}  // namespace zpeek
