#pragma once

#include <string>

namespace zpeek {

// The path named on the command line, made absolute against startDir, the folder the program was
// started from (start-up later changes the current folder). Its bytes are kept as they are.
std::string startPath(const std::string& arg, const std::string& startDir);

}  // namespace zpeek
