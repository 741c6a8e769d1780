/*
 * Copies a range piece by piece from a reader to a save target, across as many step calls as the
 * deadlines require. m_open is true between begin and either commit or abandon, so the target is
 * closed just once.
 */
#include "RangeSave.h"

#include "WholeFile.h"

#include <algorithm>

namespace zpeek {

RangeSave::RangeSave(FileHandles& files, int no, std::int64_t offset, std::int64_t length, SaveTarget& target,
                     const std::string& path, const std::vector<FileId>& alsoRead)
    : m_reader(files, no, offset, length), m_target(target) {
    // Comes before begin, so a refusal leaves nothing to remove.
    refuseViewed(target, files, no, path, kSaveOverViewed, alsoRead);
    target.begin(path);
    m_open = true;
}

RangeSave::~RangeSave() {
    stop();
}

void RangeSave::stop() {
    if (m_open) m_target.abandon();
    m_open = false;
}

bool RangeSave::step(std::chrono::steady_clock::time_point deadline) {
    if (!m_open) return m_reader.done();
    try {
        while (!m_reader.done()) {
            // A hole stays a hole.
            const RangeReader::Piece piece = m_reader.next();
            if (piece.bytes)
                m_target.write(piece.bytes, static_cast<std::size_t>(piece.n));
            else
                m_target.skip(piece.n);
            // Tested after a piece, so even a deadline already past makes progress, and the last
            // piece goes straight on to commit.
            if (std::chrono::steady_clock::now() >= deadline && !m_reader.done()) return false;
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
