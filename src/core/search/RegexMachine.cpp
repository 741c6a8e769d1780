/*
 * Compiles a parsed regular expression into a flat list of instructions and runs it over bytes as
 * an automaton whose states are built on demand. A state is a ranked list of instruction indexes
 * plus what the assertions must know of the byte before. start gives the first state, stepAnew
 * follows it over one byte and records the result, and matchesAtEnd settles what is left when the
 * input ends. The state tables are emptied once they are full, which makes earlier state ids
 * meaningless, and m_generation tells the two sides of that apart.
 */
#include "RegexMachine.h"

#include <algorithm>

namespace zpeek {
namespace {

// Too large to be a program worth following: given up at once.
struct TooLarge {};

bool isWord(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

// The program is entered at instruction 0, and Match comes last so that code falling or jumping
// off the end of the pattern lands on it. The result is null when the program grows past kMost.
std::shared_ptr<const RegexProgram> RegexProgram::compile(const RegexNode& node) {
    auto program = std::make_shared<RegexProgram>();
    try {
        program->put(node);
        program->add({Inst::Op::Match});
    } catch (const TooLarge&) {
        return nullptr;
    }
    return program;
}

int RegexProgram::add(Inst inst) {
    // Repeats copy their body, so nested counts multiply: (x{100}){100} asks for 10000 copies.
    // Throwing leaves the whole recursion of put at once.
    if (m_code.size() >= kMost) throw TooLarge{};
    m_code.push_back(inst);
    return static_cast<int>(m_code.size()) - 1;
}

// The code of a node is entered at its first instruction and left by running on to the one after
// its last, so a sequence needs no links and Empty needs no code.
void RegexProgram::put(const RegexNode& node) {
    using Op = Inst::Op;
    switch (node.kind) {
        case RegexNode::Kind::Bytes:
            m_sets.push_back(node.bytes);
            add({Op::Bytes, static_cast<int>(m_sets.size()) - 1});
            return;
        case RegexNode::Kind::Empty:
            return;
        case RegexNode::Kind::Assert: {
            Inst a{Op::Assert};
            a.assertion = node.assertion;
            add(a);
            return;
        }
        case RegexNode::Kind::Concat:
            for (const RegexNode& c : node.children) put(c);
            return;
        case RegexNode::Kind::Alternate: {
            // Split to each in turn, the earlier first; each jumps past the rest when done.
            std::vector<int> jumps;
            // For a|b|c this gives 0 Split(1,3), 1 a, 2 Jump 7, 3 Split(4,6), 4 b, 5 Jump 7, 6 c.
            // Targets are filled in by index once the code they point past has been added.
            for (std::size_t i = 0; i + 1 < node.children.size(); ++i) {
                const int split = add({Op::Split});
                m_code[static_cast<std::size_t>(split)].x = split + 1;
                put(node.children[i]);
                jumps.push_back(add({Op::Jump}));
                m_code[static_cast<std::size_t>(split)].y = static_cast<int>(m_code.size());
            }
            put(node.children.back());
            for (const int j : jumps) m_code[static_cast<std::size_t>(j)].x = static_cast<int>(m_code.size());
            return;
        }
        case RegexNode::Kind::Repeat: {
            const RegexNode& body = node.children.front();
            for (int i = 0; i < node.min; ++i) put(body);
            // Where the body is taken again or left: the greedy way ranks taking it first.
            const auto choose = [&](int split, int take, int leave) {
                Inst& s = m_code[static_cast<std::size_t>(split)];
                s.x = node.greedy ? take : leave;
                s.y = node.greedy ? leave : take;
            };
            // x* becomes 0 Split(1,3), 1 x, 2 Jump 0, with 3 the way out. A body that can match
            // nothing leads back to the split without taking a byte; m_seen in follow ends that
            // loop.
            if (node.max < 0) {
                const int split = add({Op::Split});
                put(body);
                add({Op::Jump, split});
                choose(split, split + 1, static_cast<int>(m_code.size()));
                return;
            }
            // Each further one optional, within the one before: x{2,4} is xx(x(x)?)?.
            std::vector<int> splits;
            for (int i = node.min; i < node.max; ++i) {
                splits.push_back(add({Op::Split}));
                put(body);
            }
            const int end = static_cast<int>(m_code.size());
            for (const int split : splits) choose(split, split + 1, end);
            return;
        }
    }
}

// The program must not be null, so a compile that gave up has to be caught before this.
RegexMachine::RegexMachine(std::shared_ptr<const RegexProgram> program, Mode mode)
    : m_program(std::move(program)), m_mode(mode), m_seen(m_program->code().size(), 0) {}

// Equal keys share one id, which indexes m_keys, m_next, m_matched and m_dead alike, so these must
// grow and be cleared together.
int RegexMachine::intern(Key key) {
    if (const auto it = m_ids.find(key); it != m_ids.end()) return it->second;
    if (m_keys.size() >= kStates) {
        // Afresh: a state held by the caller is worked out again when it is interned anew.
        m_keys.clear();
        m_ids.clear();
        m_next.clear();
        m_matched.clear();
        m_dead.clear();
        ++m_generation;
    }
    const int id = static_cast<int>(m_keys.size());
    m_ids.emplace(key, id);
    // Without threads and without searching, no further byte can lead to a match. The key has to
    // be read here, before it is moved away below.
    m_dead.push_back(key.threads.empty() && !key.searching);
    m_keys.push_back(std::move(key));
    std::array<std::int32_t, 256> none;
    // Ids start at 0, so -1 marks a step not yet worked out.
    none.fill(-1);
    m_next.push_back(none);
    m_matched.emplace_back();
    return id;
}

int RegexMachine::start(int before) {
    // The state at a start depends only on what the byte before says to the assertions: kept for each.
    const int kind =
        (before < 0 ? 4 : 0) | (before >= 0 && isWord(before) ? 2 : 0) | (before == '\n' ? 1 : 0);
    auto& known = m_starts[static_cast<std::size_t>(kind)];
    // An id kept from an older generation may now name another state, so it is used only while the
    // generation is the same.
    if (known.first == m_generation && known.second >= 0) return known.second;
    Key key;
    key.threads = {0};
    key.searching = m_mode == Mode::Search;
    key.atStart = before < 0;
    key.afterWord = before >= 0 && isWord(before);
    key.afterNewline = before == '\n';
    const int id = intern(std::move(key));
    known = {m_generation, id};
    return id;
}

void RegexMachine::follow(int first, const Key& key, int next, std::vector<int>& out, bool& matched) {
    using Op = RegexProgram::Inst::Op;
    const auto& code = m_program->code();
    // Depth first, the first way of a split wholly before the second: the threads come out ranked.
    std::vector<int> todo{first};
    while (!todo.empty()) {
        const int pc = todo.back();
        todo.pop_back();
        // The first arrival at an instruction has the best rank, so later ones add nothing and are
        // dropped.
        if (m_seen[static_cast<std::size_t>(pc)] == m_round) continue;
        m_seen[static_cast<std::size_t>(pc)] = m_round;
        const auto& inst = code[static_cast<std::size_t>(pc)];
        switch (inst.op) {
            case Op::Bytes:
                out.push_back(pc);
                break;
            case Op::Match:
                matched = true;
                // Every thread ranked below this one loses to its match, unless the longest is wanted.
                if (m_mode != Mode::Longest) return;
                break;
            case Op::Jump:
                todo.push_back(inst.x);
                break;
            case Op::Split:
                // The last pushed is popped first, so x, the preferred way, goes on top.
                todo.push_back(inst.y);
                todo.push_back(inst.x);
                break;
            case Op::Assert: {
                bool holds = false;
                switch (inst.assertion) {
                    case RegexNode::Assertion::BeginText:
                        holds = key.atStart;
                        break;
                    case RegexNode::Assertion::EndText:
                        holds = next < 0;
                        break;
                    case RegexNode::Assertion::BeginLine:
                        holds = key.atStart || key.afterNewline;
                        break;
                    case RegexNode::Assertion::EndLine:
                        holds = next < 0 || next == '\n';
                        break;
                    case RegexNode::Assertion::WordBoundary:
                    case RegexNode::Assertion::NotWordBoundary:
                        // Between 'a' and a space the two sides differ, so there is a boundary;
                        // between 'a' and 'b' there is none. The end of the text counts as no word
                        // character.
                        holds = (key.afterWord != (next >= 0 && isWord(next))) ==
                                (inst.assertion == RegexNode::Assertion::WordBoundary);
                        break;
                }
                if (holds) todo.push_back(pc + 1);
                break;
            }
        }
    }
}

// Threads are kept unexpanded until the next byte is known, because EndLine and the word
// assertions look at it. A negative next stands for the end of the text.
bool RegexMachine::closure(const Key& key, int next, std::vector<int>& out) {
    ++m_round;
    // A new round number voids all marks without touching them. After wrapping to 0 old marks
    // could look current, so they are wiped and counting resumes at 1.
    if (m_round == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_round = 1;
    }
    bool matched = false;
    for (const int pc : key.threads) {
        follow(pc, key, next, out, matched);
        if (matched && m_mode != Mode::Longest) return true;
    }
    // Searching, a match may begin here too, ranked below every older thread.
    if (key.searching) follow(0, key, next, out, matched);
    return matched;
}

// The match reported is one that ends before c, not one that includes it.
RegexMachine::Step RegexMachine::stepAnew(int state, int c) {
    const auto s = static_cast<std::size_t>(state);
    const auto b = static_cast<std::size_t>(c);
    const Key key = m_keys[s];
    std::vector<int> reached;
    const bool matched = closure(key, c, reached);
    Key after;
    for (const int pc : reached)
        if (m_program->set(m_program->code()[static_cast<std::size_t>(pc)].x)[b])
            after.threads.push_back(pc + 1);
    after.afterWord = isWord(c);
    after.afterNewline = c == '\n';
    // Once something has matched, a later beginning could not outrank it, so no new ones are
    // tried.
    after.searching = key.searching && !matched;
    const std::uint64_t generation = m_generation;
    const int id = intern(std::move(after));
    // Where the table started afresh, the state stepped from is gone: its step is not kept.
    if (m_generation == generation) {
        m_next[s][b] = id;
        if (matched) m_matched[s].set(b);
    }
    return {id, matched};
}

bool RegexMachine::matchesAtEnd(int state) {
    std::vector<int> reached;
    return closure(m_keys[static_cast<std::size_t>(state)], -1, reached);
}

}  // namespace zpeek
