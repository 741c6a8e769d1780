#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "FileHandles.h"
#include "RegexMachine.h"
#include "RegexPattern.h"
#include "ScanWorker.h"

namespace zpeek {

// A regular expression's matches in a file, one after another as re.finditer finds them from a place on:
// a piece at a time to a deadline, so the caller can pause between. In a long run of zeros (a hole of a
// sparse file) the matches repeat, and they are counted there without reading it.
class RegexScan {
public:
    using Clock = std::chrono::steady_clock;
    struct Match {
        std::int64_t offset = 0;  // 0-based
        std::int64_t length = 0;
        friend bool operator==(const Match&, const Match&) = default;
    };
    // What a run found: every match counted, the first keep listed, and the last; stop: a match that
    // starts at or after it ends the scan uncounted; first: the first match ends it.
    struct Found {
        std::int64_t count = 0;
        std::vector<Match> listed;
        std::size_t keep = 100000;
        std::optional<Match> last;
        std::int64_t stop = INT64_MAX;
        bool first = false;
        // The first kHead matches found, listed or not (where none was counted without them).
        static constexpr std::size_t kHead = 64;
        std::vector<Match> head;
    };

    // A scan of the file under no from 0-based offset from on. pieceSize: bytes one thread scans at a
    // time (tests make it small). threads: 2 scans two pieces at once, on a thread of the scan's own
    // besides the caller's, while the file's bytes are in memory.
    RegexScan(std::shared_ptr<const RegexPattern> regex, FileHandles& files, int no, std::int64_t from,
              std::size_t pieceSize = 4 << 20, unsigned threads = 1);
    ~RegexScan();

    // Scans on until the deadline, the end of the file (length) or the end found asks for, adding what it
    // finds. Returns true when the scan is over. Read errors are thrown.
    bool run(std::int64_t length, Clock::time_point deadline, Found& found);
    // Every match that starts before this offset has been found.
    std::int64_t reached() const { return m_pos; }
    // The bytes looked at one by one so far: those RE2 was given and those a followed match stepped
    // through (a run of zeros counts once); what makes the scan's time, beside the quick scan.
    std::int64_t lookedAt() const;

