#pragma once

#include <cstdint>

#include "FileHandles.h"

namespace zpeek {

// Maps bytes [offset, offset + n) of the open file fd read-only, runs scan over them and unmaps them.
// A page that vanishes under the map while scan runs (the file was truncated) raises SIGBUS; that is
// caught here and becomes Lost. Unavailable when the file cannot be mapped. Any thread may call it.
FileHandles::InPlace scanMapped(int fd, std::int64_t offset, std::size_t n,
                                const FileHandles::InPlaceScan& scan);

// Whether bytes [offset, offset + n) of fd can be had without the disk: in the page cache or in a hole
// of a sparse file, judged by a page of every 2 MiB. True when the file cannot be mapped, since it is
// then read by copies whatever the answer.
bool mappedInMemory(int fd, std::int64_t offset, std::size_t n);

}  // namespace zpeek
