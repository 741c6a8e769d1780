#pragma once

// src/core/viewer: the viewer module and what it stands on. zPeek owns the one ViewerState and runs the
// page reader, opening, the scroll model, the two searches, paging, Go To and F5 against the services it
// is given (ViewSurface, FileHandles, Services.h); RowText and StatusText make its texts. No Qt: the
// window realises the surface, and the tests a fake of it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FileHandles.h"
#include "PageScanner.h"
#include "ScopedCount.h"
#include "SearchPattern.h"
#include "Services.h"
#include "ViewSurface.h"
#include "ViewerState.h"

namespace zpeek {

// How often a running search lets pending events run.
struct SearchPacing {
    bool everyPage = false;                  // after every page, as the plain page walk does
    std::chrono::milliseconds interval{20};  // otherwise after about this long
    std::size_t scanBlock = 8 << 20;         // bytes the fast scan examines at a time on each thread
    unsigned threads = 2;                    // 2: the scan uses both cores
    std::size_t readChunk = 256 << 10;       // bytes each thread reads at a time
};

// The viewer module: owns the ViewerState and runs every viewer procedure against the services it is
// given. All calls come on one thread; a search lets other calls run inside its pauses.
// Beyond the viewer's own procedures it keeps only what needs its page and search state: paging, Previous,
// where a search landed, and whether the file still is what the page shows. Work that only reads the
// file through it (Find all, the tools) is a class of its own beside it.
class zPeek {
public:
    // The last page start whose every position ReadPos, a double, still holds exactly.
    static constexpr std::int64_t kMaxStart = (std::int64_t{1} << 53) - kPageSize;

    zPeek(ViewSurface& surface, FileHandles& files, MessageBox& messages, EventPump& pump,
          OpenRecorder& recorder);

    ViewerState& state() { return m_state; }
    const ViewerState& state() const { return m_state; }
    void setThousandsSeparator(std::string sep) { m_sep = std::move(sep); }
    // Also makes a new scanner for the next search.
    void setPacing(SearchPacing pacing) {
        m_pacing = pacing;
        m_scanner.reset();
    }

    // Page reader. ReadPage throws FileError when FileNo names no open file, ReadError when the read
    // fails, and
    // when ReadPos lies within the file but past the positions a double holds exactly (2^53 - 800);
    // it has blanked the rows by then.
    void ReadPage();
    // Writes the 24 row boxes from the rows, then ByteOffset (the last position, or "EOF" once the page
    // reaches the end) and LOFile (the length); throws FileError when no file is open.
    void ShowPage();
    // 1-based position of the last byte the latest page read covered; the file's length when that
    // read ran past the end.
    std::int64_t lastPosition() const { return m_lastPos; }
    // Length of the file on view, asked afresh; throws FileError when no file is open.
    std::int64_t fileLength();
    // Whether the latest page read reached the end of the file: its last position is at or past length,
    // or the read got fewer bytes than a page although the file then reported more.
    bool atEnd(std::int64_t length) const;

    // Opens path under a new handle and names it in the caption and the recent files. On failure it
    // shows the open error and leaves the file on view as it was; returns whether it opened.
    bool OpenFile(const std::string& path);
    // Resets the position state and shows the first page; reports its own failures.
    void fileOK();
    // The open command: OpenFile, then fileOK when the open succeeded.
    // Returns whether the file opened.
    bool openAndShow(const std::string& path);

    // Scroll-bar notifications. The focus ones only record which bar holds the focus.
    void BlobsGotFocus() { m_state.BlobsFocus = 1; }
    void BlobsLostFocus() { m_state.BlobsFocus = 0; }
    void BytesGotFocus() { m_state.BytesFocus = 1; }
    void BytesLostFocus() { m_state.BytesFocus = 0; }
    // Move ReadPos by the bar's value, line the other bar up and show the page there. They do nothing
    // without a file; a file error ends them quietly.
    void BlobsScroll();
    void BytesScroll();
    // The same, but only while that bar holds the focus: a change made by code to the other bar runs nothing.
    void BlobsChange();
    void BytesChange();
    // Chooses the bytes per Blobs step for the file's length and sets the Blobs Max to fit; throws
    // FileError without a file.
    void ComputeBlobSize();
    // Lines both bars up with ReadPos after a search; does nothing without a file.
    void SyncScrollBars();

