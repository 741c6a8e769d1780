#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "FileHandles.h"
#include "RangeReader.h"

namespace zpeek {

// The runs of printable characters in bytes [offset, offset + length) of an open file, as GNU strings
// -a finds them: at least minLength characters of 0x20-0x7E or TAB in a row; or, as UTF-16LE, characters
// of two bytes, such a character then 0. Found a step at a time, in order.
class StringsFinder {
public:
    // Each run found: its 0-based offset in the file and its characters (for UTF-16LE, their low bytes).
    using Found = std::function<void(std::int64_t offset, std::string_view text)>;

    StringsFinder(FileHandles& files, int no, std::int64_t offset, std::int64_t length, int minLength,
                  bool utf16 = false);

    // Scans on until the range is done or the deadline has passed, handing each run to found; returns
    // whether the range is done. A read that fails throws ReadError.
    bool step(std::chrono::steady_clock::time_point deadline, const Found& found);
    std::int64_t done() const { return m_reader.walked(); }
    std::int64_t length() const { return m_reader.length(); }
    // Runs found so far.
    std::int64_t count() const { return m_count; }

private:
    void scanAscii(const std::uint8_t* bytes, std::size_t n, std::int64_t at, const Found& found);
    void scanUtf16(const std::uint8_t* bytes, std::size_t n, std::int64_t at, const Found& found);
    void endRun(const Found& found);

    RangeReader m_reader;
    std::size_t m_min;
    bool m_utf16;
    std::int64_t m_count = 0;
    std::string m_run;  // the run that reaches the end of the bytes scanned so far
    std::int64_t m_runStart = 0;
    int m_pending = -1;
    std::vector<std::uint64_t> m_masks;  // a bit a byte of the piece being scanned: printable or not  //
                                         // UTF-16LE: a low byte whose high byte is in the next piece
};

}  // namespace zpeek
