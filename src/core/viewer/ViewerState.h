#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zpeek {

inline constexpr int kPageSize = 800;
inline constexpr int kGroupSize = 100;
inline constexpr int kGroups = 8;
inline constexpr int kRowBoxes = 24;

// The one record every viewer procedure shares; it starts zeroed.
struct ViewerState {
    std::int16_t FileNo = 0;
    double ReadPos = 0;
    double BlobSize = 0;
    double LastBytes = 0;
    std::int16_t SearchMode = 0;
    std::int16_t FoundPos = 0;
    std::int16_t FoundGroup = 0;
    std::int16_t BytesFocus = 0;
    std::int16_t BlobsFocus = 0;
    std::array<std::uint8_t, kPageSize> PageBuf{};
    // Rows are 8-bit texts, one character per byte of the page.
    std::string AsciiRow;
    std::string HighRow;
    std::string LowRow;
    std::string HexText;
    std::string FindText;
    std::string CurrentFile;
};

}  // namespace zpeek
