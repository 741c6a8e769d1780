#pragma once

#include <string>
#include <string_view>

#include "SaveTarget.h"

namespace zpeek {

// Throws FileError(refusal) when path reaches the file open as handle no of files, by whatever way: the
// same name, a symbolic link, a hard link, /proc/self/fd, "..". Nothing without such a file.
void refuseViewed(SaveTarget& target, FileHandles& files, int no, const std::string& path,
                  const std::string& refusal);

// Writes text as the whole of path through target, so that it takes path's place only once it is whole;
// the file on view is refused as refuseViewed does. Throws FileError with the reason on a failure, which
// leaves path as it was.
void saveWhole(SaveTarget& target, FileHandles& files, int no, const std::string& path, std::string_view text,
               const std::string& refusal);

}  // namespace zpeek
