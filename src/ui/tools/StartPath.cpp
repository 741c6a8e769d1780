#include "StartPath.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace zpeek {

std::string startDirectory() {
    // Any length: the C library walks up a folder name too long for the kernel to give at once.
    if (char* cwd = ::getcwd(nullptr, 0)) {
        std::string name = cwd;
        std::free(cwd);
        return name;
    }
    std::vector<char> buf(PATH_MAX);
    // A deleted folder reads as "/old/path (deleted)" here: a name under it opens nothing, as it should.
    const ssize_t n = ::readlink("/proc/self/cwd", buf.data(), buf.size());
    return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
}

std::string startPath(const std::string& arg, const std::string& startDir) {
    if (arg.empty() || arg.front() == '/') return arg;
    if (startDir.empty()) return {};
    if (startDir.back() == '/') return startDir + arg;
    return startDir + "/" + arg;
}

}  // namespace zpeek
