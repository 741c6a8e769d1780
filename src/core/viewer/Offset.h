#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zpeek {

// A byte offset as a user types it: decimal digits, grouped or not by sep (or by ","), or hexadecimal
// digits after "0x" (either case). Spaces around it are ignored. nullopt for anything else, an empty
// text, or a number past the 64-bit range.
std::optional<std::int64_t> parseOffset(const std::string& text, const std::string& sep);

}  // namespace zpeek
