/*
 * Builds the status bar's sentences from plain numbers; the functions keep no state and depend
 * only on their arguments. Counts and offsets pass through two local helpers, number and
 * offsetText, which write zero themselves and leave other values to groupedNumber with the
 * caller's separator. Optional arguments that are empty either give an empty text or leave out
 * their part of the sentence.
 */
#include "StatusText.h"

#include <cstdio>

#include "RowText.h"

namespace zpeek {
namespace {

std::string offsetText(std::int64_t offset, const std::string& sep) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llX", static_cast<unsigned long long>(offset));
    return std::string(hex) + " (" + (offset == 0 ? "0" : groupedNumber(offset, sep)) + ")";
}

std::string number(std::int64_t n, const std::string& sep) {
    return n == 0 ? "0" : groupedNumber(n, sep);
}

}  // namespace

std::string lengthStatus(std::optional<std::int64_t> length, const std::string& sep) {
    if (!length) return {};
    return "Length " + number(*length, sep) + (*length == 1 ? " byte" : " bytes");
}

// value is looked at only when there is an offset.
std::string pointerStatus(std::optional<std::int64_t> offset, std::uint8_t value, const std::string& sep) {
    if (!offset) return {};
    char byte[32];
    std::snprintf(byte, sizeof byte, ": 0x%02X %u '", value, value);
    return "Offset " + offsetText(*offset, sep) + byte + asciiChar(value) + "'";
}

std::string changedStatus(std::int64_t length, const std::string& sep) {
    return "The file has changed: it is now " + number(length, sep) + (length == 1 ? " byte" : " bytes") +
           " long. F5 reads the page again.";
}

// A read error takes precedence over complete, so only one reason for a partial count is given.
// With "," as sep, 1500 matches of which 1000 are listed, in a complete search, give "1,500
// matches, the first 1,000 listed".
std::string findAllStatus(std::int64_t count, std::size_t listed, bool complete,
                          std::optional<std::int64_t> readErrorAt, const std::string& sep) {
    std::string text = number(count, sep) + (count == 1 ? " match" : " matches");
    if (readErrorAt)
        text += " before a read error at offset " + offsetText(*readErrorAt, sep);
    else if (!complete)
        text += " before the count was stopped";
    if (static_cast<std::int64_t>(listed) < count)
        text += ", the first " + number(static_cast<std::int64_t>(listed), sep) + " listed";
    return text;
}

std::string replacedStatus() {
    return "Another file has taken this file's name. F5 opens it.";
}

std::string deletedStatus() {
    return "The file has been deleted or moved away. F5 reads it again.";
}

std::string progressStatus(std::int64_t examined, std::int64_t length, double bytesPerSecond,
                           const std::string& sep) {
    // The cast cuts the fraction off, so 999 of 1000 bytes shows 99%, not 100%. A length of 0
    // counts as 100% and avoids dividing by zero.
    const int percent =
        length > 0 ? static_cast<int>(100.0 * static_cast<double>(examined) / static_cast<double>(length))
                   : 100;
    // Adding 0.5 before the cast rounds to the nearest whole: 1,500,000 bytes a second shows as 2
    // MB/s, with a megabyte of 1,000,000 bytes.
    const auto mbps = static_cast<std::int64_t>(bytesPerSecond / 1e6 + 0.5);
    return "Searching: " + std::to_string(percent) + "% (" + number(examined, sep) + " of " +
           number(length, sep) + " bytes, " + number(mbps, sep) + " MB/s)";
}

// offset is ignored for EndOfFile; the other endings print it.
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
    // Reached only for a value outside the cases above, as each of them returns.
    return {};
}

}  // namespace zpeek
