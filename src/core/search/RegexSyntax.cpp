/*
 * Parses the text of a regular expression into a tree of RegexNode and answers questions about
 * such trees. Parser reads from left to right by recursive descent: alternation calls
 * concatenation, which calls atom and then repeated, and group calls alternation again with its
 * own copy of the flags. Letter case and the other flags are worked into the byte sets and nodes
 * as they are read, so the tree carries no flags and the functions over it need nothing but the
 * nodes. Text that the parser cannot express throws inside it, and parse turns that into an empty
 * result, so a caller gets a whole tree or none.
 */
#include "RegexSyntax.h"

#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace zpeek {
namespace {

// The flags in force at the cursor. By default a dot takes the newline too, until (?-s) turns that
// off.
struct Flags {
    bool fold = false, dotNl = true, multiLine = false, ungreedy = false;
};

// Thrown where the text holds what the tree does not say.
struct Unsupported {};

bool isLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The ASCII letters' other case added, as Python's bytes patterns ignore case.
std::bitset<256> folded(std::bitset<256> set) {
    // Either case brings in the other, 32 apart in ASCII: a set with only 'a' (97) gains 'A' (65).
    // Bytes from 0x80 up are never paired.
    for (int c = 'a'; c <= 'z'; ++c)
        if (set[static_cast<std::size_t>(c)] || set[static_cast<std::size_t>(c - 32)])
            set.set(static_cast<std::size_t>(c)).set(static_cast<std::size_t>(c - 32));
    return set;
}

// The bytes RE2 takes for a class written as text (a bracket class, \d, \pL, ...), each tried alone.
std::bitset<256> bytesOfClass(const std::string& text) {
    RE2::Options options;
    // With Latin-1 one byte is one character, so each of the 256 values can be tried alone; read
    // as UTF-8, a lone byte from 0x80 up would not be a valid character.
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_dot_nl(true);
    options.set_log_errors(false);
    const RE2 re(text, options);
    // A class that RE2 refuses makes the whole parse give nothing, rather than a node with a wrong
    // set.
    if (!re.ok()) throw Unsupported{};
    std::bitset<256> set;
    for (int c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        if (RE2::FullMatch(re2::StringPiece(&byte, 1), re)) set.set(static_cast<std::size_t>(c));
    }
    return set;
}

RegexNode bytesNode(std::bitset<256> set) {
    RegexNode n;
    n.kind = RegexNode::Kind::Bytes;
    n.bytes = set;
    return n;
}

RegexNode assertNode(RegexNode::Assertion a) {
    RegexNode n;
    n.kind = RegexNode::Kind::Assert;
    n.assertion = a;
    return n;
}

// The cursor m_at only moves forward, and each method leaves it right after what it has read. The
// text is held by reference and must outlive the parser.
class Parser {
public:
    explicit Parser(const std::string& text) : m_text(text) {}

    RegexNode all() {
        Flags flags;
        RegexNode n = alternation(flags);
        // alternation also stops at a ')'. One without its '(' leaves the cursor short of the end,
        // as in a)b, where it stops at 1 of 3.
        if (m_at != m_text.size()) throw Unsupported{};
        return n;
    }

private:
    bool more() const { return m_at < m_text.size(); }
    // Past the end this gives -1, which equals no character, so callers may compare without asking
    // more() first. The cast keeps bytes from 0x80 up from turning negative and being taken for
    // that end.
    int peek(std::size_t ahead = 0) const {
        return m_at + ahead < m_text.size() ? static_cast<unsigned char>(m_text[m_at + ahead]) : -1;
    }
    // Throws at the end of the text. The loops that skip to a closing '>', '}' or ']' rely on this
    // to stop where it is missing.
    int take() {
        if (!more()) throw Unsupported{};
        return static_cast<unsigned char>(m_text[m_at++]);
    }