    // Locate commands. They do nothing until a file is open; a file error ends them quietly. A search
    // during whose pause another file was opened ends at once, leaving the new file's display alone.
    void mnuAscii();
    void mnuHex();
    void mnuNext();
    void mnuStop();
    // Go To: shows the page that starts at the 1-based offset text names (see parseOffset) and lines
    // both bars up with it as a search does. A running search is stopped first, as Stop does. An offset
    // that is not one, or lies outside the file, gets a message instead; nothing happens without a file,
    // and a file error ends it quietly.
    void GoTo(const std::string& text);
    // How many times Stop was given with a file open: work beside the viewer (Find all) ends when it
    // changes.
    std::uint64_t stops() const { return m_stops; }
    // Ends every running search at its next test, for when the program itself is ending.
    void stopSearches() { m_state.SearchMode = 0; }
    // Whether a search is running (this call comes from one of its pauses).
    bool searching() const { return m_searches > 0; }
    // Who is told how searches go; none by default.
    void setSearchObserver(SearchObserver* observer) { m_observer = observer; }
    SearchObserver* searchObserver() const { return m_observer; }
    const SearchPacing& pacing() const { return m_pacing; }
    // The scanner every search, Find all and Previous uses, made at the first one for the pacing and
    // kept, with its thread and buffers, for the next. Held by a search while it runs, so a new pacing
    // set in its pause does not take it away.
    std::shared_ptr<PageScanner> scanner();
    // Ends a command whose read failed at 0-based offset: the program's message for a file that cannot
    // be read, and the observer told where.
    void readFailed(std::int64_t offset);

    // Paging: one page (800 bytes) on or back, the first page, the last page (the one ending at the end
    // of the file), and a move by delta bytes (the wheel). Each shows the page and lines both bars up
    // with it as Go To does, stops a running search first, and never goes before the first page or past
    // the last one. Nothing happens without a file; a file error ends them quietly.
    void PageDown() { showNear(m_pageStart + kPageSize); }
    void PageUp() { showNear(m_pageStart - kPageSize); }
    void FirstPage() { showNear(1); }
    void LastPage() { showNear(INT64_MAX); }
    void moveBy(std::int64_t delta) { showNear(m_pageStart + delta); }

    // How many files have been opened so far: a list made for one file tells by it that another came.
    std::uint64_t opens() const { return m_opens; }
    // The path the file on view was opened by; empty without one.
    const std::string& path() const { return m_path; }
    // Shows the page that starts at the byte of 0-based offset, as a search landing there would, and
    // highlights its first group; the bars follow.
    void showMatch(std::int64_t offset);
    // Previous (Shift+F3): the nearest match of the last search's kind that starts before the page on
    // screen, shown as a search started just before it would land and highlight. Nothing before any
    // search. It runs as a search does (searching() holds, Stop ends it, the observer hears its
    // progress), and the observer hears NoneBefore when no match starts before the page.
    void mnuPrevious();

    // The file's length now, when it or the file's modification time differs from what the page on
    // screen was shown with; nothing when it does not, or without a file.
    std::optional<std::int64_t> changedLength();
    // How the file at the shown path differs from the page on screen: its length or modification time
    // changed (Changed, with its length now), another file took its place (Replaced), or no file is there
    // any more (Deleted). Nothing when it is as shown, or without a file.
    struct FileChange {
        enum class Kind { Changed, Replaced, Deleted };
        Kind kind = Kind::Changed;
        std::int64_t length = 0;
        bool sameLength = false;  // Changed, and as long as the page on screen was shown with
    };
    std::optional<FileChange> fileChange();
    // F5: reads the page on screen again, or, where another file took the path's place, opens the path
    // again; either way it shows the page at the same position, or the last page where the file is
    // shorter now, and the bars follow. A path with no file left keeps the file on view as its open
    // descriptor reads it (fileChange() still tells Deleted); once a file is at the path again, F5 reads
    // that. Another file that cannot be opened gets the open error, and the view is emptied. A running
    // search is stopped first.
    void Reload();
    // How many times F5 has read the file again: a result worked out before it is one of an older read.
    std::uint64_t reloads() const { return m_reloads; }

