/*
 * Checks that the find history puts the newest pattern first, holds ten per kind, and writes
 * nothing when the settings cannot be taken exclusively.
 */
#include <gtest/gtest.h>

#include "FindHistory.h"
#include "MemoryStore.h"

namespace zpeek::test {
namespace {

// A store another program holds: nothing may be written.
class HeldStore : public MemoryStore {
public:
    // Refuses without running the callback. Writes still work here, so one made outside the
    // callback would show up in values.
    bool exclusive(const std::string&, const std::function<void()>&) override { return false; }
};

TEST(FindHistory, KeepsTheLatestTenOfEachKindFirstWithoutRepeats) {
    MemoryStore store;
    FindHistory history(store);
    for (int i = 1; i <= 12; ++i) history.remember("Hex", "4D 5A " + std::to_string(i));
    // After twelve patterns the list runs from 12 down to 3. Remembering 5 again lifts it to the
    // front, and 3 stays last.
    history.remember("Hex", "4D 5A 5");  // kept already: moves up, nothing dropped
    // An empty pattern must leave the list as it is.
    history.remember("Hex", "");
    history.remember("Text", "PE");
    const std::vector<std::string> want{"4D 5A 5", "4D 5A 12", "4D 5A 11", "4D 5A 10", "4D 5A 9",
                                        "4D 5A 8", "4D 5A 7",  "4D 5A 6",  "4D 5A 4",  "4D 5A 3"};
    EXPECT_EQ(history.patterns("Hex"), want);
    EXPECT_EQ(history.patterns("Text"), std::vector<std::string>{"PE"});
    EXPECT_TRUE(history.patterns("Number").empty());
    EXPECT_EQ(store.values.at({"ZPEEK", "Find Hex", "Pattern1"}), "4D 5A 5");
    EXPECT_EQ(store.values.at({"ZPEEK", "Find Text", "Pattern1"}), "PE");
    // The bound holds in the store too: no eleventh key is ever written.
    EXPECT_EQ(store.values.count({"ZPEEK", "Find Hex", "Pattern11"}), 0u);
}

TEST(FindHistory, NothingChangesWhileAnotherProgramHoldsTheSettings) {
    HeldStore store;
    FindHistory history(store);
    EXPECT_FALSE(history.remember("Hex", "00"));
    EXPECT_TRUE(store.values.empty());
}

}  // namespace
}  // namespace zpeek::test
