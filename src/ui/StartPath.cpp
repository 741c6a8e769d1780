/*
 * Puts startDir before a relative arg, adding a slash only where needed: "/tmp" and "a" give
 * "/tmp/a".
 */
#include "StartPath.h"

namespace zpeek {

std::string startPath(const std::string& arg, const std::string& startDir) {
    if (arg.empty() || arg.front() == '/') return arg;
    if (startDir.empty() || startDir.back() == '/') return startDir + arg;
    return startDir + "/" + arg;
}

}  // namespace zpeek
