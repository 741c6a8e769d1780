/*
 * Builds the status texts from plain values; it keeps no state, so the calls may come in any
 * order. Numbers are grouped through countText and offsetText, which put back the "0" that
 * groupedNumber leaves empty. The search progress is a taskStatus with a fixed name, and a range
 * heading falls back on selectedStatus, so a change to either shows in both places.
 */
#include "StatusText.h"

#include <cstdio>

#include "RowText.h"

namespace zpeek {
namespace {

std::string offsetText(std::int64_t offset, const std::string& sep) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llX", static_cast<unsigned long long>(offset));
    // Offset 0 reads "0x0 (0)"; without the special case the parentheses would be empty.
    return std::string(hex) + " (" + (offset == 0 ? "0" : groupedNumber(offset, sep)) + ")";
}

}  // namespace

std::string countText(std::int64_t n, const std::string& sep) {
    return n == 0 ? "0" : groupedNumber(n, sep);
}

std::string lengthStatus(std::optional<std::int64_t> length, const std::string& sep) {
    if (!length) return {};
    return "Length " + countText(*length, sep) + (*length == 1 ? " byte" : " bytes");
}

std::string pointerStatus(std::optional<std::int64_t> offset, std::uint8_t value, const std::string& sep) {
    if (!offset) return {};
    char byte[32];
    std::snprintf(byte, sizeof byte, ": 0x%02X %u '", value, value);
    // The character is added as one raw byte, outside the format: 0x4D gives ": 0x4D 77 '" and
    // then "M'". From 0x80 up that byte alone is not valid UTF-8, so the text can't be treated as
    // UTF-8 throughout.
    return "Offset " + offsetText(*offset, sep) + byte + asciiChar(value) + "'";
}

std::string changedStatus(std::int64_t length, const std::string& sep) {
    return "The file has changed: it is now " + countText(length, sep) + (length == 1 ? " byte" : " bytes") +
           " long. F5 reads the page again.";
}

std::string findAllStatus(const FindAllSummary& found, const std::string& sep) {
    // Comes first because the counts mean nothing here; hex only chooses which reason is given.
    if (found.impossible)
        return found.hex ? "Not a hex text: only the digits 0-9 and A-F (a byte is two of them) can match"
                         : "No page can hold this text, so nothing matches";
    std::string text = countText(found.count, sep) + (found.count == 1 ? " match" : " matches");
    // A hex text may start at either digit of a byte; how many start at the first keeps the count plain.
    if (found.hex && found.count > 0)
        text += " (" + countText(found.firstDigit, sep) + " start at a byte's first digit)";
    // A read error takes precedence over complete, and stoppedAt is used only when there was no
    // error and the count is incomplete.
    if (found.readErrorAt)
        text += " before a read error at offset " + offsetText(*found.readErrorAt, sep);
    else if (!found.complete)
        text += " before the count was stopped at offset " + offsetText(found.stoppedAt, sep);
    // The cast keeps the comparison signed. With 100,000 listed of 250,000 found the suffix is
    // added; with equal numbers it is left out.
    if (static_cast<std::int64_t>(found.listed) < found.count)
        text += ", the first " + countText(static_cast<std::int64_t>(found.listed), sep) + " listed";
    return text;
}

std::string rewrittenStatus(std::int64_t length, const std::string& sep) {
    return "The file has been rewritten: it is still " + countText(length, sep) +
           (length == 1 ? " byte" : " bytes") + " long. F5 reads the page again.";
}

std::string replacedStatus() {
    return "Another file has taken this file's name. F5 opens it.";
}

std::string deletedStatus() {
    return "The file has been deleted or moved away. F5 reads it again.";
}

std::string goneStatus() {
    return "Nothing is at this file's path now: it is shown as it was read. F5 reads the path again once a "
           "file is there.";
}

std::string taskStatus(const std::string& task, std::int64_t done, std::int64_t length, double bytesPerSecond,
                       const std::string& sep) {
    // Worked out in double, so that done times 100 can't overflow, and cut rather than rounded: 2
    // of 3 bytes shows 66%. A length of 0 counts as finished, which also avoids dividing by zero.
    const int percent =
        length > 0 ? static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(length)) : 100;
    // Megabytes are decimal; adding a half before the cut rounds to the nearest, so 1,500,000
    // bytes per second shows as 2 MB/s and anything under 500,000 as 0.
    const auto mbps = static_cast<std::int64_t>(bytesPerSecond / 1e6 + 0.5);
    return task + ": " + std::to_string(percent) + "% (" + countText(done, sep) + " of " +
           countText(length, sep) + " bytes, " + countText(mbps, sep) + " MB/s)";
}

std::string progressStatus(std::int64_t examined, std::int64_t length, double bytesPerSecond,
                           const std::string& sep) {
    return taskStatus("Searching", examined, length, bytesPerSecond, sep);
}

std::string rangeHeading(bool wholeFile, std::int64_t start, std::int64_t length, const std::string& sep) {
    // For the whole file start is not used.
    if (!wholeFile) return selectedStatus(start, length, sep);
    return "Whole file (" + countText(length, sep) + (length == 1 ? " byte)" : " bytes)");
}

std::string selectedStatus(std::int64_t start, std::int64_t length, const std::string& sep) {
    char ends[64];
    // The second number is the last byte inside the range, so length must be at least 1: start
    // 0x1F4 with 4 bytes ends at 0x1F7.
    std::snprintf(ends, sizeof ends, "0x%llX \u2013 0x%llX", static_cast<unsigned long long>(start),
                  static_cast<unsigned long long>(start + length - 1));
    return "Selected " + std::string(ends) + " (" + countText(length, sep) +
           (length == 1 ? " byte)" : " bytes)");
}

// What offset means depends on how, as SearchObserver::searchEnded lays down; for EndOfFile it is
// the length and is left out of the text.
std::string endStatus(SearchObserver::End how, std::int64_t offset, const std::string& sep) {
    switch (how) {
        case SearchObserver::End::Found:
            return "Found at offset " + offsetText(offset, sep);
        case SearchObserver::End::EndOfFile:
            return "End of the file reached: not found";
        case SearchObserver::End::Stopped:
            return "Stopped at offset " + offsetText(offset, sep);
        case SearchObserver::End::NoneBefore:
            return "No match before offset " + offsetText(offset, sep);
        case SearchObserver::End::ReadError:
            return "The file could not be read at offset " + offsetText(offset, sep);
    }
    // Reached only by a value outside the enumeration. Without a default label, compilers can warn
    // when a new End has no case.
    return {};
}

}  // namespace zpeek
