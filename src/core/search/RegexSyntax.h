#pragma once

#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zpeek {

// A regular expression in RE2's syntax over bytes, parsed into a tree whose every class is a plain set of
// bytes: so that the quick scan (Vectorscan, whose classes follow PCRE) and the exact match (RE2) are
// given the same expression, and so that a match can be followed past any window (RegexProgram). Case is
// ignored the way Python ignores it in bytes: for the ASCII letters only.
struct RegexNode {
    enum class Kind { Bytes, Empty, Concat, Alternate, Repeat, Assert };
    enum class Assertion { BeginText, EndText, BeginLine, EndLine, WordBoundary, NotWordBoundary };
    Kind kind = Kind::Empty;
    std::bitset<256> bytes;           // Bytes: the bytes it matches
    std::vector<RegexNode> children;  // Concat, Alternate; Repeat: one
    int min = 0, max = -1;            // Repeat: max -1 has no bound
    bool greedy = true;               // Repeat
    Assertion assertion{};            // Assert
};

namespace RegexSyntax {

// The tree of text, which RE2 has taken already; nothing where it holds what the tree cannot say.
std::optional<RegexNode> parse(const std::string& text);
// The tree as an expression both engines read alike: bytes as \xNN, classes as ranges of them, groups
// without captures, anchors spelt out.
std::string canonical(const RegexNode& node);
// bytes as an expression that matches them and nothing else, each byte spelt \xNN, as both engines read it.
std::string literal(const std::string& bytes);
// The tree that matches the same texts read backwards: a match's start found from its end.
RegexNode reversed(const RegexNode& node);
// The length in bytes of every match of the tree, where all have one and it has no assertion, up to most;
// nothing otherwise.
std::optional<std::size_t> fixedLength(const RegexNode& node, std::size_t most);
// The bytes the tree matches, where it matches one byte of a class and nothing else; nothing otherwise.
std::optional<std::bitset<256>> byteClass(const RegexNode& node);
// The byte class each byte of a match is of, where every match is that many bytes of those classes one
// after another and the tree has no assertion (".." or "\\w[0-9]"), up to most bytes; nothing otherwise.
std::optional<std::vector<std::bitset<256>>> classSequence(const RegexNode& node, std::size_t most);
// A byte class repeated greedily from min times to max (-1: without bound), min at least 1; with then, an
// unbounded run followed by a byte of another class that has none of its bytes.
struct ClassRun {
    std::bitset<256> bytes;
    int min = 1, max = -1;
    std::optional<std::bitset<256>> then;
};
// The tree as one byte class repeated ("[a-z]+", "\\w{2,8}"), or repeated without bound and followed by a
// byte of a class apart ("\\w+\\W"); nothing where it is anything else.
std::optional<ClassRun> classRun(const RegexNode& node);
// Whether the tree repeats something without bound (*, +, {n,}).
bool unbounded(const RegexNode& node);
// The tree with every single byte it matches widened to a pair (the byte and the byte with its top bit
// turned over): it matches everything the tree matches, and more.
RegexNode widened(const RegexNode& node);

}  // namespace RegexSyntax
}  // namespace zpeek
