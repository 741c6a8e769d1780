#pragma once

#include <string>

namespace zpeek {

// The folder the program was started from, before start-up changes it. When the folder has been
// deleted or cannot be named, the kernel's name for it (which then does not resolve), or "" if even
// that is not to be had.
std::string startDirectory();

// The path named on the command line, made absolute against startDir, the folder the program was
// started from (start-up later changes the current folder). Its bytes are kept as they are. A relative
// path with no startDir to resolve against gives "", which no file answers to.
std::string startPath(const std::string& arg, const std::string& startDir);

}  // namespace zpeek
