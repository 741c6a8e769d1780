#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zpeek {

// The runs of printable characters (0x20-0x7E and TAB, as GNU strings counts them) in one stretch of bytes,
// told apart by how they meet its edges: the run at its start and the run reaching its end may go on in
// the bytes either side, so they are given as lengths; every run between is whole.
struct PrintableRuns {
    std::size_t head = 0;  // printable bytes at the start; all of them when head == n
    std::size_t tail = 0;  // where the printable bytes that reach the end start; n when none do
    // The whole runs between, of at least the minimum length, in order: run i is bytes
    // [starts[i], ends[i]) for i < count.
    std::size_t count = 0;
    std::vector<std::uint32_t> starts, ends;
    std::vector<std::uint64_t> masks, reached, other, last;  // scratch: a bit a byte
};

// Which instructions find the runs: all give the same runs.
enum class BitTools { Plain, Avx2, Avx512 };
// Whether this machine has them, and the fastest it has.
bool hasBitTools(BitTools tools);
BitTools bestBitTools();

// Finds the runs of bytes[0, n) (n < 4 GiB) into out, keeping only inner runs of at least minLength.
void findPrintableRuns(const std::uint8_t* bytes, std::size_t n, std::size_t minLength, PrintableRuns& out,
                       BitTools tools = bestBitTools());

// Whether GNU strings counts c as printable.
bool isPrintable(std::uint8_t c);

}  // namespace zpeek
