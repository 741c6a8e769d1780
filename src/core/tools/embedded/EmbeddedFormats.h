#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "EmbeddedReader.h"

namespace zpeek {

// A format the scan for embedded files knows: the fixed bytes its files carry and where they lie from a
// file's start, and its rule, written from the format's own published layout: whether the bytes at a start
// are a header of it (so that a stray "PK" or "MZ" is no find), and how long the file is where the format
// tells where it ends.
struct EmbeddedFormat {
    const char* name;       // "zip", "png", ...
    std::string magic;      // the fixed bytes
    std::int64_t magicAt;   // where they lie from the file's start
    const char* structure;  // the built-in structure format that reads it, or nullptr
    // Nothing where the bytes at start are not a header of the format; else the file's length, -1 where
    // the format does not tell it (or it runs past the end of what holds it).
    std::optional<std::int64_t> (*confirm)(const EmbeddedReader& in, std::int64_t start);
};

// Every format the scan knows, each once.
const std::vector<EmbeddedFormat>& embeddedFormats();

}  // namespace zpeek
