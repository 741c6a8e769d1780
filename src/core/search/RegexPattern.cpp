#include "RegexPattern.h"

#include <hs.h>
#include <re2/re2.h>

namespace zpeek {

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
    hs_compile_error_t* error = nullptr;
    if (hs_compile(text.c_str(), HS_FLAG_DOTALL, HS_MODE_BLOCK, nullptr, &regex->m_database, &error) !=
        HS_SUCCESS) {
        std::string message = error ? error->message : "unknown error";
        hs_free_compile_error(error);
        if (message.find("empty") != std::string::npos)
            return {nullptr, "The pattern matches the empty text: it must match at least one byte"};
        return {nullptr, "The pattern cannot be scanned for: " + message};
    }
    return {regex, {}};
}

RegexPattern::~RegexPattern() {
    hs_free_database(m_database);
}

RegexPattern::Scratch::Scratch(const RegexPattern& regex) {
    if (hs_alloc_scratch(regex.m_database, &m_scratch) != HS_SUCCESS) throw std::bad_alloc();
}

RegexPattern::Scratch::~Scratch() {
    hs_free_scratch(m_scratch);
}

void RegexPattern::candidateEnds(const std::uint8_t* data, std::size_t len, Scratch& scratch,
                                 const std::function<bool(std::size_t end)>& each) const {
    if (len == 0) return;
    auto onMatch = [](unsigned, unsigned long long, unsigned long long to, unsigned, void* context) -> int {
        const auto& call = *static_cast<const std::function<bool(std::size_t)>*>(context);
        return call(static_cast<std::size_t>(to)) ? 0 : 1;
    };
    // Lengths beyond what one call takes are scanned in parts that overlap by a longest match.
    constexpr std::size_t kMost = std::size_t{1} << 30;
    std::size_t from = 0, last = 0;
    while (true) {
        const std::size_t n = std::min(len - from, kMost);
        bool stopped = false;
        const std::function<bool(std::size_t)> shifted = [&](std::size_t end) {
            end += from;
            if (end <= last) return true;
            last = end;
            if (!each(end)) stopped = true;
            return !stopped;
        };
        hs_scan(m_database, reinterpret_cast<const char*>(data + from), static_cast<unsigned>(n), 0,
                scratch.get(), onMatch, const_cast<std::function<bool(std::size_t)>*>(&shifted));
        if (stopped || from + n >= len) return;
        from += n - kLongest;
    }
}

std::optional<RegexPattern::Span> RegexPattern::firstMatch(const std::uint8_t* text, std::size_t size,
                                                           std::size_t from, std::size_t end) const {
    const re2::StringPiece whole(reinterpret_cast<const char*>(text), size);
    re2::StringPiece found;
    if (from >= end || !m_re2->Match(whole, from, end, RE2::UNANCHORED, &found, 1)) return std::nullopt;
    const auto start = static_cast<std::size_t>(found.data() - whole.data());
    return Span{start, start + found.size()};
}

}  // namespace zpeek
