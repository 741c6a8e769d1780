/*
 * Moves the view to a given start and maps between the page and file offsets. Paging goes through
 * showNear, which limits the start, and then showFrom, which reads the page before lining up the
 * bars.
 */
#include <algorithm>

#include "zPeek.h"

namespace zpeek {

void zPeek::stopRunningSearch() {
    if (m_searches > 0) mnuStop();
}

void zPeek::showFrom(std::int64_t start) {
    m_state.ReadPos = static_cast<double>(start);
    readAndShow();
    SyncScrollBars();
}

void zPeek::showNear(std::int64_t start) {
    guarded([&] {
        if (m_state.FileNo <= 0) return;
        stopRunningSearch();
        // For 1,000 bytes the last start is 201, covering 201 to 1,000; a file shorter than a page
        // gives 1.
        const std::int64_t last = std::clamp<std::int64_t>(fileLength() - (kPageSize - 1), 1, kMaxStart);
        showFrom(std::clamp<std::int64_t>(start, 1, last));
    });
}

void zPeek::showMatch(std::int64_t offset) {
    guarded([&] {
        if (m_state.FileNo <= 0 || offset < 0) return;
        stopRunningSearch();
        showFrom(std::min(offset + 1, kMaxStart));
        highlightRow(1);
    });
}

std::optional<std::int64_t> zPeek::offsetOf(int index) const {
    // m_pageBytes, not kPageSize, is the limit, so the blanks after the file's last byte have no
    // offset.
    if (m_state.FileNo <= 0 || index < 0 || static_cast<std::size_t>(index) >= m_pageBytes)
        return std::nullopt;
    return m_pageStart - 1 + index;
}

std::vector<std::uint8_t> zPeek::bytesAt(std::int64_t offset, std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    try {
        if (m_state.FileNo <= 0 || offset < 0) return {};
        bytes.resize(m_files.read(m_state.FileNo, offset, bytes.data(), n));
    } catch (const std::exception&) {
        bytes.clear();
    }
    return bytes;
}

}  // namespace zpeek