    // Alternatives up to a ')' or the end; a flag set on the way holds to the group's end.
    RegexNode alternation(Flags& flags) {
        RegexNode alt;
        alt.kind = RegexNode::Kind::Alternate;
        // The same flags object goes to every alternative, so in a(?i)b|c the c ignores case as
        // well.
        alt.children.push_back(concatenation(flags));
        while (peek() == '|') {
            ++m_at;
            alt.children.push_back(concatenation(flags));
        }
        // A lone alternative is returned as itself, so an Alternate node from here has at least
        // two children.
        return alt.children.size() == 1 ? std::move(alt.children.front()) : alt;
    }

    RegexNode concatenation(Flags& flags) {
        RegexNode cat;
        cat.kind = RegexNode::Kind::Concat;
        while (more() && peek() != '|' && peek() != ')') {
            std::optional<RegexNode> a = atom(flags);
            if (!a) continue;  // a flag group: nothing to match
            cat.children.push_back(repeated(std::move(*a), flags));
        }
        // An empty alternative, such as the second one in a|, ends here without having read
        // anything.
        if (cat.children.empty()) return RegexNode{};
        return cat.children.size() == 1 ? std::move(cat.children.front()) : cat;
    }

    // {n}, {n,} or {n,m} at the cursor: its bounds, the cursor past it; nothing (cursor kept) where the
    // brace is a plain character.
    std::optional<std::pair<int, int>> braces() {
        std::size_t i = m_at + 1;
        const auto number = [&](int& out) {
            const std::size_t from = i;
            // Digits are read only while the value is at most 100000, so it stays below about a
            // million and fits an int. Digits left over after that are neither ',' nor '}', and
            // the brace is then taken as plain text.
            long v = 0;
            while (i < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[i])) && v <= 100000)
                v = v * 10 + (m_text[i++] - '0');
            out = static_cast<int>(v);
            return i > from;
        };
        int lo = 0, hi = 0;
        if (!number(lo)) return std::nullopt;
        hi = lo;
        if (i < m_text.size() && m_text[i] == ',') {
            ++i;
            // No number after the comma means no upper bound, kept as -1: {2,} gives 2 and -1,
            // while {2} gives 2 and 2.
            if (!number(hi)) hi = -1;
        }
        if (i >= m_text.size() || m_text[i] != '}') return std::nullopt;
        m_at = i + 1;
        return std::pair{lo, hi};
    }

    // Wraps the item in one Repeat node for each repetition that follows it, the later ones
    // outside: a{2}{3} becomes three times a node that is twice a.
    RegexNode repeated(RegexNode a, const Flags& flags) {
        for (;;) {
            RegexNode r;
            r.kind = RegexNode::Kind::Repeat;
            const int c = peek();
            if (c == '*' || c == '+' || c == '?') {
                ++m_at;
                r.min = c == '+' ? 1 : 0;
                r.max = c == '?' ? 1 : -1;
            } else if (c == '{') {
                const auto b = braces();
                // The cursor is still on the '{', which atom reads next as a literal, so a{x}
                // matches those four characters.
                if (!b) return a;
                r.min = b->first;
                r.max = b->second;
            } else {
                return a;
            }
            r.greedy = true;
            if (peek() == '?') {
                ++m_at;
                r.greedy = false;
            }
            // Under (?U) the two forms change places: a* is lazy and a*? greedy.
            if (flags.ungreedy) r.greedy = !r.greedy;
            r.children.push_back(std::move(a));
            a = std::move(r);
        }
    }

    // One item; nothing for a group that only sets flags.
    std::optional<RegexNode> atom(Flags& flags) {
        const int c = take();
        switch (c) {
            case '(':
                return group(flags);
            case '[':
                return bracket(flags);
            case '.': {
                std::bitset<256> any;
                any.set();
                if (!flags.dotNl) any.reset('\n');
                return bytesNode(any);
            }
            case '^':
                return assertNode(flags.multiLine ? RegexNode::Assertion::BeginLine
                                                  : RegexNode::Assertion::BeginText);
            // Without (?m) this holds at the very end only, not before a last newline; the tree
            // has the same node for it as for \z.
            case '$':
                return assertNode(flags.multiLine ? RegexNode::Assertion::EndLine
                                                  : RegexNode::Assertion::EndText);
            case '\\':
                return escape(flags);
            default:
                return literal(c, flags);
        }
    }

    // Case is settled here, in the byte set: under (?i) the letter k becomes the set of k and K,
    // and nothing later needs to know of the flag.
    RegexNode literal(int c, const Flags& flags) {
        std::bitset<256> set;
        set.set(static_cast<std::size_t>(c));
        return bytesNode(flags.fold && isLetter(c) ? folded(set) : set);
    }

    std::optional<RegexNode> group(Flags& flags) {
        // Changes go to a copy, so (?i:a)b ignores case for the a alone. Only the form without a
        // colon writes the copy back to the enclosing group.
        Flags inner = flags;
        if (peek() == '?') {
            ++m_at;
            if (peek() == 'P' || peek() == '<') {
                if (peek() == 'P') ++m_at;
                // After (?P only a name in angle brackets is taken; other forms give no tree. The
                // name itself is skipped, and the tree does not tell a capturing group from a
                // plain one.
                if (take() != '<') throw Unsupported{};
                while (take() != '>') {
                }
            } else {
                // After a '-' the letters turn flags off instead of on: (?i-s:...) sets fold and
                // clears dotNl. any notes that a letter was seen, since (?) without one is refused
                // while (?: needs none.
                bool on = true, any = false;
                for (;;) {
                    const int f = take();
                    if (f == ')') {
                        if (!any) throw Unsupported{};
                        flags = inner;  // (?flags): to the end of the enclosing group
                        return std::nullopt;
                    }
                    if (f == ':') break;
                    if (f == '-') {
                        on = false;
                        continue;
                    }
                    any = true;
                    if (f == 'i')
                        inner.fold = on;
                    else if (f == 's')
                        inner.dotNl = on;
                    else if (f == 'm')
                        inner.multiLine = on;
                    else if (f == 'U')
                        inner.ungreedy = on;
                    else
                        throw Unsupported{};
                }
            }
        }
        RegexNode n = alternation(inner);
        // alternation stops at a ')' or at the end of the text; at the end take throws, so an
        // unclosed group gives no tree.
        if (take() != ')') throw Unsupported{};
        // Wrapped, so that a repetition after the group takes all of it.
        RegexNode g;
        g.kind = RegexNode::Kind::Concat;
        g.children.push_back(std::move(n));
        return g;
    }

    // Skips a {...} after \x or \p, if there is one.
    void skipBraces() {
        if (peek() != '{') return;
        while (take() != '}') {
        }
    }

    // A class written as text from start to the cursor, as RE2 reads it; a negated one is folded before
    // it is negated, as Python does.
    RegexNode classFrom(std::size_t start, bool negated, const Flags& flags) {
        std::string text = m_text.substr(start, m_at - start);
        if (negated) {
            if (text.size() >= 2 && text[0] == '[' && text[1] == '^')
                text.erase(1, 1);
            else if (text.size() >= 2 && text[0] == '\\' && text[1] == 'P')
                text[1] = 'p';
            else
                negated = false;
        }
        // The order matters under (?i). [^a] is read as [a], folded to a and A, then turned round
        // to the 254 other bytes. Folding after the negation would find A in the set, add a again
        // and match every byte.
        std::bitset<256> set = bytesOfClass(text);
        if (flags.fold) set = folded(set);
        return bytesNode(negated ? ~set : set);
    }

    // Finds only where the class ends; what it holds is left to RE2 through classFrom. A ']' that
    // is escaped, comes first or closes a name such as [:alpha:] must not end it.
    RegexNode bracket(const Flags& flags) {
        const std::size_t start = m_at - 1;
        const bool negated = peek() == '^';
        if (negated) ++m_at;
        if (peek() == ']') ++m_at;  // first: a plain ']'
        for (;;) {
            const int c = take();
            if (c == ']') break;
            if (c == '\\') {
                const int e = take();
                if (e == 'x' || e == 'p' || e == 'P') skipBraces();
            } else if (c == '[' && peek() == ':') {
                ++m_at;
                while (!(take() == ':' && peek() == ']')) {
                }
                ++m_at;
            }
        }
        return classFrom(start, negated, flags);
    }

    std::optional<RegexNode> escape(const Flags& flags) {
        const std::size_t start = m_at - 1;
        const int c = take();
        switch (c) {
            case 'A':
                return assertNode(RegexNode::Assertion::BeginText);
            case 'z':
                return assertNode(RegexNode::Assertion::EndText);
            case 'b':
                return assertNode(RegexNode::Assertion::WordBoundary);
            case 'B':
                return assertNode(RegexNode::Assertion::NotWordBoundary);
            case 'C': {
                std::bitset<256> any;
                any.set();
                return bytesNode(any);
            }
            case 'd':
            case 'D':
            case 's':
            case 'S':
            case 'w':
            case 'W':
                // RE2 itself does the negation in \D, \S and \W, hence false here. Folding changes
                // none of the six, as each holds both cases of every ASCII letter or neither.
                return classFrom(start, false, flags);
            case 'p':
            case 'P':
                if (peek() == '{')
                    skipBraces();
                else
                    take();
                return classFrom(start, c == 'P', flags);
            case 'Q': {
                RegexNode cat;
                cat.kind = RegexNode::Kind::Concat;
                // Everything up to \E is literal, a backslash with another letter after it too.
                // Case is still ignored under (?i), since each byte goes through literal.
                while (more() && !(peek() == '\\' && peek(1) == 'E'))
                    cat.children.push_back(literal(take(), flags));
                // Without an \E the quoted text runs to the end, and there is nothing to step
                // over.
                if (more()) m_at += 2;
                // An empty \Q\E gives no item, which concatenation passes over as it does a flag
                // group.
                if (cat.children.empty()) return std::nullopt;
                return cat;
            }
            case 'x': {
                std::string digits;
                if (peek() == '{') {
                    ++m_at;
                    for (int d; (d = take()) != '}';) digits += static_cast<char>(d);
                } else {
                    digits += static_cast<char>(take());
                    digits += static_cast<char>(take());
                }
                // std::stoul throws where no hex digit begins the text or the number is too large,
                // and parse catches that as a std::exception.
                const unsigned long v = std::stoul(digits, nullptr, 16);
                // A node stands for single bytes, so a code above 0xff cannot be put in the tree.
                if (v > 255) throw Unsupported{};
                return literal(static_cast<int>(v), flags);
            }
            default:
                break;
        }
        for (const auto& [name, byte] :
             {std::pair{'a', 7}, {'f', 12}, {'t', 9}, {'n', 10}, {'r', 13}, {'v', 11}})
            if (c == name) return literal(byte, flags);
        if (c >= '0' && c <= '7') {
            int v = c - '0';
            // At most three octal digits in all: \101 goes 1, 8, 65 and is 'A'. \400 would be 256,
            // more than a byte, and is refused.
            for (int n = 0; n < 2 && peek() >= '0' && peek() <= '7'; ++n) v = v * 8 + (take() - '0');
            if (v > 255) throw Unsupported{};
            return literal(v, flags);
        }
        // RE2 takes any ASCII byte that is not a word character literally after a backslash, controls too.
        if (c >= 0 && c < 0x80 && !std::isalnum(c) && c != '_') return literal(c, flags);
        throw Unsupported{};
    }

    const std::string& m_text;
    std::size_t m_at = 0;
};

