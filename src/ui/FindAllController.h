#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ByteRange.h"

namespace zpeek {

class StatusLine;
class frmEditor;
class zPeek;

// Wires Locate > Find All to its panel: counts and lists the matches, tells how the count ended, lets
// go of a list made for another file, and shows a picked match.
class FindAllController {
public:
    FindAllController(zPeek& viewer, frmEditor& window, StatusLine& status,
                      std::function<std::string()> separator);

    // A page was shown: a list of another file goes.
    void pageShown();

    // The user picked the match at 0-based offset covering length bytes; the page shows it.
    std::function<void(std::int64_t offset, std::int64_t length)> onPicked;
    // The user asked for the listed matches to be bookmarked: their spans, and the text they match.
    std::function<void(const std::vector<RangeSpan>& spans, const std::string& text)> onBookmarkAll;
    // The count began or ended (Esc stops it only meanwhile).
    std::function<void()> onRunning;

private:
    void findAll();

    zPeek& m_viewer;
    frmEditor& m_window;
    StatusLine& m_status;
    std::function<std::string()> m_separator;
    std::uint64_t m_listedOpen = 0;  // the open of the file the list belongs to (0: none)
};

}  // namespace zpeek
