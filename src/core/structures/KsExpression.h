#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zpeek::ks {

// An expression of the format language, parsed: a tree of these.
struct Expr {
    enum class Op {
        Int,      // i (unsig: a literal past INT64_MAX)
        Float,    // f
        Str,      // text
        Bool,     // i
        Name,     // text: a field, parameter, instance or _io, _root, _parent, _, _index, ...
        EnumRef,  // path: [type, ..., enum, label]
        Attr,     // kids[0].text
        Call,     // kids[0].text(kids[1..])
        Index,    // kids[0][kids[1]]
        Unary,    // text: "-", "~", "not"
        Binary,   // kids[0] text kids[1]
        Ternary,  // kids[0] ? kids[1] : kids[2]
        Array,    // [kids...]
        Cast,     // kids[0].as<path>
        SizeOf,   // sizeof<path>, bit_sizeof<path> (i: 1 for bits)
    };
    Op op = Op::Int;
    std::string text;
    std::int64_t i = 0;
    bool unsig = false;
    double f = 0;
    std::vector<std::string> path;
    std::vector<std::shared_ptr<const Expr>> kids;
};

using ExprPtr = std::shared_ptr<const Expr>;

// Parses an expression's text; throws KsError (Format) saying what is wrong and where in the text.
ExprPtr parseExpression(const std::string& text);

}  // namespace zpeek::ks