// Takes 0 to 255, which makes four characters and the closing null, within the eight there are.
std::string hexByte(int c) {
    char s[8];
    std::snprintf(s, sizeof s, "\\x%02x", c);
    return s;
}

std::string setText(const std::bitset<256>& set) {
    if (set.count() == 1)
        for (int c = 0; c < 256; ++c)
            if (set[static_cast<std::size_t>(c)]) return hexByte(c);
    // A class that matches no byte has to be written as the negation of all of them, since a ']'
    // right after the '[' would be read as a member.
    if (set.none()) return "[^\\x00-\\xff]";
    // Neighbouring bytes are joined into ranges: the set of a, b, c and x becomes [\x61-\x63\x78].
    // As every byte is in hex, none can be taken for syntax such as ']' or '-'.
    std::string out = "[";
    for (int c = 0; c < 256;) {
        if (!set[static_cast<std::size_t>(c)]) {
            ++c;
            continue;
        }
        int last = c;
        while (last + 1 < 256 && set[static_cast<std::size_t>(last + 1)]) ++last;
        out += hexByte(c);
        if (last > c) {
            out += '-';
            out += hexByte(last);
        }
        c = last + 1;
    }
    return out + "]";
}

}  // namespace

namespace RegexSyntax {

std::optional<RegexNode> parse(const std::string& text) {
    try {
        return Parser(text).all();
    } catch (const Unsupported&) {
        // Unsupported is not derived from std::exception, so it needs a handler of its own.
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string literal(const std::string& bytes) {
    std::string out;
    // Where char is signed, a byte such as 0xe9 would be negative without the cast and print as
    // ffffffe9.
    for (const char c : bytes) out += hexByte(static_cast<unsigned char>(c));
    return out;
}

// Writes the tree as text that means the same whatever flags it is compiled with: sets are in hex
// with both cases spelled out, and line assertions bring their own (?m:). Different spellings of
// one tree, such as a and \x61, come out alike.
std::string canonical(const RegexNode& node) {
    switch (node.kind) {
        case RegexNode::Kind::Bytes:
            return setText(node.bytes);
        case RegexNode::Kind::Empty:
            return "";
        case RegexNode::Kind::Concat: {
            std::string out;
            for (const RegexNode& c : node.children) out += canonical(c);
            // Several parts need no brackets of their own, because Alternate and Repeat put them
            // round their children. A group's wrapper has one child and is written with them: (ab)
            // gives (?:\x61\x62).
            return node.children.size() == 1 ? "(?:" + out + ")" : out;
        }
        case RegexNode::Kind::Alternate: {
            std::string out = "(?:";
            for (std::size_t i = 0; i < node.children.size(); ++i) {
                if (i) out += '|';
                out += canonical(node.children[i]);
            }
            return out + ")";
        }
        case RegexNode::Kind::Repeat: {
            // Appended piece by piece: a text put before a temporary one trips GCC's -Wrestrict.
            std::string out = "(?:";
            out += canonical(node.children.front());
            out += ')';
            if (node.min == 0 && node.max == -1)
                out += "*";
            else if (node.min == 1 && node.max == -1)
                out += "+";
            else if (node.min == 0 && node.max == 1)
                out += "?";
            else {
                out += '{';
                out += std::to_string(node.min);
                // Equal bounds give {3}, no upper bound (-1) gives {2,}, and two different ones
                // give {2,5}.
                if (node.max != node.min) out += ',';
                if (node.max > node.min) out += std::to_string(node.max);
                out += '}';
            }
            return node.greedy ? out : out + "?";
        }
        case RegexNode::Kind::Assert:
            switch (node.assertion) {
                case RegexNode::Assertion::BeginText:
                    return "\\A";
                case RegexNode::Assertion::EndText:
                    return "\\z";
                case RegexNode::Assertion::BeginLine:
                    return "(?m:^)";
                case RegexNode::Assertion::EndLine:
                    return "(?m:$)";
                case RegexNode::Assertion::WordBoundary:
                    return "\\b";
                case RegexNode::Assertion::NotWordBoundary:
                    return "\\B";
            }
    }
    return "";
}

// The tree that matches the same strings read from last byte to first: ab\z becomes \Aba. Only the
// order in concatenations and the assertions change; the order of alternatives and greediness
// stay, so of several possible matches it may prefer another.
RegexNode reversed(const RegexNode& node) {
    RegexNode r = node;
    for (RegexNode& c : r.children) c = reversed(c);
    if (r.kind == RegexNode::Kind::Concat) std::reverse(r.children.begin(), r.children.end());
    if (r.kind == RegexNode::Kind::Assert) {
        // Read backwards, a text's start is its end and a line's start its end; a word's edge stays one.
        using A = RegexNode::Assertion;
        for (const auto& [one, other] :
             {std::pair{A::BeginText, A::EndText}, std::pair{A::BeginLine, A::EndLine}}) {
            if (r.assertion == one || r.assertion == other) {
                r.assertion = r.assertion == one ? other : one;
                break;
            }
        }
    }
    return r;
}

// The number of bytes that every match has, or nothing where lengths differ, an assertion occurs
// or a sum or repetition would go past most.
std::optional<std::size_t> fixedLength(const RegexNode& node, std::size_t most) {
    using K = RegexNode::Kind;
    switch (node.kind) {
        case K::Bytes:
            return 1;
        case K::Empty:
            return 0;
        case K::Assert:
            return std::nullopt;
        case K::Concat: {
            std::size_t sum = 0;
            for (const RegexNode& c : node.children) {
                const auto n = fixedLength(c, most);
                // sum never exceeds most, so the unsigned subtraction cannot wrap, and comparing
                // with what is left avoids an overflow in the addition.
                if (!n || *n > most - sum) return std::nullopt;
                sum += *n;
            }
            return sum;
        }
        case K::Alternate: {
            std::optional<std::size_t> one;
            for (const RegexNode& c : node.children) {
                const auto n = fixedLength(c, most);
                // All alternatives must agree: ab|cd has length 2, a|bc none.
                if (!n || (one && *n != *one)) return std::nullopt;
                one = n;
            }
            return one;
        }
        case K::Repeat: {
            const auto n = node.children.empty() ? std::nullopt : fixedLength(node.children.front(), most);
            if (!n) return std::nullopt;
            // A body without bytes stays at 0 however often it is repeated. This must come before
            // the division by *n below.
            if (*n == 0) return 0;
            if (node.max != node.min || node.min < 0) return std::nullopt;
            // Divides rather than multiplies, so a large count cannot overflow. For (?:ab){3} and
            // a most of 10, 3 is not above 10 / 2, and the result is 6; with a most of 5, 3 is
            // above 2 and there is none.
            if (static_cast<std::size_t>(node.min) > most / *n) return std::nullopt;
            return *n * static_cast<std::size_t>(node.min);
        }
    }
    return std::nullopt;
}

// The set of bytes where the expression matches exactly one byte and asks nothing of its
// surroundings, else nothing. So a|[0-9] gives one set of eleven bytes, while ab, a? and \ba give
// none.
std::optional<std::bitset<256>> byteClass(const RegexNode& node) {
    using K = RegexNode::Kind;
    switch (node.kind) {
        case K::Bytes:
            return node.bytes;
        case K::Concat: {
            // One byte class among parts that match nothing.
            std::optional<std::bitset<256>> one;
            for (const RegexNode& c : node.children) {
                if (c.kind == K::Empty) continue;
                if (one) return std::nullopt;
                one = byteClass(c);
                if (!one) return std::nullopt;
            }
            return one;
        }
        case K::Alternate: {
            std::bitset<256> all;
            for (const RegexNode& c : node.children) {
                const auto one = byteClass(c);
                if (!one) return std::nullopt;
                all |= *one;
            }
            return all;
        }
        case K::Repeat:
            // Only a count of exactly one keeps the match a single byte.
            if (node.min != 1 || node.max != 1 || node.children.empty()) return std::nullopt;
            return byteClass(node.children.front());
        case K::Empty:
        case K::Assert:
            return std::nullopt;
    }
    return std::nullopt;
}

// The expression as one byte set for each position, at most most of them: (?:a[0-9]){2} gives the
// four sets a, digit, a, digit. Alternatives are taken only where each is a single byte, so ab|cd
// gives nothing, although its length is fixed.
std::optional<std::vector<std::bitset<256>>> classSequence(const RegexNode& node, std::size_t most) {
    using K = RegexNode::Kind;
    using Sequence = std::vector<std::bitset<256>>;
    switch (node.kind) {
        case K::Empty:
            return Sequence{};
        case K::Bytes:
        case K::Alternate: {
            const auto one = byteClass(node);
            if (!one || most < 1) return std::nullopt;
            return Sequence{*one};
        }
        case K::Concat: {
            Sequence all;
            for (const RegexNode& c : node.children) {
                // Each part is held to the room that is left, so all never grows past most and the
                // subtraction cannot wrap.
                const auto part = classSequence(c, most - all.size());
                if (!part) return std::nullopt;
                all.insert(all.end(), part->begin(), part->end());
            }
            return all;
        }
        case K::Repeat: {
            if (node.min != node.max || node.min < 0 || node.children.empty()) return std::nullopt;
            const auto part = classSequence(node.children.front(), most);
            if (!part) return std::nullopt;
            // An empty part is let through before the division, which would otherwise be by zero.
            if (!part->empty() && static_cast<std::size_t>(node.min) > most / part->size())
                return std::nullopt;
            Sequence all;
            for (int i = 0; i < node.min; ++i) all.insert(all.end(), part->begin(), part->end());
            return all;
        }
        case K::Assert:
            return std::nullopt;
    }
    return std::nullopt;
}

// Recognizes a greedy repetition of one byte class, alone or followed by one byte from outside the
// class, as in [0-9]+, a{2,5} or a+b. Groups and empty parts around these make no difference.
std::optional<ClassRun> classRun(const RegexNode& node) {
    using K = RegexNode::Kind;
    // The parts that match something, concatenations taken apart.
    std::vector<const RegexNode*> parts;
    // The lambda is handed itself as self in order to recurse. The pointers it gathers lead into
    // node and are used only within this call.
    const auto gather = [&](const auto& self, const RegexNode& n) -> void {
        if (n.kind == K::Concat) {
            for (const RegexNode& c : n.children) self(self, c);
        } else if (n.kind != K::Empty) {
            parts.push_back(&n);
        }
    };
    gather(gather, node);
    if (parts.empty() || parts.size() > 2) return std::nullopt;
    const RegexNode& r = *parts[0];
    // With a minimum of 0 the expression could match the empty string anywhere, not just where a
    // run of the class's bytes is.
    if (r.kind != K::Repeat || !r.greedy || r.min < 1 || (r.max >= 0 && r.max < r.min) || r.children.empty())
        return std::nullopt;
    const auto bytes = byteClass(r.children.front());
    if (!bytes || bytes->none()) return std::nullopt;
    ClassRun run{*bytes, r.min, r.max, std::nullopt};
    if (parts.size() == 2) {
        // A byte after an unbounded run, of none of its bytes: the run must end right before it.
        const auto then = byteClass(*parts[1]);
        // With an upper bound a match could begin inside the run: a{1,3}b in aaaab starts at the
        // second a. If the byte after were in the class, as in a+a, the match could end within the
        // run.
        if (r.max >= 0 || !then || then->none() || (*then & *bytes).any()) return std::nullopt;
        run.then = *then;
    }
    return run;
}

// Looks through the whole tree for a repetition without an upper bound. Its body is not
// considered, so one of an empty body counts too.
bool unbounded(const RegexNode& node) {
    if (node.kind == RegexNode::Kind::Repeat && node.max < 0) return true;
    return std::any_of(node.children.begin(), node.children.end(),
                       [](const RegexNode& c) { return unbounded(c); });
}

// Gives each set of exactly one byte a second one that differs in the top bit: 0x41 becomes 0x41
// and 0xc1. Sets only grow and the rest stays, so whatever node can match the result can match
// too, but not the other way round.
RegexNode widened(const RegexNode& node) {
    RegexNode out = node;
    if (out.kind == RegexNode::Kind::Bytes && out.bytes.count() == 1)
        for (std::size_t c = 0; c < 256; ++c)
            if (node.bytes[c]) out.bytes.set(c ^ 0x80);
    for (RegexNode& c : out.children) c = widened(c);
    return out;
}

}  // namespace RegexSyntax
}  // namespace zpeek
