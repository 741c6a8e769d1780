#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "FileHandles.h"

namespace zpeek {

// The bytes an embedded file's rule looks at: from the scan's buffer where they lie in it, from the file
// otherwise. Numbers past the file's end are nothing.
class EmbeddedReader {
public:
    EmbeddedReader(FileHandles& files, int no, std::int64_t length, const std::uint8_t* buffer = nullptr,
                   std::int64_t bufferFrom = 0, std::int64_t bufferTo = 0)
        : m_files(files), m_no(no), m_length(length), m_buffer(buffer), m_from(bufferFrom), m_to(bufferTo) {}

    std::int64_t length() const { return m_length; }
    // The bytes left from offset to the end, up to most (0 past the end).
    std::size_t left(std::int64_t offset, std::size_t most) const {
        look(offset, most);
        if (offset < 0 || offset >= m_length) return 0;
        return static_cast<std::size_t>(
            std::min<std::uint64_t>(most, static_cast<std::uint64_t>(m_length - offset)));
    }
    // n bytes at offset; false where the file ends first.
    bool get(std::int64_t offset, void* out, std::size_t n) const {
        look(offset, n);
        if (offset < 0 || offset > m_length || n > static_cast<std::uint64_t>(m_length - offset))
            return false;
        if (m_buffer && offset >= m_from && offset + static_cast<std::int64_t>(n) <= m_to) {
            std::memcpy(out, m_buffer + (offset - m_from), n);
            return true;
        }
        return readOrSay(m_files, m_no, offset, static_cast<std::uint8_t*>(out), n) == n;
    }
    std::optional<std::string> bytes(std::int64_t offset, std::size_t n) const {
        std::string s(n, '\0');
        if (!get(offset, s.data(), n)) return std::nullopt;
        return s;
    }
    std::optional<std::uint64_t> le(std::int64_t offset, int n) const { return number(offset, n, true); }
    std::optional<std::uint64_t> be(std::int64_t offset, int n) const { return number(offset, n, false); }
    // The stretch every byte asked for since clearLooked lies in (the ends of what left was asked too).
    void clearLooked() const { m_looked = {INT64_MAX, INT64_MIN}; }
    std::pair<std::int64_t, std::int64_t> looked() const { return m_looked; }

private:
    void look(std::int64_t offset, std::size_t n) const {
        std::int64_t end = INT64_MAX;
        if (n <= static_cast<std::uint64_t>(INT64_MAX) &&
            (offset < 0 || static_cast<std::int64_t>(n) <= INT64_MAX - offset))
            end = offset + static_cast<std::int64_t>(n);
        m_looked = {std::min(m_looked.first, offset), std::max(m_looked.second, end)};
    }
    std::optional<std::uint64_t> number(std::int64_t offset, int n, bool little) const {
        std::uint8_t b[8];
        if (n < 1 || n > 8 || !get(offset, b, static_cast<std::size_t>(n))) return std::nullopt;
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(b[little ? i : n - 1 - i]) << (8 * i);
        return v;
    }

    FileHandles& m_files;
    int m_no;
    std::int64_t m_length;
    const std::uint8_t* m_buffer;
    std::int64_t m_from, m_to;
    mutable std::pair<std::int64_t, std::int64_t> m_looked{INT64_MAX, INT64_MIN};
};

}  // namespace zpeek
