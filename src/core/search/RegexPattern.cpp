#include "RegexPattern.h"

#include "RegexMachine.h"
#include "RegexSyntax.h"
#include "VectorscanRuntime.h"

#include <hs.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace zpeek {

namespace {

const VectorscanRuntime& runtime() {
    return VectorscanRuntime::get();
}

// The tree as a sequence of two or more byte classes, where at least one byte in 256 starts a match by
// their sizes (sparser ones the quick scan finds faster); nothing otherwise.
std::optional<RegexPattern::Sequence> sequenceOf(const RegexNode& tree) {
    const auto classes = RegexSyntax::classSequence(tree, RegexPattern::kLongestSequence);
    if (!classes || classes->size() < 2) return std::nullopt;
    double starts = 1;
    for (const auto& c : *classes) starts *= static_cast<double>(c.count()) / 256;
    if (starts < 1.0 / 256) return std::nullopt;
    std::vector<ByteClass> distinct;
    std::vector<std::uint8_t> of, tested;
    for (const auto& c : *classes) {
        const auto at = std::find_if(distinct.begin(), distinct.end(),
                                     [&](const ByteClass& d) { return d.bytes() == c; });
        if (!c.all()) tested.push_back(static_cast<std::uint8_t>(of.size()));
        of.push_back(static_cast<std::uint8_t>(at - distinct.begin()));
        if (at == distinct.end()) distinct.emplace_back(c);
    }
    return RegexPattern::Sequence{std::move(distinct), std::move(of), std::move(tested)};
}

}  // namespace

bool RegexPattern::quickScanMissesEnds() {
    return runtime().missesEnds;
}

RegexPattern::Compiled RegexPattern::compile(const std::string& text) {
    if (text.empty()) return {nullptr, "The pattern is empty"};
    std::shared_ptr<RegexPattern> regex(new RegexPattern);
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);  // a byte is a character
    options.set_dot_nl(true);
    options.set_log_errors(false);
    options.set_max_mem(32 << 20);
    regex->m_re2 = std::make_unique<re2::RE2>(text, options);
    if (!regex->m_re2->ok()) return {nullptr, "Not a regular expression: " + regex->m_re2->error()};
    // Both engines are given the expression with its classes spelt out as bytes, so that they agree on
    // each (PCRE's \s and \v take bytes RE2's do not) and ignore case alike; and a match that may run on
    // past any window is followed by a program of its own.
    const std::optional<RegexNode> tree = RegexSyntax::parse(text);
    std::string both = text;
    if (tree) {
        auto canonical = std::make_unique<re2::RE2>(RegexSyntax::canonical(*tree), options);
        if (canonical->ok()) {
            both = canonical->pattern();
            regex->m_re2 = std::move(canonical);
        }
    }
    // Where this Vectorscan would miss ends, it is given an expression that matches more, with no byte
    // standing alone to search for; RE2 confirms each end it reports (so no end is taken on its word).
    const bool widen = tree && runtime().missesEnds;
    const std::string quick = widen ? RegexSyntax::canonical(RegexSyntax::widened(*tree)) : both;
    // Vectorscan reads the expression as a C string: a NUL byte in it would end it there.
    if (quick.find('\0') != std::string::npos)
        return {nullptr, "The pattern cannot be scanned for: write its NUL bytes as \\x00"};
    hs_compile_error_t* error = nullptr;
    if (hs_compile(quick.c_str(), HS_FLAG_DOTALL, HS_MODE_STREAM, runtime().platform, &regex->m_database,
                   &error) != HS_SUCCESS) {
        std::string message = error ? error->message : "unknown error";
        hs_free_compile_error(error);
        if (message.find("empty") != std::string::npos)
            return {nullptr, "The pattern matches the empty text: it must match at least one byte"};
        return {nullptr, "The pattern cannot be scanned for: " + message};
    }
    hs_expr_info_t* info = nullptr;
    bool bounded = false;
    if (hs_expression_info(quick.c_str(), HS_FLAG_DOTALL, &info, &error) == HS_SUCCESS && info) {
        regex->m_longest = std::min<std::size_t>(kLongest, info->max_width);
        bounded = info->max_width <= kLongest;
        regex->m_unordered = info->unordered_matches != 0;
        std::free(info);
    } else {
        hs_free_compile_error(error);
    }
    if (tree) {
        if (const auto bytes = RegexSyntax::byteClass(*tree); bytes && bytes->any())
            regex->m_class.emplace(*bytes);
        // Widened, Vectorscan's ends are only candidates, unless the class is counted without it.
        const auto fixed = RegexSyntax::fixedLength(*tree, regex->m_longest);
        if (fixed && *fixed > 0 && (!widen || regex->m_class)) regex->m_fixed = fixed;
        if (!regex->m_class) {
            regex->m_sequence = sequenceOf(*tree);
            if (const auto run = RegexSyntax::classRun(*tree); run && run->max != run->min) {
                regex->m_run = Run{ByteClass(run->bytes), run->min, run->max, std::nullopt};
                if (run->then) regex->m_run->then.emplace(*run->then);
            }
        }
    }
    if (!bounded && tree) {
        regex->m_program = RegexProgram::compile(*tree);
        regex->m_backwards = RegexProgram::compile(RegexSyntax::reversed(*tree));
        if (!regex->m_backwards) regex->m_program.reset();
    }
    return {regex, {}};
}

