#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "FileHandles.h"
#include "RangeReader.h"
#include "SaveTarget.h"

namespace zpeek {

// Save Selection: bytes [offset, offset + length) of an open file written to a new file at path, a step
// at a time. The new file takes path's place only when it is whole, so a failure or a stop leaves path as
// it was; the holes of the range stay holes. It never writes the file being viewed.
class RangeSave {
public:
    // Refuses (throws SaveRefused, with the reason as its message) when path names the file on view or
    // one of alsoRead (the other files the program reads), through any link.
    RangeSave(FileHandles& files, int no, std::int64_t offset, std::int64_t length, SaveTarget& target,
              const std::string& path, const std::vector<FileId>& alsoRead = {});
    // Abandons an unfinished save.
    ~RangeSave();
    RangeSave(const RangeSave&) = delete;
    RangeSave& operator=(const RangeSave&) = delete;

    // Writes on until the range is saved or the deadline has passed; returns whether it is saved. A read
    // or a write that fails, or a file that ends before the range, throws, and the unfinished file is gone.
    bool step(std::chrono::steady_clock::time_point deadline);
    // Bytes saved so far.
    std::int64_t saved() const { return m_reader.walked(); }
    // Stops: the unfinished file is removed.
    void stop();

private:
    RangeReader m_reader;
    SaveTarget& m_target;
    bool m_open = false;
};

// The message of a refusal to save over the file being viewed.
inline const char* const kSaveOverViewed = "The selection cannot be saved over the file it comes from.";

}  // namespace zpeek
