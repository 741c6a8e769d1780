#pragma once

#include <functional>
#include <optional>
#include <string>

#include "FindAllController.h"
#include "FindDialog.h"
#include "FindHistory.h"
#include "PatternFind.h"

namespace zpeek {

struct ToolContext;
struct ViewedFile;

// Wires Locate > Find: asks for the pattern, runs the search it asks for, keeps the patterns of each
// kind, repeats the Find on F3 and Shift+F3 until an Ascii or Hex search runs, and tints the matches on
// every page shown meanwhile.
class FindController {
public:
    explicit FindController(const ToolContext& tools);

    // Whether a Find runs, and a stop for it.
    bool running() const { return m_find.running(); }
    void stop() { m_find.stop(); }
    // Whether a Find ran since the last Ascii or Hex search: then F3, Shift+F3 and Find All take its
    // pattern.
    bool repeats() const { return m_pattern.has_value(); }
    // F3 (forward) or Shift+F3: the next match after the one landed on (after the page's start, when
    // that is not on the page), or the one before it. Nothing unless repeats().
    void repeat(bool forward);
    // The latest Find's pattern, while repeats().
    std::optional<FindAllController::Counted> counted() const;
    // The match the Find that runs or ran last landed on.
    const std::optional<PatternFind::Match>& landed() const { return m_find.landed(); }
    // A page was shown: its matches are tinted.
    void pageShown();

    // Asks what to find, the last request shown; nothing when the user closes the dialog. Tests
    // replace it.
    std::function<std::optional<FindChoice>(const FindRequest& last)> ask;
    // The user asked for every match to be counted and listed.
    std::function<void(const FindAllController::Counted&)> onFindAll;

private:
    void find();
    // Finds from 0-based offset from on, or before it, and tints the page then on view.
    void run(std::int64_t from, bool forward);
    // The other searches take over F3 and Shift+F3, and their pages lose the tint.
    void forget();
    void tint();
    // Calls mark with each match of the regular expression that starts in [from, to).
    void tintRegex(std::int64_t from, std::int64_t to,
                   const std::function<void(std::int64_t, std::int64_t)>& mark);

    const ToolContext& m_tools;
    PatternFind m_find;
    FindHistory m_history;
    FindRequest m_last;  // as the dialog showed it last, its text as typed
    std::optional<FindPattern> m_pattern;
    std::optional<PatternFind::Match> m_current;  // the match a Find landed on last
    std::string m_label;                          // what the count names the pattern by
};

}  // namespace zpeek
