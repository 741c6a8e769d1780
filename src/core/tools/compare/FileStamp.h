#pragma once

#include <cstdint>
#include <string>

#include "FileHandles.h"

namespace zpeek {

// What an open file was like when it was read: which file, how long, when last written.
struct FileStamp {
    FileId id;
    std::int64_t length = -1;
    std::int64_t modified = 0;
};

enum class StampChange { None, Changed, Replaced, Deleted };

// The stamp of the file open as no; throws FileError as the handles do.
FileStamp stampOf(FileHandles& files, int no);
// How the file open as no, read at path, has changed since stamp: written to (Changed), another file
// put at path (Replaced), or nothing at path any more (Deleted). A stamp that cannot be asked counts as
// Changed.
StampChange changeSince(FileHandles& files, int no, const std::string& path, const FileStamp& stamp);

}  // namespace zpeek
