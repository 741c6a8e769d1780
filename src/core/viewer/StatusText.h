#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Services.h"

namespace zpeek {

// The texts of the status bar. Offsets are 0-based, shown in hex and in decimal; sep groups thousands.

// A count with its thousands grouped by sep: "1,234", "0".
std::string countText(std::int64_t n, const std::string& sep);
// "Length 1,234 bytes"; empty without a file.
std::string lengthStatus(std::optional<std::int64_t> length, const std::string& sep);
// "Offset 0x1F4 (500): 0x4D 77 'M'" for the byte under the pointer; empty for none. The character is the
// byte itself (the window shows it with its glyph); bytes 0 and 9 show as a space, as in the rows.
std::string pointerStatus(std::optional<std::int64_t> offset, std::uint8_t value, const std::string& sep);
// "Searching: 42% (450,000,000 of 1,073,741,824 bytes, 2,100 MB/s)".
std::string progressStatus(std::int64_t examined, std::int64_t length, double bytesPerSecond,
                           const std::string& sep);
// How a search ended: "Found at offset 0x10 (16)", "End of the file reached: not found",
// "Stopped at offset 0x3E8 (1,000)", "The file could not be read at offset 0x1000 (4,096)", "No match
// before offset 0x7D0 (2,000)".
std::string endStatus(SearchObserver::End how, std::int64_t offset, const std::string& sep);

// What a Find all found, as it says it.
struct FindAllSummary {
    std::int64_t count = 0;
    std::int64_t firstDigit = 0;  // of them, those at a byte's first hex digit (Hex)
    std::size_t listed = 0;
    bool hex = false;
    bool complete = true;
    std::optional<std::int64_t> readErrorAt = std::nullopt;
    std::int64_t stoppedAt = 0;  // where a count that is not complete stopped
    bool impossible = false;     // the text can never match
};
// "1,234 matches", for Hex with " (1,000 start at a byte's first digit)"; then " before the count was
// stopped at offset 0x10 (16)" or " before a read error at offset 0x10 (16)" when it did not finish; then
// ", the first 100,000 listed" when not all are listed. A text that can never match says so instead.
std::string findAllStatus(const FindAllSummary& found, const std::string& sep);

// "The file has changed: it is now 1,234 bytes long. F5 reads the page again."
std::string changedStatus(std::int64_t length, const std::string& sep);
// "The file has been rewritten: it is still 1,234 bytes long. F5 reads the page again."
std::string rewrittenStatus(std::int64_t length, const std::string& sep);
// "Another file has taken this file's name. F5 opens it."
std::string replacedStatus();
// "The file has been deleted or moved away. F5 reads it again."
std::string deletedStatus();
// After F5 found no file at the path: "Nothing is at this file's path now: it is shown as it was read.
// F5 reads the path again once a file is there."
std::string goneStatus();

// "Selected 0x1F4 – 0x1F7 (4 bytes)": the first and last byte of a range, 0-based; UTF-8.
std::string selectedStatus(std::int64_t start, std::int64_t length, const std::string& sep);
// What a tool's figures are of: selectedStatus for a range, "Whole file (1,234 bytes)" for the whole file.
std::string rangeHeading(bool wholeFile, std::int64_t start, std::int64_t length, const std::string& sep);
// A long task's progress, as the search's: "Checksums: 45% (1,234 of 5,678 bytes, 512 MB/s)".
std::string taskStatus(const std::string& task, std::int64_t done, std::int64_t length, double bytesPerSecond,
                       const std::string& sep);

}  // namespace zpeek
