// Locate > Find's search through the viewer: the nearest match either way, shown as a search's landing,
// what the observer hears, and a find stopped or overtaken in a pause.
#include <gtest/gtest.h>

#include <random>

#include "FindPattern.h"
#include "PatternFind.h"
#include "Viewer.h"

namespace zpeek::test {
namespace {

// A text that makeFindPattern refuses fails the test here with its error, yet the pattern is still
// returned and the caller runs on with it.
FindPattern patternOf(const std::string& text, FindKind kind = FindKind::HexWildcards) {
    FindRequest request;
    request.text = text;
    request.kind = kind;
    FindPattern pattern = makeFindPattern(request);
    EXPECT_TRUE(pattern.usable()) << text << ": " << pattern.error;
    return pattern;
}

// Random bytes with "MZ??PE" planted at the given offsets, and a hole of zeros in the middle.
std::string plantedFile(const std::vector<std::size_t>& at) {
    // The fixed seed gives the same bytes on every run, so a failure repeats.
    std::mt19937 random(7);
    std::string file(300000, '\0');
    // The zeros fill 100000 up to but not including 200000; no random number is drawn for them.
    for (std::size_t i = 0; i < file.size(); ++i)
        if (i < 100000 || i >= 200000) file[i] = static_cast<char>(random() % 200);  // no 'M'..'Z' run of it
    // An offset must be at most 299994: the six bytes then end exactly at 300000, and a later one
    // would make the file longer.
    for (const std::size_t a : at) file.replace(a, 6, std::string("MZ\x01\x02PE", 6));
    return file;
}

TEST(PatternFind, LandsOnTheNearestMatchEitherWayAsASearchDoes) {
    // In turn: the file's first byte, a match across offset 4096, one running from the random
    // bytes into the zeros (99998 to 100003), one amid the zeros, and one ending on the last byte.
    const std::vector<std::size_t> planted{0, 4095, 99998, 150000, 299994};
    const std::string file = plantedFile(planted);
    // The same matches as bytes with wildcards and as a regular expression.
    const FindPattern patterns[] = {patternOf("4D 5A ?? ?? 50 45"), patternOf("MZ..PE", FindKind::Regex)};
    // Every match of the pattern, worked out from the bytes alone.
    std::vector<std::int64_t> starts;
    for (std::size_t a = 0; a + 6 <= file.size(); ++a)
        if (file.compare(a, 2, "MZ") == 0 && file.compare(a + 4, 2, "PE") == 0)
            starts.push_back(static_cast<std::int64_t>(a));
    // Fails if the random bytes happen to form a match of their own, or if a planted one is lost.
    ASSERT_EQ(starts.size(), planted.size());
    const struct {
        // Forward takes a match starting at from itself, backward only one starting before it:
        // from 299994 back the answer is 150000, from 300000 back it is 299994. A from past the
        // end, 5000000, still finds the last match.
        std::int64_t from;
        bool forward;
    } cases[] = {{0, true},       {1, true},       {4095, true},    {4096, true},    {150001, true},
                 {299994, true},  {299995, true},  {0, false},      {1, false},      {4096, false},
                 {150000, false}, {300000, false}, {299994, false}, {5000000, false}};
    for (const auto& c : cases)
        for (const FindPattern& pattern : patterns) {
            // A new viewer for each find, so that the observer's list holds this find's ending
            // alone.
            Viewer v;
            v.z.setPacing(SearchPacing{false, std::chrono::milliseconds(0), 4096, 2, 1024});
            v.z.setSearchObserver(&v.observer);
            v.open(file);
            PatternFind find(v.z, v.files, v.pump);
            std::optional<std::int64_t> want;
            // As starts ascends, forward keeps the first that fits and backward overwrites want
            // until the last that fits. From 4096 that gives 99998 forward and 4095 backward.
            for (const std::int64_t s : starts)
                if (c.forward ? s >= c.from && !want : s < c.from) want = s;
            const auto got = find.find(pattern, c.from, c.forward);
            const std::string where = "from " + std::to_string(c.from) + (c.forward ? " on" : " back") +
                                      (pattern.regex ? " (regex)" : "");
            // These two must stop the test on failure, since got and ended[0] are read below.
            ASSERT_EQ(got.has_value(), want.has_value()) << where;
            ASSERT_EQ(v.observer.ended.size(), 1u) << where;
            if (want) {
                EXPECT_EQ(got->offset, *want) << where;
                EXPECT_EQ(got->length, 6) << where;
                EXPECT_EQ(find.landed()->offset, *want) << where;
                // Shown as a search's landing: the page starts at the match, its first group highlighted.
                EXPECT_EQ(v.z.offsetOf(0), *want) << where;
                EXPECT_EQ(v.observer.ended[0].first, SearchObserver::End::Found) << where;
                EXPECT_EQ(v.observer.ended[0].second, *want) << where;
            } else {
                // With no match nothing counts as landed on, and the ending told depends on the
                // direction.
                EXPECT_FALSE(find.landed()) << where;
                EXPECT_EQ(v.observer.ended[0].first,
                          c.forward ? SearchObserver::End::EndOfFile : SearchObserver::End::NoneBefore)
                    << where;
            }
        }
}

TEST(PatternFind, StoppedOrOvertakenInAPause) {
    // Neither direction can finish early with a match: forward from 0 the only one lies at the
    // very end, and backward from 299990 it starts too late to count.
    const std::string file = plantedFile({299994});
    const FindPattern patterns[] = {patternOf("4D5A????5045"), patternOf("MZ..PE", FindKind::Regex)};
    const struct {
        const char* name;
        std::function<void(Viewer&, PatternFind&)> inPause;
        bool heard;  // the observer hears how it ended
    } cases[] = {
        {"Stop", [](Viewer& v, PatternFind&) { v.z.mnuStop(); }, true},
        {"Esc", [](Viewer&, PatternFind& f) { f.stop(); }, true},
        {"another file", [](Viewer& v, PatternFind&) { v.open("other", "/other"); }, false},
    };
    for (const auto& c : cases)
        for (const FindPattern& pattern : patterns) {
            for (const bool forward : {true, false}) {
                Viewer v;
                v.z.setPacing(SearchPacing{false, std::chrono::milliseconds(0), 4096, 1, 1024});
                v.z.setSearchObserver(&v.observer);
                v.open(file);
                PatternFind find(v.z, v.files, v.pump);
                // Counted from the pauses already taken, so that any spent on opening the file
                // don't shift the moment; the action then runs inside find, before it returns.
                v.pump.at[v.pump.pauses + 2] = [&] { c.inPause(v, find); };
                EXPECT_FALSE(find.find(pattern, forward ? 0 : 299990, forward)) << c.name;
                EXPECT_FALSE(find.running());
                if (c.heard) {
                    ASSERT_EQ(v.observer.ended.size(), 1u) << c.name;
                    EXPECT_EQ(v.observer.ended[0].first, SearchObserver::End::Stopped) << c.name;
                } else {
                    // A find overtaken by another file ends without telling the observer, and the
                    // viewer stays on the new file.
                    EXPECT_TRUE(v.observer.ended.empty()) << c.name;
                    EXPECT_EQ(v.z.path(), "/other");
                }
            }
        }
}

TEST(PatternFind, AReadErrorEndsItWithTheProgramsMessage) {
    Viewer v;
    v.open(plantedFile({299994}));
    // Set only after the file is open, so that the failure meets the find and not the opening.
    v.files.failReadsAfter = 0;
    PatternFind find(v.z, v.files, v.pump);
    // The file does hold a match, so the empty result comes from the failed read; the user sees
    // exactly one message.
    EXPECT_FALSE(find.find(patternOf("4D5A????5045"), 0, true));
    ASSERT_EQ(v.messages.shown.size(), 1u);
}

}  // namespace
}  // namespace zpeek::test
