#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FindPattern.h"
#include "PageScanner.h"

namespace zpeek {

class EventPump;
class FileHandles;
class ViewSurface;
class zPeek;

// Find all: every match of the Locate text in the whole file on view, counted by the rule of the Ascii or
// Hex search. It stands beside the viewer and uses only its public side: the file on view, its scanner
// and pacing, Stop, and the observer that hears how a search goes.
class FindAll {
public:
    struct Result {
        std::int64_t count = 0;
        std::int64_t firstDigit = 0;  // of them, those that start at a byte (Ascii) or its first hex digit
        std::vector<PageScanner::Hit> hits;
        std::vector<std::int64_t> lengths;  // each listed match's, for a regular expression's
        bool complete = false;  // the whole file was counted; false when stopped or on a read error
        std::optional<std::int64_t> readErrorAt;  // the 0-based offset a read failed at, which ended it
        std::int64_t stoppedAt = 0;  // where a stopped count stopped: every start before it was counted
        bool impossible = false;     // no page can hold the text (not hex, longer than a page, ...)
    };

    FindAll(zPeek& viewer, ViewSurface& surface, FileHandles& files, EventPump& pump);

    // Counts every match (overlapping ones too) of the Locate text, a Hex match possibly starting at a
    // byte's second digit, listing the first keep. Lets events run as a search does; Stop (the viewer's)
    // or stop() ends it early. A read that fails ends it with the program's message and the observer told
    // where. Nothing without a file, for an empty text, or when another file was opened meanwhile.
    std::optional<Result> run(SearchKind kind, std::size_t keep = 100000);
    // The same for every match of pattern (Locate > Find's; a regular expression's as re.finditer finds
    // them, not overlapping); nothing for one that cannot be used.
    std::optional<Result> run(const FindPattern& pattern, std::size_t keep = 100000);
    void stop() { m_stop = true; }
    // Whether a count runs (this call comes from one of its pauses).
    bool running() const { return m_running > 0; }

private:
    // One round of a count to a deadline: moves at to where it got, and tells whether that is the end.
    using Round = std::function<bool(std::int64_t& at)>;
    // Runs rounds with pauses until the end, Stop or stop(), and says how the count ended in result;
    // false when another file was opened meanwhile.
    bool count(const Round& round, bool impossible, Result& result);

    zPeek& m_viewer;
    ViewSurface& m_surface;
    FileHandles& m_files;
    EventPump& m_pump;
    bool m_stop = false;
    int m_running = 0;
};

}  // namespace zpeek
