#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ByteClass.h"
#include "GreedyStarts.h"

struct hs_database;
struct hs_scratch;
struct hs_stream;
namespace re2 {
class RE2;
}

namespace zpeek {

class RegexProgram;

// A regular expression over a file's bytes in RE2's syntax: '.' matches any byte, \xNN is a byte, no
// Unicode classes, case ignored for the ASCII letters only. Matches are found as Python's re.finditer
// finds them in bytes (leftmost first, not overlapping). A scan of Hyperscan's (Vectorscan's) finds where
// matches may end at the speed of memory, and RE2 finds the exact match there within kLongest bytes of
// that end, both in time linear in the bytes; a match that runs on further is followed to its end by the
// expression's program.
class RegexPattern {
public:
    static constexpr std::size_t kLongest = 64 << 10;

    // The expression compiled, or the message that says what is wrong with it (empty, not one either
    // engine takes, or able to match no bytes at all).
    struct Compiled {
        std::shared_ptr<const RegexPattern> regex;
        std::string error;
    };
    static Compiled compile(const std::string& text);
    // Whether this machine's Vectorscan misses ends (an AVX-512 fault of Debian 12's) and no variant of
    // it that does not can be called: expressions are then given to it widened, and every end it
    // reports is confirmed, those of one length too.
    static bool quickScanMissesEnds();
    ~RegexPattern();
    RegexPattern(const RegexPattern&) = delete;
    RegexPattern& operator=(const RegexPattern&) = delete;

    // A thread's room for the quick scan and the exact match.
    class Scratch {
    public:
        explicit Scratch(const RegexPattern& regex);
        ~Scratch();
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        hs_scratch* get() const { return m_scratch; }

    private:
        friend class RegexPattern;
        std::unique_ptr<re2::RE2> m_re2;
        hs_scratch* m_scratch = nullptr;
    };

    // The window a match is looked for in: kLongest, or less where the expression cannot match more.
    std::size_t longest() const { return m_longest; }
    // Where a match may be longer than the window: the program that follows it on (nothing otherwise,
    // or for an expression too large to be one).
    const std::shared_ptr<const RegexProgram>& program() const { return m_program; }
    // With a program, the program of the expression read backwards, which finds a long match's start.
    const std::shared_ptr<const RegexProgram>& backwards() const { return m_backwards; }

    // The quick scan over a text handed over in parts: the end of every place a match may end, counted
    // in bytes from the text's start. Every match is among them; a few that are not matches may be too.
    class Stream {
    public:
        using Each = std::function<void(std::int64_t end)>;
        Stream(const RegexPattern& regex, Scratch& scratch);
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
        // Scans the next part; each hears its ends, in rising order unless unordered().
        void scan(const std::uint8_t* data, std::size_t len, const Each& each);
        // Ends the text: each hears the ends that only its end makes (of expressions ending in '$').
        void close(const Each& each);

    private:
        hs_stream* m_stream = nullptr;
        Scratch& m_scratch;
    };
    // Whether a stream may report ends out of order (the expression has assertions).
    bool unordered() const { return m_unordered; }
    // Where every match has the same length and the expression no assertion, that length: each end the
    // quick scan reports is then a match's, which starts that many bytes before it. Nothing otherwise.
    std::optional<std::size_t> fixedLength() const { return m_fixed; }
    // Where the expression is one byte class and nothing else, its bytes: each such byte is a match.
    const ByteClass* byteClass() const { return m_class ? &*m_class : nullptr; }
    // Where every match is a few bytes of given classes one after another, and such bytes are common
    // enough that marking every byte costs less than the quick scan's ends (".." or "\\w\\d"): the
    // classes, each once, and which of them each byte of a match is of.
    struct Sequence {
        std::vector<ByteClass> classes;
        std::vector<std::uint8_t> of;
        std::vector<std::uint8_t> tested;  // the bytes of a match whose class is not every byte
        GreedyStarts matches{static_cast<std::int64_t>(of.size())};  // which starts are matches'
    };
    static constexpr std::size_t kLongestSequence = 64;
    const Sequence* sequence() const { return m_sequence ? &*m_sequence : nullptr; }
    // Where the expression is one byte class repeated greedily (min at least 1, max -1 without bound,
    // "[a-z]+" or "\\d{2,8}"): every match is a run of its bytes, or a part of one. With then, an
    // unbounded run and the byte after it, of a class apart ("\\w+\\W"): a whole run whose next byte
    // is of that class.
    struct Run {
        ByteClass bytes;
        int min = 1, max = -1;
        std::optional<ByteClass> then;
    };
    const Run* run() const { return m_run ? &*m_run : nullptr; }

    // The leftmost-first match that starts at or after text[from] and ends by text[end], text[0, size) being
    // what lies around it ('^' matches only at text[0], '$' at text[size], and \b looks at the bytes
    // either side): its start and end. Nothing when none does.
    struct Span {
        std::size_t start = 0, end = 0;
    };
    // scratch: the thread's own, where it has one.
    std::optional<Span> firstMatch(const std::uint8_t* text, std::size_t size, std::size_t from,
                                   std::size_t end, const Scratch* scratch = nullptr) const;

private:
    RegexPattern() = default;

    hs_database* m_database = nullptr;
    std::unique_ptr<re2::RE2> m_re2;
    std::size_t m_longest = kLongest;
    bool m_unordered = false;  // assertions may report ends out of order
    std::optional<std::size_t> m_fixed;
    std::optional<ByteClass> m_class;
    std::optional<Sequence> m_sequence;
    std::optional<Run> m_run;
    std::shared_ptr<const RegexProgram> m_program, m_backwards;
};

}  // namespace zpeek
