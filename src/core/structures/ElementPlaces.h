#pragma once

#include <cstdint>
#include <vector>

#include "KsSpan.h"

namespace zpeek::ks {

// Where each element of an array lies: its bytes in the file and where it began in its stream, in bits.
// Elements that follow one another at one stride from the first on, as a table of fixed-size entries
// does, are kept as one run that costs nothing an element; from the first that breaks it, each is kept.
class ElementPlaces {
public:
    std::int64_t size() const { return m_run + static_cast<std::int64_t>(m_spans.size()); }
    Span span(std::int64_t i) const;
    std::int64_t bitPos(std::int64_t i) const;
    // Adds an element begun at bitPos in its stream, its bytes from start in the file (-1: not the
    // file's); finish() gives where they end.
    void begin(std::int64_t start, std::int64_t bitPos);
    void finish(std::int64_t end);
    // The last element whose bytes start at or before offset, the elements lying in order; -1 where none
    // does.
    std::int64_t lastStartingBy(std::int64_t offset) const;

private:
    // Elements [0, m_run) start at m_start + i * m_stride, bit m_bit + 8 * i * m_stride of their stream.
    std::int64_t m_run = 0, m_start = 0, m_bit = 0, m_stride = 0;
    std::vector<Span> m_spans;  // the elements after the run
    std::vector<std::int64_t> m_bits;
};

}  // namespace zpeek::ks
