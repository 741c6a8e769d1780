/*
 * Keeps a selection as two inclusive ends that may lie in either order, and derives start, length
 * and exclusive end from them on demand. Changes go through the anchor and active pair, so a
 * selection can grow backwards past its anchor. parseRange stands apart: it checks typed text
 * against the file's length and returns a span or a message.
 */
#include "ByteRange.h"

#include <algorithm>

#include "Offset.h"

namespace zpeek {

void ByteRange::set(std::int64_t offset, std::int64_t length) {
    if (length < 1 || offset < 0) {
        clear();
        return;
    }
    // Both ends are inclusive: offset 10 and length 4 give 10 and 13.
    m_range = Ends{offset, offset + length - 1};
}

void ByteRange::extendTo(std::int64_t offset, std::int64_t from) {
    // The active end of 0 is a placeholder that the next line overwrites.
    if (!m_range) m_range = Ends{std::max<std::int64_t>(0, from), 0};
    m_range->active = std::max<std::int64_t>(0, offset);
}

void ByteRange::extendBy(std::int64_t delta, std::int64_t from, std::int64_t last) {
    const std::int64_t at = m_range ? m_range->active : from;
    // Saturating, so a key held at a file of 2^63 bytes cannot overflow.
    const std::int64_t to = delta > 0 && at > INT64_MAX - delta ? INT64_MAX : at + delta;
    extendTo(std::clamp<std::int64_t>(to, 0, std::max<std::int64_t>(0, last)), from);
}

void ByteRange::fitTo(std::int64_t length) {
    if (!m_range) return;
    if (start() >= length) {
        clear();
        return;
    }
    // Each end is cut on its own, so the range keeps its direction. The start lies below length
    // here, so length - 1 is not negative.
    m_range->anchor = std::min(m_range->anchor, length - 1);
    m_range->active = std::min(m_range->active, length - 1);
}

std::int64_t ByteRange::start() const {
    return m_range ? std::min(m_range->anchor, m_range->active) : 0;
}

std::int64_t ByteRange::length() const {
    return m_range ? std::max(m_range->anchor, m_range->active) - start() + 1 : 0;
}

std::optional<std::int64_t> ByteRange::active() const {
    if (!m_range) return std::nullopt;
    return m_range->active;
}

ByteRange::Part ByteRange::within(std::int64_t from, std::int64_t n) const {
    if (!m_range || n <= 0) return {};
    // For bytes 20 to 40 selected, within(16, 16) takes 20 to 32 and returns {4, 12}.
    const std::int64_t first = std::max(from, start());
    const std::int64_t last = std::min(from + n, end());
    if (first >= last) return {};
    return {first - from, last - first};
}

std::variant<RangeSpan, std::string> parseRange(const RangeText& text, std::int64_t fileLength,
                                                const std::string& sep) {
    const auto start = parseOffset(text.start, sep);
    const auto other = parseOffset(text.endOrLength, sep);
    const std::string how = " (decimal digits, or hexadecimal digits after 0x).";
    if (!start) return "The start is not an offset" + how;
    if (!other)
        return std::string(text.isLength ? "The length is not a number" : "The end is not an offset") + how;
    if (*start >= fileLength) return std::string("The start lies past the end of the file.");
    if (text.isLength) {
        if (*other < 1) return std::string("The length must be at least 1 byte.");
        // Subtracting keeps a huge length from overflowing, as start + length could.
        if (*other > fileLength - *start) return std::string("The range runs past the end of the file.");
        return RangeSpan{*start, *other};
    }
    if (*other < *start) return std::string("The end lies before the start.");
    if (*other >= fileLength) return std::string("The end lies past the end of the file.");
    // The end typed is the last byte itself, hence the 1: 16 to 31 is 16 bytes.
    return RangeSpan{*start, *other - *start + 1};
}

}  // namespace zpeek
