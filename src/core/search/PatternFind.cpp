/*
 * Runs one find at a time as a series of timed rounds. A Look built for the direction and the kind
 * of pattern scans until its deadline, then pause reports progress and lets events run before the
 * next round. Those events may stop the search or open another file, so find notes the viewer's
 * counters first and compares them after each pause and again at the end.
 */
#include "PatternFind.h"

#include <algorithm>

#include "PageScanner.h"
#include "RegexScan.h"
#include "ScopedCount.h"
#include "zPeek.h"

namespace zpeek {

PatternFind::PatternFind(zPeek& viewer, FileHandles& files, EventPump& pump)
    : m_viewer(viewer), m_files(files), m_pump(pump) {}

std::optional<PatternFind::Match> PatternFind::find(const FindPattern& pattern, std::int64_t from,
                                                    bool forward) {
    if (m_viewer.state().FileNo <= 0 || !pattern.usable() || (pattern.pattern && pattern.pattern->empty()))
        return std::nullopt;
    // The landing is dropped and both counters are noted before the first round, since pause tells
    // a stop or a newly opened file only by a counter that differs from these.
    m_landed.reset();
    m_opens = m_viewer.opens();
    m_stops = m_viewer.stops();
    m_stop = false;
    const ScopedCount running(m_running);
    SearchObserver* observer = m_viewer.searchObserver();
    from = std::max<std::int64_t>(0, from);
    if (observer) observer->searchStarted(from + 1);
    std::optional<Match> found;
    std::int64_t reached = from;
    try {
        found = (forward ? forwardLook(pattern) : backwardLook(pattern))(from, reached);
    } catch (const ReadError& e) {
        // A failed read is reported only while the same file is on view; the error of a file
        // already replaced would otherwise be shown against the new one.
        if (m_viewer.opens() == m_opens) m_viewer.readFailed(e.offset());
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (m_viewer.opens() != m_opens) return std::nullopt;
    // Fetched again because events handled in the pauses may have changed the observer since the
    // search started.
    observer = m_viewer.searchObserver();
    if (found) {
        m_viewer.showMatch(found->offset);
        m_landed = found;
        if (observer) observer->searchEnded(SearchObserver::End::Found, found->offset);
        return m_landed;
    }
    if (observer) {
        if (m_stop || m_viewer.stops() != m_stops)
            observer->searchEnded(SearchObserver::End::Stopped, reached);
        else if (forward)
            observer->searchEnded(SearchObserver::End::EndOfFile, m_viewer.fileLength());
        else
            observer->searchEnded(SearchObserver::End::NoneBefore, from);
    }
    return std::nullopt;
}

PatternFind::Look PatternFind::forwardLook(const FindPattern& pattern) {
    // Worked out anew at each call: with one fixed time, every round after the first would start
    // past its deadline. The Look holds pattern by reference, so it must not outlive find's
    // argument.
    const auto deadline = [this] { return PageScanner::Clock::now() + m_viewer.pacing().interval; };
    if (pattern.regex)
        return [this, &pattern, deadline](std::int64_t from, std::int64_t& reached) -> std::optional<Match> {
            // One scan object serves all the rounds, so each run goes on from where the last one
            // stopped.
            RegexScan scan(pattern.regex, m_files, m_viewer.state().FileNo, from,
                           m_viewer.pacing().scanBlock);
            RegexScan::Found found;
            found.first = true;
            while (!scan.run(m_viewer.fileLength(), deadline(), found)) {
                reached = scan.reached();
                if (!pause(reached, m_viewer.fileLength())) return std::nullopt;
            }
            if (found.listed.empty()) return std::nullopt;
            return Match{found.listed[0].offset, found.listed[0].length};
        };
    return [this, &pattern, deadline](std::int64_t from, std::int64_t& reached) -> std::optional<Match> {
        const std::shared_ptr<PageScanner> scanner = m_viewer.scanner();
        const auto span = static_cast<std::int64_t>(std::max<std::size_t>(1, pattern.pattern->spanFrom(0)));
        // Shared by all rounds and listing a single hit: as rounds go forward, the first hit
        // listed is the earliest match from the start.
        PageScanner::AllMatches one;
        one.keep = 1;
        for (std::int64_t at = from;;) {
            // Read again each round, so that a length changed during a pause is taken into
            // account.
            const std::int64_t length = m_viewer.fileLength();
            if (at >= length) return std::nullopt;
            const std::int64_t to = scanner->countMatches(m_files, m_viewer.state().FileNo, *pattern.pattern,
                                                          at, length, deadline(), one);
            if (!one.hits.empty()) return Match{one.hits.front().offset, span};
            // Every call scans at least one piece: one that got no further met the end of what can be read.
            if (to >= length || to <= at) return std::nullopt;
            at = reached = to;
            if (!pause(at, length)) return std::nullopt;
        }
    };
}

PatternFind::Look PatternFind::backwardLook(const FindPattern& pattern) {
    const auto deadline = [this] { return PageScanner::Clock::now() + m_viewer.pacing().interval; };
    return [this, &pattern, deadline](std::int64_t before, std::int64_t& reached) -> std::optional<Match> {
        const std::shared_ptr<PageScanner> scanner = m_viewer.scanner();
        // A start beyond the end of the file is brought back to it. Progress is measured from here
        // downwards: with limit 1000 and reached 600, 400 of 1000 bytes are examined.
        const std::int64_t limit = std::min(before, m_viewer.fileLength());
        for (before = limit;;) {
            const int no = m_viewer.state().FileNo;
            std::optional<Match> found;
            if (pattern.regex) {
                if (const auto m = RegexScan::lastBefore(
                        pattern.regex, m_files, no, before, m_viewer.fileLength(), deadline(), reached,
                        static_cast<std::int64_t>(m_viewer.pacing().scanBlock)))
                    found = Match{m->offset, m->length};
            } else if (const auto at = scanner->lastMatch(m_files, no, *pattern.pattern, before,
                                                          m_viewer.fileLength(), deadline(), reached)) {
                found = Match{
                    *at, static_cast<std::int64_t>(std::max<std::size_t>(1, pattern.pattern->spanFrom(0)))};
            }
            // At reached 0 every start has been tried, so an empty result is final; above it, the
            // next round takes the starts below reached.
            if (found || reached <= 0) return found;
            before = reached;
            if (!pause(limit - reached, limit)) return std::nullopt;
        }
    };
}

bool PatternFind::pause(std::int64_t examined, std::int64_t length) {
    if (SearchObserver* observer = m_viewer.searchObserver()) observer->searchProgress(examined, length);
    m_pump.processEvents();
    return m_viewer.opens() == m_opens && m_viewer.stops() == m_stops && !m_stop;
}

}  // namespace zpeek