RegexPattern::~RegexPattern() {
    hs_free_database(m_database);
}

RegexPattern::Scratch::Scratch(const RegexPattern& regex)
    // RE2 guards the cache of its matcher with a lock that two threads matching often at once spend
    // their time taking: each thread has a copy of its own.
    : m_re2(std::make_unique<re2::RE2>(regex.m_re2->pattern(), regex.m_re2->options())) {
    if (hs_alloc_scratch(regex.m_database, &m_scratch) != HS_SUCCESS) throw std::bad_alloc();
}

RegexPattern::Scratch::~Scratch() {
    hs_free_scratch(m_scratch);
}

RegexPattern::Stream::Stream(const RegexPattern& regex, Scratch& scratch) : m_scratch(scratch) {
    if (runtime().openStream(regex.m_database, 0, &m_stream) != HS_SUCCESS) throw std::bad_alloc();
}

RegexPattern::Stream::~Stream() {
    if (m_stream) runtime().closeStream(m_stream, m_scratch.get(), nullptr, nullptr);
}

namespace {

int onEnd(unsigned, unsigned long long, unsigned long long to, unsigned, void* context) {
    (*static_cast<const RegexPattern::Stream::Each*>(context))(static_cast<std::int64_t>(to));
    // Zero tells Hyperscan to go on; any other value would stop the stream's matching.
    return 0;
}

}  // namespace

void RegexPattern::Stream::scan(const std::uint8_t* data, std::size_t len, const Each& each) {
    runtime().scanStream(m_stream, reinterpret_cast<const char*>(data), static_cast<unsigned>(len), 0,
                         m_scratch.get(), onEnd, const_cast<Each*>(&each));
}

void RegexPattern::Stream::close(const Each& each) {
    runtime().closeStream(m_stream, m_scratch.get(), onEnd, const_cast<Each*>(&each));
    m_stream = nullptr;
}

std::optional<RegexPattern::Span> RegexPattern::firstMatch(const std::uint8_t* text, std::size_t size,
                                                           std::size_t from, std::size_t end,
                                                           const Scratch* scratch) const {
    const re2::StringPiece whole(reinterpret_cast<const char*>(text), size);
    re2::StringPiece found;
    const re2::RE2& re = scratch ? *scratch->m_re2 : *m_re2;
    if (from >= end || !re.Match(whole, from, end, RE2::UNANCHORED, &found, 1)) return std::nullopt;
    const auto start = static_cast<std::size_t>(found.data() - whole.data());
    return Span{start, start + found.size()};
}

}  // namespace zpeek
