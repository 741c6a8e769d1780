#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Services.h"

namespace zpeek {

class frmEditor;
class zPeek;

// The status bar: on the left what the pointer is over, how a search or a long task goes, and notices;
// on the right the file's length. A line of a search, a task or a notice stays until the pointer names a
// byte or another line comes; one about another file goes when that file is shown.
class StatusLine : public SearchObserver {
public:
    StatusLine(zPeek& viewer, frmEditor& window, std::function<std::string()> separator);

    // Puts a line that stays; an empty text clears the line.
    void say(const QString& text);
    // Clears the line only while it still says text.
    void unsay(const QString& text);
    // The pointer is over byte index of the page, or over none (-1).
    void pointerAt(int index);
    // A page was shown of a file of length bytes (nothing: no file): the length, the line's file, and the
    // byte the pointer is over now.
    void pageShown(std::optional<std::int64_t> length);
    // Whether a line that stays is shown.
    bool holding() const { return m_holding; }

    // Whether a search or a count runs, whose own line a line about another file waits for.
    std::function<bool()> busy;
    // After a search landed on the match at 0-based offset; after any search or Find all ended.
    std::function<void(std::int64_t offset)> onFound;
    std::function<void()> onEnded;
    // The field of the structure shown whose bytes hold offset, named after the pointer's byte.
    std::function<std::optional<std::string>(std::int64_t offset)> fieldAt;

    void searchStarted(std::int64_t from) override;
    void searchProgress(std::int64_t examined, std::int64_t length) override;
    void searchEnded(End how, std::int64_t offset) override;

private:
    zPeek& m_viewer;
    frmEditor& m_window;
    std::function<std::string()> m_separator;
    bool m_holding = false;
    int m_pointer = -1;        // the byte of the page the pointer is over
    QString m_pointerLine;     // and the line that named it
    std::uint64_t m_open = 0;  // the open of the file the line was last about
    std::chrono::steady_clock::time_point m_searchStarted;
    std::int64_t m_searchFrom = 0;
};

}  // namespace zpeek
