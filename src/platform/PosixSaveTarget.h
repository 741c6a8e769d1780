#pragma once

#include <string>

#include "SaveTarget.h"

namespace zpeek {

// Save Selection's new file on a POSIX file system: written under a temporary name in the destination's
// folder, then renamed over the destination, so that it appears whole or not at all. Where it replaces a
// file, the new one is flushed to the disk before the rename, so that a crash leaves the old one or the
// new one and never an empty file; a new name has nothing to lose and is not waited for, as a copy is
// not. A replaced file's mode (and owner, where the user may give it) stays; a destination that is a
// symbolic link writes its target, as cp does. Skipped bytes are left as a hole (the file is given its
// length at the end).
class PosixSaveTarget : public SaveTarget {
public:
    PosixSaveTarget() = default;
    ~PosixSaveTarget() override;
    PosixSaveTarget(const PosixSaveTarget&) = delete;
    PosixSaveTarget& operator=(const PosixSaveTarget&) = delete;

    std::optional<FileId> identityAt(const std::string& path) override;
    void begin(const std::string& path) override;
    void write(const std::uint8_t* bytes, std::size_t n) override;
    void skip(std::int64_t n) override;
    void commit() override;
    void abandon() noexcept override;

private:
    void punchHole();

    int m_fd = -1;
    std::string m_path, m_dest, m_temp;  // as named, where the links lead, and the file being written
    std::int64_t m_size = 0;
    std::int64_t m_holeFrom = 0, m_holeLength = 0;  // the bytes skipped last, not yet punched
    bool m_replacing = false;                       // a file was at the destination when the save began
    unsigned m_mode = 0;                            // and its permissions
    unsigned m_uid = 0, m_gid = 0;
};

}  // namespace zpeek
