#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "SaveTarget.h"

namespace zpeek {

// A write refused because its path reaches a file the program reads; its message says why in full.
class SaveRefused : public FileError {
public:
    using FileError::FileError;
};

// The message of a refusal to write over a file read beside the one on view (the compared file).
inline const char* const kSaveOverRead =
    "That is the file being compared with: Zpeek never writes over a file it reads.";

// Throws SaveRefused(refusal) when path reaches the file open as handle no of files, and
// SaveRefused(kSaveOverRead) when it reaches one of alsoRead (the identities of the other files the
// program reads), by whatever way: the same name, a symbolic link, a hard link, /proc/self/fd, "..".
void refuseViewed(SaveTarget& target, FileHandles& files, int no, const std::string& path,
                  const std::string& refusal, const std::vector<FileId>& alsoRead = {});

// Writes text as the whole of path through target, so that it takes path's place only once it is whole;
// the files read are refused as refuseViewed does. Throws FileError with the reason on a failure, which
// leaves path as it was.
void saveWhole(SaveTarget& target, FileHandles& files, int no, const std::string& path, std::string_view text,
               const std::string& refusal, const std::vector<FileId>& alsoRead = {});

}  // namespace zpeek