    // The last match that starts before offset before, found by scanning on from stretch bytes before it,
    // then from further and further back, until one is found or the deadline comes: nothing then, with
    // reached the offset from which on every start below before was tried. Matches that overlap earlier
    // ones are judged from where that scan began.
    static std::optional<Match> lastBefore(std::shared_ptr<const RegexPattern> regex, FileHandles& files,
                                           int no, std::int64_t before, std::int64_t length,
                                           Clock::time_point deadline, std::int64_t& reached,
                                           std::int64_t stretch = 1 << 20);

private:
    // A match followed past its window (followMatch), where the deadline left it.
    struct Following {
        std::int64_t start = -1;       // where the match starts; -1: none
        std::int64_t at = 0;           // the next byte to step on
        std::int64_t end = -1;         // where the best match found so far ends
        int state = 0;                 // the machine's state before the byte at at
        std::uint64_t generation = 0;  // of the machine's table, in which state is known
    };
    // What one thread scans with: its buffer and its room for the quick scan. On cache lines of its own,
    // apart from the other thread's.
    struct alignas(64) Lane {
        explicit Lane(const RegexPattern& regex);
        ~Lane();
        RegexPattern::Scratch scratch;
        std::vector<std::uint8_t> buffer;
        std::vector<std::int64_t> pending;      // where matches may end, not yet looked at
        std::uint64_t looked = 0;               // how many of them were looked at
        std::int64_t work = 0;                  // bytes RE2 was given since the clock was looked at
        std::int64_t lookedAt = 0;              // bytes RE2 was given or a followed match stepped through
        std::unique_ptr<RegexMachine> machine;  // made when a match first runs past its window
        std::unique_ptr<RegexMachine> search;   // and when one may begin before it, to find its end
        std::unique_ptr<RegexMachine> back;     // and its start
        std::vector<std::uint8_t> ahead;        // the bytes they step through
        Following following, searching, backwards;
        bool neededFloor = false;       // the last piece looked for a match back to the floor it was given
        std::int64_t budget = 4 << 20;  // how far a followed match may still look past its last end
        std::int64_t reachedAt = 0, lastEnd = 0;  // where the last run of a machine stopped, its last end
        std::int64_t followedTo = 0;              // where the last match followed was looked at to
        std::vector<std::uint64_t> marks,
            starts;  // the bytes of a class, and where a sequence starts, a bit each
        std::int64_t runStart = -1, runReached = 0;  // a run of a class's bytes known from one to the other
        const std::uint8_t* held = nullptr;  // the file's bytes [heldFrom, heldTo), which the scan holds
        std::int64_t heldFrom = 0, heldTo = 0;
    };
    // Bytes read at a time, so that they stay in the core's cache while they are scanned.
    static constexpr std::size_t kChunk = 256 << 10;
    // How a piece's scan ended: the piece done, found asking for no more, or the deadline come (where
    // matches lie so close together that looking at them takes long).
    enum class Ended { Piece, Found, Deadline };
    // Scans from pos to pieceEnd, moving pos on past what it has found, and floor to the end of the last
    // match (where a long match found later may begin).
    Ended scanPiece(Lane& lane, std::int64_t& pos, std::int64_t& floor, std::int64_t pieceEnd,
                    std::int64_t length, Found& found, Clock::time_point deadline) const;
    // scanPiece for an expression of one byte class, whose every byte is a match: no engine is asked.
    Ended scanClass(Lane& lane, const ByteClass& bytes, std::int64_t& pos, std::int64_t& floor,
                    std::int64_t pieceEnd, std::int64_t length, Found& found,
                    Clock::time_point deadline) const;
    // scanPiece for a sequence of byte classes: the bytes are marked by class and the matches' starts
    // found from the marks, many at a time where they lie side by side.
    Ended scanSequence(Lane& lane, const RegexPattern::Sequence& sequence, std::int64_t& pos,
                       std::int64_t& floor, std::int64_t pieceEnd, std::int64_t length, Found& found,
                       Clock::time_point deadline) const;
    // scanPiece for a byte class repeated: each run of the class's bytes makes its matches.
    Ended scanRun(Lane& lane, const RegexPattern::Run& run, std::int64_t& pos, std::int64_t& floor,
                  std::int64_t pieceEnd, std::int64_t length, Found& found, Clock::time_point deadline) const;
    // Where the run that lane.runStart begins ends, or until if it goes on that far, read on from
    // lane.runReached (holes passed at once where the class has the zero byte); nothing when the deadline
    // came first, where the next call goes on.
    std::optional<std::int64_t> runEnd(Lane& lane, const ByteClass& bytes, std::int64_t until,
                                       Clock::time_point deadline) const;
    // Two pieces at once: the second one's scan, begun as if no match ran into it, is done again where
    // one did; where the deadline cuts both short, both go on from there at the next call. False when
    // found asks for no more.
    bool scanTwo(std::int64_t length, Found& found, Clock::time_point deadline);
    // Scans one piece where two cannot be (a hole near, one thread, bytes not in memory), and says as
    // scanTwo does; otherwise begins the second piece and says nothing.
    std::optional<bool> scanOneOrBegin(std::int64_t length, Found& found, Clock::time_point deadline);
    // Where the first piece's last match ran into the second piece: keeps in second those of its matches
    // from the first that the scan from the first piece's end (m_pos) would find too, and returns true;
    // false where no such match is known (the second piece must be scanned again).
    bool takeFromSync(const Found& found, Found& second, std::int64_t secondStart) const;
    // A part of found, for one piece: room for what found may still list, the same stop and first.
    static Found partOf(const Found& found);
    // Adds a piece's part to found.
    static void addPart(Found& found, Found& part);
    // Where the bytes before m_pos and long after it are zeros: counts the matches that repeat there and
    // moves on to near the end of the zeros. False when found asks for no more.
    bool skipZeros(std::int64_t length, Found& found);
    // Adds a match; false when found asks for no more.
    static bool add(const Match& m, Found& found);
    // The end of the match that starts at start and runs past its window, followed through the file
    // (holes and runs of zeros at once); nothing when the deadline came first, where the next call for
    // the same start goes on.
    std::optional<std::int64_t> followMatch(Lane& lane, std::int64_t start, std::int64_t length,
                                            Clock::time_point deadline) const;
    // The end of the first match (by the leftmost-first rule) that begins at or after from; -1 where none
    // does. Nothing when the deadline came first, where the next call from the same place goes on.
    std::optional<std::int64_t> nextEnd(Lane& lane, std::int64_t from, std::int64_t length,
                                        Clock::time_point deadline) const;
    // Steps f's machine through n bytes, or until it has looked ahead bytes past the last match end it
    // met; false once no thread is left.
    static bool stepThrough(Lane& lane, RegexMachine& machine, Following& f, const std::uint8_t* bytes,
                            std::size_t n, std::int64_t ahead);
    // Runs machine on from start through the file until no thread is left: where the last match it met
    // ends (-1: none). Nothing when the deadline came first; f keeps where it got to.
    // ahead: how far past the last match end met it may look for a better one before it stops there.
    std::optional<std::int64_t> runOn(Lane& lane, RegexMachine& machine, Following& f, std::int64_t start,
                                      std::int64_t length, Clock::time_point deadline,
                                      std::int64_t ahead = INT64_MAX) const;
    // Where the match that ends at end and may begin before its window begins: the first offset, not
    // before floor, from which the expression matches up to end. Nothing when the deadline came first,
    // where the next call for the same end goes on.
    std::optional<std::int64_t> findStart(Lane& lane, std::int64_t end, std::int64_t floor,
                                          std::int64_t length, Clock::time_point deadline) const;
    // Steps a followed match on n zero bytes, forwards (step 1) or backwards (-1); false once no thread
    // is left.
    static bool followZeros(RegexMachine& machine, Following& f, std::int64_t n, int step = 1);
    // Steps a followed match on the byte at run[0], and on as many of the zeros after it (of most bytes
    // there, going by step) as leave its state the same; how many bytes it passed, live false once no
    // thread is left.
    static std::size_t passBytes(RegexMachine& machine, Following& f, const std::uint8_t* run,
                                 std::size_t most, int step, bool& live);

    std::shared_ptr<const RegexPattern> m_regex;
    FileHandles& m_files;
    int m_no;
    std::int64_t m_pos;
    std::int64_t m_floor;  // where the last match ended, or the scan began
    std::size_t m_pieceSize;
    std::unique_ptr<Lane> m_lanes[2];
    std::unique_ptr<ScanWorker> m_worker;  // only with two threads
    // The piece the worker scans beside the first, kept where the deadline cut both short, so that the
    // next run goes on with it rather than scanning it again; on cache lines of its own, since the worker
    // writes it at every match.
    struct alignas(64) SecondPiece {
        bool active = false;
        std::int64_t start = 0, end = 0;  // the piece
        std::int64_t pos = 0, floor = 0;  // where its scan goes on from, and where its last match ended
        bool neededFloor = false;         // its scan looked for a match back to the piece's start
        Ended ended = Ended::Piece;
        Found found;
    };
    std::unique_ptr<SecondPiece> m_second;
    bool m_over = false;
};

}  // namespace zpeek