    // The bytes the match the latest search, Next or Previous landed on covers: its 0-based offset and
    // length. Nothing before any search, or when the latest one found nothing.
    struct Span {
        std::int64_t offset = 0, length = 0;
    };
    std::optional<Span> landedMatch() const;

    // The 0-based file offset of byte index (0..799) of the page on view; nothing when no page was read
    // or the page holds no byte there (past the end of the file).
    std::optional<std::int64_t> offsetOf(int index) const;
    // Up to n bytes of the file on view from 0-based offset, read afresh: fewer where the file ends,
    // none without a file or on a read error.
    std::vector<std::uint8_t> bytesAt(std::int64_t offset, std::size_t n);

private:
    void blobsProcedure();
    void bytesProcedure();
    void setBar(Bar bar, double value);
    void bytesToEnd();
    void bytesToStart();
    void blobsToReadPos();
    void search(SearchKind kind);
    void searchLoop(SearchKind kind);
    void highlight(SearchKind kind);
    void highlightRow(int group);
    void showResult(SearchKind kind);
    void readAndShow();
    void showNear(std::int64_t start);
    // Moves of the user's own (Go To, paging, a picked match) end a running search first, as Stop does:
    // the search would otherwise carry on from the new page.
    void stopRunningSearch();
    // Shows the page that starts at 1-based start and lines both bars up with it.
    void showFrom(std::int64_t start);
    // Closes the file on view and blanks the page and its captions, as before any file was opened.
    void forgetFile();
    // The last match starting before 0-based limit, scanning back with pauses; reached tells how far
    // back it got when stopped.
    std::optional<std::int64_t> lastMatchBefore(const SearchPattern& pattern, std::int64_t limit,
                                                std::int64_t& reached);
    std::string_view examinedText(SearchKind kind) const;
    // Runs a command whose file errors end it quietly, so the program goes on.
    template <typename F>
    void guarded(F&& f) {
        try {
            f();
        } catch (const std::exception&) {
        }
    }
    // The same for a command that reads the file through (a search, Next, Previous): a read that fails
    // ends it with the program's message for a file that cannot be read, and the observer told where.
    template <typename F>
    void readingGuarded(F&& f) {
        try {
            f();
        } catch (const ReadError& e) {
            readFailed(e.offset());
        } catch (const std::exception&) {
        }
    }

    ViewSurface& m_surface;
    FileHandles& m_files;
    MessageBox& m_messages;
    EventPump& m_pump;
    OpenRecorder& m_recorder;
    ViewerState m_state;
    std::int64_t m_lastPos = 0;
    std::size_t m_pageBytes = 0;  // bytes the latest page read got
    bool m_shortRead = false;     // it got fewer than the file's length said were there
    std::string m_sep = ",";
    std::int64_t m_pageStart = 1;  // 1-based start of the latest page read
    SearchObserver* m_observer = nullptr;
    std::int64_t m_shownLength = -1;    // the length and modification time the page on screen was shown
    std::int64_t m_shownModified = -1;  // with
    std::uint64_t m_stops = 0;
    std::uint64_t m_reloads = 0;
    std::uint64_t m_opens = 0;  // files opened so far: a search tells by it that its file was replaced
    std::string m_path;         // the path the file on view was opened by
    int m_searches = 0;         // searches running, nested in each other's pauses
    SearchPacing m_pacing;
    std::shared_ptr<PageScanner> m_scanner;
    // Where the latest search landed: the match's first byte, and the text unit it starts at there.
    struct Landed {
        std::int64_t offset = 0;
        unsigned unit = 0;
        SearchKind kind = SearchKind::Ascii;
    };
    std::optional<Landed> m_landed;
};

}  // namespace zpeek
