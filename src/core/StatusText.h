#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Services.h"

namespace zpeek {

// The texts of the status bar. Offsets are 0-based, shown in hex and in decimal; sep groups thousands.

// "Length 1,234 bytes"; empty without a file.
std::string lengthStatus(std::optional<std::int64_t> length, const std::string& sep);
// "Offset 0x1F4 (500): 0x4D 77 'M'" for the byte under the pointer; empty for none. The character is the
// byte itself (the window shows it with its glyph); bytes 0 and 9 show as a space, as in the rows.
std::string pointerStatus(std::optional<std::int64_t> offset, std::uint8_t value, const std::string& sep);
// "Searching: 42% (450,000,000 of 1,073,741,824 bytes, 2,100 MB/s)".
std::string progressStatus(std::int64_t examined, std::int64_t length, double bytesPerSecond,
                           const std::string& sep);
// How a search ended: "Found at offset 0x10 (16)", "End of the file reached: not found",
// "Stopped at offset 0x3E8 (1,000)".
std::string endStatus(SearchObserver::End how, std::int64_t offset, const std::string& sep);

// "The file has changed: it is now 1,234 bytes long. F5 reads the page again."
std::string changedStatus(std::int64_t length, const std::string& sep);

}  // namespace zpeek
