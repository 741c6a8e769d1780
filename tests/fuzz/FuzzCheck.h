#pragma once

#include <cstdio>
#include <cstdlib>

namespace zpeek::test {

// An invariant of a fuzz target: where it is broken, says which and aborts, so libFuzzer keeps the input.
inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace zpeek::test
