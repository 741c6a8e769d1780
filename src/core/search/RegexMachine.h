#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "RegexSyntax.h"

namespace zpeek {

// An expression's tree as a program of a few instructions, for following one match from its start
// through any number of bytes: its threads ordered as the leftmost-first rule ranks them.
class RegexProgram {
public:
    struct Inst {
        enum class Op { Bytes, Split, Jump, Match, Assert } op;
        int x = 0, y = 0;  // Split: x first, y second; Jump: x; Bytes: the set
        RegexNode::Assertion assertion{};
    };
    // The program of node; nothing where it would take more than kMost instructions.
    static std::shared_ptr<const RegexProgram> compile(const RegexNode& node);
    static constexpr std::size_t kMost = 20000;

    const std::vector<Inst>& code() const { return m_code; }
    const std::bitset<256>& set(int i) const { return m_sets[static_cast<std::size_t>(i)]; }

private:
    void put(const RegexNode& node);
    int add(Inst inst);

    std::vector<Inst> m_code;
    std::vector<std::bitset<256>> m_sets;
};

// Runs a program from a match's start a byte at a time, as a DFA built as it goes: a state is the
// ordered list of live threads and what the byte before says to the assertions. Each state's step on
// a byte is worked out once; past kStates states the table starts afresh, so memory stays bounded.
class RegexMachine {
public:
    // Anchored: the match that starts where the machine starts, by the leftmost-first rule (threads
    // ranked below a match lose to it). Longest: the same, but every thread goes on after a match.
    // Search: the leftmost-first match that starts anywhere from where the machine starts, a new thread
    // begun at each byte, ranked below the older ones, until one matches.
    enum class Mode { Anchored, Longest, Search };
    explicit RegexMachine(std::shared_ptr<const RegexProgram> program, Mode mode = Mode::Anchored);

    // The state at a match's start: before is the byte before it (-1 at the file's start).
    int start(int before);
    struct Step {
        int state;
        bool matched;  // a match ends before the byte
    };
    // The state after byte c, and whether a match ends before it.
    Step step(int state, int c) {
        const auto s = static_cast<std::size_t>(state);
        const auto b = static_cast<std::size_t>(c);
        if (const std::int32_t known = m_next[s][b]; known >= 0) return {known, m_matched[s][b]};
        return stepAnew(state, c);
    }
    // Whether a match ends at the end of the file, in this state.
    bool matchesAtEnd(int state);
    // Whether no thread is left, and none will begin: no match ends later.
    bool dead(int state) const { return m_dead[static_cast<std::size_t>(state)] != 0; }
    // Goes up each time the table starts afresh: the states known before are gone.
    std::uint64_t generation() const { return m_generation; }
    static constexpr std::size_t kStates = 2048;

private:
    struct Key {
        std::vector<int> threads;
        bool afterWord = false, afterNewline = false, atStart = false;
        bool searching = false;  // Search: no match yet, so a new thread begins at each byte
        friend bool operator<(const Key& a, const Key& b) {
            return std::tie(a.threads, a.afterWord, a.afterNewline, a.atStart, a.searching) <
                   std::tie(b.threads, b.afterWord, b.afterNewline, b.atStart, b.searching);
        }
    };
    int intern(Key key);
    // step where the table does not know the step yet: works it out and keeps it.
    Step stepAnew(int state, int c);
    // The threads that reach a Bytes instruction from key's, in rank order, with next the byte ahead (-1:
    // the end); whether a match is reached first by one of them.
    bool closure(const Key& key, int next, std::vector<int>& out);
    void follow(int pc, const Key& key, int next, std::vector<int>& out, bool& matched);

    std::shared_ptr<const RegexProgram> m_program;
    Mode m_mode;
    std::vector<Key> m_keys;
    std::map<Key, int> m_ids;
    std::vector<std::array<std::int32_t, 256>> m_next;  // -1: not worked out yet
    std::vector<std::bitset<256>> m_matched;
    std::vector<std::uint8_t> m_dead;   // by state: no thread is left, and none will begin
    std::vector<std::uint32_t> m_seen;  // per instruction: the round it was reached in
    std::uint32_t m_round = 0;
    std::uint64_t m_generation = 0;  // how often the table started afresh
    // The start states by the byte before (none, a word byte, a newline), with the generation they are of.
    std::array<std::pair<std::uint64_t, int>, 8> m_starts{
        {{0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}}};
};

}  // namespace zpeek
