#pragma once

#include <functional>
#include <optional>
#include <string>

#include "KsParser.h"

namespace zpeek::ks {

// A value as the structure tools print it: integers in decimal, floats in the shortest text that reads
// back the same, true/false, strings JSON-quoted, bytes as [0x50, 0x4b] (the first 32, then ", ...]"),
// enums as enum::label (the number where it has none), a struct "{", an array "[N]".
std::string valueText(const Value& v);
// valueText, but an array of scalars as [v, v, ...].
std::string expressionText(const Value& v);
// text as a JSON string, quotes included.
std::string jsonQuoted(const std::string& text);

// One node of a walk: its dotted path, where its bytes lie and its value.
struct DumpNode {
    std::string path;
    Span span;
    const Value& value;
};

// Walks what parser read depth first in the order read, each struct's instances after its seq in the
// order the format lists them (working them out on the way). Stops at the first instance that fails and
// gives its failure; nothing when the walk is whole.
std::optional<ParseFailure> walkTree(KsParser& parser, StructObj& root,
                                     const std::function<void(const DumpNode&)>& out);

}  // namespace zpeek::ks
