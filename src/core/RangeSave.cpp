/*
 * Copies a range of an open file to a save target in time slices, keeping holes as holes. The
 * constructor begins the target, step moves data until the deadline, and the target ends either
 * committed, once the whole length is saved, or abandoned, on an error, a stop or destruction.
 */
#include "RangeSave.h"

#include <algorithm>

namespace zpeek {
namespace {

constexpr std::size_t kChunk = 1 << 20;

}  // namespace

RangeSave::RangeSave(FileHandles& files, int no, std::int64_t offset, std::int64_t length, SaveTarget& target,
                     const std::string& path)
    : m_files(files),
      m_no(no),
      m_offset(std::max<std::int64_t>(0, offset)),
      m_length(std::max<std::int64_t>(0, length)),
      m_target(target) {
    // Compared before begin, so that a refused path is left untouched. A default FileId on both
    // sides does not count as a match.
    const std::optional<FileId> there = target.identityAt(path);
    const FileId viewed = files.identity(no);
    if (there && *there == viewed && viewed != FileId{}) throw FileError(kSaveOverViewed);
    target.begin(path);
    m_open = true;
}

RangeSave::~RangeSave() {
    stop();
}

void RangeSave::stop() {
    // m_open makes this harmless to repeat, and after a commit.
    if (m_open) m_target.abandon();
    m_open = false;
}

bool RangeSave::step(std::chrono::steady_clock::time_point deadline) {
    if (!m_open) return m_saved >= m_length;
    try {
        while (m_saved < m_length) {
            const std::int64_t at = m_offset + m_saved;
            const std::int64_t want = std::min<std::int64_t>(kChunk, m_length - m_saved);
            const FileHandles::Extent x = m_files.dataExtent(m_no, at);
            if (x.dataFrom > at) {
                // A hole stays a hole, as far as the file still reaches.
                const std::int64_t n = std::min(m_length - m_saved, x.dataFrom - at);
                // A hole is skipped whole, not by chunk, and reads nothing that would reveal a
                // file that has shrunk, so the length is asked for here.
                const std::int64_t length = m_files.length(m_no);
                if (length < at + n) throw ReadError("the file ends before the selection does", length);
                m_target.skip(n);
                m_saved += n;
            } else {
                const auto n = static_cast<std::size_t>(std::min(want, x.dataTo - at));
                m_buffer.resize(kChunk);
                const std::size_t got = readOrSay(m_files, m_no, at, m_buffer.data(), n);
                if (got == 0) throw ReadError("the file ends before the selection does", at);
                m_target.write(m_buffer.data(), got);
                // Advances by what was read, so a short read just continues from there on the next
                // turn.
                m_saved += static_cast<std::int64_t>(got);
            }
            // A save that has just reached its length goes on to commit even when late.
            if (std::chrono::steady_clock::now() >= deadline && m_saved < m_length) return false;
        }
        m_target.commit();
        m_open = false;
        return true;
    } catch (...) {
        stop();
        throw;
    }
}

}  // namespace zpeek
