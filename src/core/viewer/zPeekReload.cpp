// Telling the file at the shown path from the page on screen, and F5.
#include "zPeek.h"

namespace zpeek {

std::optional<std::int64_t> zPeek::changedLength() {
    try {
        if (m_state.FileNo <= 0) return std::nullopt;
        const std::int64_t length = fileLength();
        if (length != m_shownLength || m_files.modifiedTime(m_state.FileNo) != m_shownModified) return length;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<zPeek::FileChange> zPeek::fileChange() {
    if (m_state.FileNo <= 0) return std::nullopt;
    try {
        const std::optional<FileId> there = m_files.identityAt(m_path);
        if (!there) return FileChange{FileChange::Kind::Deleted, 0};
        const FileId shown = m_files.identity(m_state.FileNo);
        if (*there != FileId{} && shown != FileId{} && *there != shown)
            return FileChange{FileChange::Kind::Replaced, 0};
    } catch (const std::exception&) {
    }
    if (const auto length = changedLength())
        return FileChange{FileChange::Kind::Changed, *length, *length == m_shownLength};
    return std::nullopt;
}

void zPeek::Reload() {
    guarded([&] {
        if (m_state.FileNo <= 0) return;
        stopRunningSearch();
        ++m_reloads;
        const std::int64_t at = m_pageStart;
        const auto change = fileChange();
        // A path with no file at it keeps the file shown as its descriptor still reads it: the path may
        // come back (a file moved away and back), and a blank window would tell the user nothing.
        if (change && change->kind == FileChange::Kind::Replaced) {
            // The path names another file now: the old one, held open, is not shown again.
            if (!OpenFile(m_path)) {
                forgetFile();
                return;
            }
            m_state.SearchMode = 0;
        }
        showNear(at);
    });
}

void zPeek::forgetFile() {
    m_files.close(m_state.FileNo);
    m_state.FileNo = 0;
    m_state.SearchMode = 0;
    m_path.clear();
    m_pageBytes = 0;
    m_state.AsciiRow.assign(kPageSize, ' ');
    m_state.HighRow.assign(kPageSize, ' ');
    m_state.LowRow.assign(kPageSize, ' ');
    m_state.HexText.clear();
    const std::string blank(kGroupSize, ' ');
    for (int line = 1; line <= 3 * kGroups; ++line) m_surface.setText(hexLine(line), blank);
    m_surface.setText(Element::ByteOffset, "");
    m_surface.setText(Element::LOFile, "");
}

}  // namespace zpeek
