#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "FindPattern.h"

namespace zpeek {

class EventPump;
class FileHandles;
class zPeek;

// Locate > Find's search: the first match of a pattern at or after a place in the file on view, or the
// last one before it, found with pauses as a search runs and shown as a search's landing is. It stands
// beside the viewer and uses only its public side.
class PatternFind {
public:
    struct Match {
        std::int64_t offset = 0;  // 0-based
        std::int64_t length = 0;
    };

    PatternFind(zPeek& viewer, FileHandles& files, EventPump& pump);

    // Forward: the first match that starts at 0-based offset from or later; backward: the last one that
    // starts before from (for a regular expression, as matches go from a little before it). A match found
    // is shown (its page, highlighted as a search's) and returned, and the observer hears Found;
    // otherwise it hears EndOfFile (forward), NoneBefore (backward) or Stopped. Stop (the viewer's) or
    // stop() ends it in a pause; a read that fails ends it with the program's message. Nothing without a
    // file, for a pattern that cannot be used, or when another file was opened meanwhile (the observer
    // hears nothing then).
    std::optional<Match> find(const FindPattern& pattern, std::int64_t from, bool forward);
    void stop() { m_stop = true; }
    // Whether a find runs (this call comes from one of its pauses, or from the observer it tells).
    bool running() const { return m_running > 0; }
    // The match the latest find landed on; nothing when it found none.
    const std::optional<Match>& landed() const { return m_landed; }

private:
    // One way of looking: the match found, or nothing with reached how far it got.
    using Look = std::function<std::optional<Match>(std::int64_t from, std::int64_t& reached)>;
    Look forwardLook(const FindPattern& pattern);
    Look backwardLook(const FindPattern& pattern);
    // A pause between rounds; false when the find must end (stopped, or another file opened).
    bool pause(std::int64_t examined, std::int64_t length);

    zPeek& m_viewer;
    FileHandles& m_files;
    EventPump& m_pump;
    std::optional<Match> m_landed;
    std::uint64_t m_opens = 0, m_stops = 0;
    bool m_stop = false;
    int m_running = 0;
};

}  // namespace zpeek
