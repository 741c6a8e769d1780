#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zpeek {

// The selected range of bytes, in 0-based file offsets: it grows from an anchor to an active end, as a
// selection in a text does, and may span any number of pages.
class ByteRange {
public:
    // Nothing selected.
    void clear() { m_range.reset(); }
    bool empty() const { return !m_range; }
    // Selects [offset, offset + length), anchored at its first byte and active at its last; a length
    // below 1 selects nothing.
    void set(std::int64_t offset, std::int64_t length);
    // Moves the active end to offset, keeping the anchor; with nothing selected yet, the range grows from
    // from (the byte the user had selected). Negative offsets count as 0.
    void extendTo(std::int64_t offset, std::int64_t from);
    // Moves the active end by delta within [0, last], or starts at from as extendTo does.
    void extendBy(std::int64_t delta, std::int64_t from, std::int64_t last);
    // Cuts the range to a file of length bytes, or clears it when nothing of it is left.
    void fitTo(std::int64_t length);

    // First byte, bytes selected, and the end past the last byte; 0 when empty.
    std::int64_t start() const;
    std::int64_t length() const;
    std::int64_t end() const { return start() + length(); }
    // The end the keys move; nothing when empty.
    std::optional<std::int64_t> active() const;
    // Of the bytes [from, from + n), the index of the first selected one and how many are; {0, 0} when
    // none is.
    struct Part {
        std::int64_t first = 0, count = 0;
    };
    Part within(std::int64_t from, std::int64_t n) const;

private:
    struct Ends {
        std::int64_t anchor = 0, active = 0;
    };
    std::optional<Ends> m_range;
};

// What Select Range was given: a 0-based start and either the last byte's 0-based offset or a length,
// each in decimal or in hexadecimal after 0x, as Go To reads offsets.
struct RangeText {
    std::string start, endOrLength;
    bool isLength = false;
};
// The range the texts name in a file of fileLength bytes, as its first byte and length; or, when they
// name none (not numbers, an end before the start, bytes past the end of the file), the message that
// says why.
struct RangeSpan {
    std::int64_t start = 0, length = 0;
};
std::variant<RangeSpan, std::string> parseRange(const RangeText& text, std::int64_t fileLength,
                                                const std::string& sep);

}  // namespace zpeek
