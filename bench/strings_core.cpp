// The strings of a file as the viewer's core finds them: strings_core FILE N [utf16] prints every run of
// at least N printable characters as `strings -a -n N -t d` does (the decimal offset right-aligned in 7
// columns, a space, the text), and nothing else.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>

#include "PosixFileTable.h"
#include "StringsFinder.h"

using namespace zpeek;

namespace {

void writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(1, bytes.data(), bytes.size());
        if (n <= 0) throw std::runtime_error(std::string("cannot write: ") + std::strerror(errno));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "utf16") == 0)) {
        std::fprintf(stderr, "usage: strings_core FILE N [utf16]\n");
        return 2;
    }
    try {
        PosixFileTable files;
        files.open(1, argv[1]);
        StringsFinder finder(files, 1, 0, files.length(1), std::atoi(argv[2]), argc == 4, 1,
                             StringsFinder::Output::Lines);
        finder.stepLines(std::chrono::steady_clock::time_point::max(), writeAll);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "strings_core: %s\n", e.what());
        return 1;
    }
}
