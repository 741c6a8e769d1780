#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ByteRange.h"
#include "FindAll.h"
#include "FindPattern.h"
#include "ViewedFile.h"

namespace zpeek {

class FindAllPanel;
struct ToolContext;

// Wires Locate > Find All to its panel: counts and lists the matches, tells how the count ended, lets
// go of a list made for another file, and shows a picked match.
class FindAllController {
public:
    explicit FindAllController(const ToolContext& tools);

    // A page was shown: a list of another file than now (another file, F5, a new length) goes.
    void pageShown(const ViewedFile& now);
    // Whether a count runs, and a stop for it.
    bool running() const { return m_count.running(); }
    void stop() { m_count.stop(); }
    FindAllPanel* panel() const { return m_panel; }

    // A pattern Find All counts instead of the Locate text (Locate > Find's), and how it is named.
    struct Counted {
        FindPattern pattern;
        std::string text;
        std::string what;  // what it looks for, in words, as the panel names it
    };
    // Counts and lists the matches of a Find's pattern, each listed with its bytes.
    void findAll(const Counted& find);
    // The pattern Locate > Find All counts: a Find's, when a Find ran last; nothing for the Locate text.
    std::function<std::optional<Counted>()> findPattern;

    // The user picked the match at 0-based offset covering length bytes; the page shows it.
    std::function<void(std::int64_t offset, std::int64_t length)> onPicked;
    // The user asked for the listed matches to be bookmarked: their spans, and the text they match.
    std::function<void(const std::vector<RangeSpan>& spans, const std::string& text)> onBookmarkAll;
    // The count began or ended (Esc stops it only meanwhile).
    std::function<void()> onRunning;

private:
    // Counts what the menu asks for: a Find's pattern where findPattern gives one, else the Locate text.
    void menuFindAll();
    void count(const Counted& counted, bool hex, bool matchBytes);
    // The Locate text as the panel's kind takes it.
    Counted locateText() const;
    // What the list holds the matches of: the Locate text before any count.
    Counted listed() const;
    // The bytes the listed match at hit covers.
    std::int64_t spanOf(const FindPattern& pattern, const PageScanner::Hit& hit) const;

    const ToolContext& m_tools;
    FindAllPanel* m_panel;
    FindAll m_count;
    ResultOwner m_result;
    std::optional<Counted> m_counted;     // what the list holds the matches of
    std::vector<std::int64_t> m_lengths;  // each listed match's length, for a regular expression's
};

}  // namespace zpeek
