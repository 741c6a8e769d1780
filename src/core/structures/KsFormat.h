#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KsExpression.h"

namespace zpeek::ks {

// One value of an enum: its label and doc.
struct EnumEntry {
    std::string id, doc;
};

struct TypeSpec;

struct EnumSpec {
    std::string name;
    const TypeSpec* owner = nullptr;
    std::map<std::int64_t, EnumEntry> byValue;
    std::map<std::string, std::int64_t> byLabel;
};

struct SwitchCase;

// What a field's `type` names: a built-in (u4le, f8be, b3, str, strz), a user type with arguments, or a
// switch over cases; empty with no switch for plain bytes.
struct TypeRef {
    std::string name;
    std::vector<ExprPtr> args;
    ExprPtr switchOn;
    std::vector<SwitchCase> cases;
    std::optional<TypeRef> defaultCase() const;
};

struct SwitchCase {
    ExprPtr key;  // null for the `_` case
    TypeRef type;
};

// The parts of a `valid` key.
struct ValidSpec {
    ExprPtr eq, min, max, expr;
    std::vector<ExprPtr> anyOf;
    bool inEnum = false;
};

// An attribute of a `seq` or an instance.
struct AttrSpec {
    std::string id, doc;
    int line = 0, column = 0;  // in the .ksy, 1-based
    TypeRef type;
    ExprPtr size, ifExpr, repeatExpr, repeatUntil, pos, io, value;
    bool sizeEos = false;
    enum class Repeat { None, Expr, Eos, Until } repeat = Repeat::None;
    std::optional<std::string> contents;
    std::optional<int> terminator, padRight;
    bool consume = true, include = false, eosError = true;
    std::string encoding;
    std::string process;  // xor, rol, ror, zlib; empty for none
    std::vector<ExprPtr> processArgs;
    std::string enumName;
    std::optional<ValidSpec> valid;
    bool isInstance = false;
};

struct ParamSpec {
    std::string id, type;
};

// A type of the format: its own seq, instances, params, nested types and enums, and the meta keys it
// carries (or inherits, for the top level's).
struct TypeSpec {
    std::string name;
    const TypeSpec* parent = nullptr;
    const struct Format* format = nullptr;
    std::string doc;
    std::vector<AttrSpec> seq, instances;
    std::vector<ParamSpec> params;
    std::map<std::string, std::unique_ptr<TypeSpec>> types;
    std::map<std::string, std::unique_ptr<EnumSpec>> enums;
    // meta: endianness fixed ("le"/"be"), switched (endianSwitch with endianCases) or inherited ("")
    std::string endian;
    ExprPtr endianSwitch;
    std::vector<std::pair<ExprPtr, std::string>> endianCases;
    std::string bitEndian, encoding;
};

// A loaded .ksy with the formats it imports.
struct Format {
    std::string id, title, path;
    std::unique_ptr<TypeSpec> root;
    std::vector<std::shared_ptr<const Format>> imports;
    // A magic at a fixed offset the project's own meta key names (`zpeek-magic`), beside the first
    // attribute's `contents`.
    std::optional<std::int64_t> magicOffset;
    std::string magic;

    // The user type or enum a name in scope of `from` refers to: from `from` outward, then the imports.
    const TypeSpec* findType(const TypeSpec* from, const std::vector<std::string>& path) const;
    const EnumSpec* findEnum(const TypeSpec* from, const std::vector<std::string>& path) const;
    // The bytes that must begin the file for this format to apply itself, and where: the first
    // attribute's contents at 0 or the zpeek-magic key. Nothing when the format says neither.
    std::optional<std::pair<std::int64_t, std::string>> signature() const;
};

// Where a format's imports are looked for besides the importing file's folder.
struct FormatPaths {
    std::vector<std::string> folders;
};

// Loads a .ksy file; throws KsError (Format) naming the file, line and column and what is wrong.
std::shared_ptr<const Format> loadFormat(const std::string& path, const FormatPaths& paths = {});
// Loads a format from its text; name stands for the file in messages and imports resolve against folder.
std::shared_ptr<const Format> loadFormatText(const std::string& text, const std::string& name,
                                             const FormatPaths& paths = {});

}  // namespace zpeek::ks

namespace zpeek::ks {
// Whether a type name is one of the language's own: u1..u8, s1..s8, f4, f8 (le/be), b1..b64, str, strz.
bool isBuiltinType(const std::string& name);
// "a::b::c" as its parts.
std::vector<std::string> typePath(const std::string& name);
}  // namespace zpeek::ks
