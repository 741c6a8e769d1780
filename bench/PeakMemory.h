#pragma once

#include <cstdio>

namespace zpeek::bench {

// The high-water mark of this process image's memory in KiB (ru_maxrss would count the parent's
// before exec), or -1 when /proc cannot tell.
inline long peakKib() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld", &kib) == 1) break;
    std::fclose(f);
    return kib;
}

}  // namespace zpeek::bench
