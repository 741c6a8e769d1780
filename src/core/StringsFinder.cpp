#include "StringsFinder.h"

#include <algorithm>

namespace zpeek {
namespace {

constexpr std::array<bool, 256> kPrintable = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c <= 0x7E; ++c) t[static_cast<std::size_t>(c)] = true;
    t['\t'] = true;
    return t;
}();

}  // namespace

StringsFinder::StringsFinder(FileHandles& files, int no, std::int64_t offset, std::int64_t length,
                             int minLength, bool utf16)
    : m_reader(files, no, offset, length, 1 << 20),
      m_min(static_cast<std::size_t>(std::max(1, minLength))),
      m_utf16(utf16) {}

bool StringsFinder::step(std::chrono::steady_clock::time_point deadline, const Found& found) {
    while (!m_reader.done()) {
        const std::int64_t fileAt = m_reader.offset() + m_reader.walked();
        const RangeReader::Piece piece = m_reader.next();
        if (!piece.bytes) {
            // Zeros end any run, and hold none.
            m_pending = -1;
            endRun(found);
        } else if (m_utf16) {
            scanUtf16(piece.bytes, static_cast<std::size_t>(piece.n), fileAt, found);
        } else {
            scanAscii(piece.bytes, static_cast<std::size_t>(piece.n), fileAt, found);
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    if (m_reader.done()) endRun(found);
    return m_reader.done();
}

void StringsFinder::endRun(const Found& found) {
    if (m_run.size() >= m_min) {
        ++m_count;
        found(m_runStart, m_run);
    }
    m_run.clear();
}

void StringsFinder::scanAscii(const std::uint8_t* bytes, std::size_t n, std::int64_t at, const Found& found) {
    std::size_t i = 0;
    // A run carried over from the piece before goes on as far as this one lets it.
    if (!m_run.empty()) {
        std::size_t j = 0;
        while (j < n && kPrintable[bytes[j]]) ++j;
        m_run.append(reinterpret_cast<const char*>(bytes), j);
        if (j == n) return;
        endRun(found);
        i = j + 1;
    }
    while (i < n) {
        while (i < n && !kPrintable[bytes[i]]) ++i;
        const std::size_t from = i;
        while (i < n && kPrintable[bytes[i]]) ++i;
        if (i == n && from < n) {
            m_runStart = at + static_cast<std::int64_t>(from);
            m_run.assign(reinterpret_cast<const char*>(bytes + from), n - from);
            return;
        }
        if (i - from >= m_min) {
            ++m_count;
            found(at + static_cast<std::int64_t>(from),
                  std::string_view(reinterpret_cast<const char*>(bytes + from), i - from));
        }
    }
}

void StringsFinder::scanUtf16(const std::uint8_t* bytes, std::size_t n, std::int64_t at, const Found& found) {
    // Characters are pairs from wherever a run starts; a pair that is not one ends the run, and the search
    // goes on from the pair's second byte.
    auto isChar = [](std::uint8_t low, std::uint8_t high) { return high == 0 && kPrintable[low]; };
    std::size_t i = 0;
    if (m_pending >= 0 && n > 0) {
        const auto low = static_cast<std::uint8_t>(m_pending);
        m_pending = -1;
        if (isChar(low, bytes[0])) {
            if (m_run.empty()) m_runStart = at - 1;
            m_run += static_cast<char>(low);
            i = 1;
        } else {
            endRun(found);
        }
    }
    while (i < n) {
        if (i + 1 == n) {
            m_pending = bytes[i];
            return;
        }
        if (isChar(bytes[i], bytes[i + 1])) {
            if (m_run.empty()) m_runStart = at + static_cast<std::int64_t>(i);
            m_run += static_cast<char>(bytes[i]);
            i += 2;
        } else {
            endRun(found);
            ++i;
        }
    }
}

}  // namespace zpeek
