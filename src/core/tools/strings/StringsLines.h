#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zpeek {

// The lines GNU strings -t d prints for runs: the decimal offset right-aligned in 7 columns, a space, the
// characters, a newline.

// Appends the line of the run at offset with text to out.
void appendStringsLine(std::string& out, std::int64_t offset, std::string_view text);

// Appends to out[used...] the lines of count runs of bytes, run i being bytes [starts[i], ends[i]) at
// offset base + starts[i], and returns the new used; out grows as needed. bytes must be readable for 16
// bytes past the end of each run, since the characters are copied 16 at a time.
std::size_t appendStringsLines(std::vector<char>& out, std::size_t used, std::int64_t base, const char* bytes,
                               const std::uint32_t* starts, const std::uint32_t* ends, std::size_t count);

}  // namespace zpeek
