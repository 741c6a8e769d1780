#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ElementPlaces.h"
#include "KsError.h"
#include "KsSpan.h"

namespace zpeek::ks {

class KsStream;
struct EnumSpec;
struct StructObj;
struct ArrayObj;

// A value of the expression language and of a parsed field.
struct Value {
    enum class Kind { None, Int, Float, Bool, String, Bytes, Enum, Struct, Array, Stream };
    Kind kind = Kind::None;
    std::int64_t i = 0;            // Int, Enum, Bool (0/1)
    bool unsig = false;            // an Int read as u8: its bits are an unsigned number
    double f = 0;                  // Float
    bool single = false;           // a Float read as f4: printed as the float it is
    std::string s;                 // String (UTF-8), Bytes
    std::int64_t fullLength = -1;  // Bytes longer than a parse holds: their length; s has their head
    const EnumSpec* enumSpec = nullptr;
    std::shared_ptr<StructObj> obj;
    std::shared_ptr<ArrayObj> array;
    std::shared_ptr<KsStream> stream;

    static Value integer(std::int64_t v, bool unsig = false);
    static Value real(double v);
    static Value boolean(bool v);
    static Value string(std::string v);
    static Value bytes(std::string v);
    static Value enumValue(std::int64_t v, const EnumSpec* spec);
    static Value structValue(std::shared_ptr<StructObj> obj);
    static Value arrayValue(std::shared_ptr<ArrayObj> array);

    bool isNumber() const { return kind == Kind::Int || kind == Kind::Float; }
    double asDouble() const;
    // The kind's name for messages: "integer", "string", ...
    const char* kindName() const;
};

// "[n]", an element's index as paths and the tree show it. (Appended piece by piece: a text put before a
// temporary one trips GCC's -Wrestrict under Debian's hardening flags.)
inline std::string indexText(std::int64_t n) {
    std::string s = "[";
    s += std::to_string(n);
    s += ']';
    return s;
}

// A repeated field's elements. A long one keeps only its first kKept elements' values: past them, each
// element is let go once read, its place in its stream kept, and read again from there when asked for
// (the last few asked for are held), so a table of any length costs a few words an element.
struct ArrayObj {
    static constexpr std::size_t kKept = 64;
    // Reads element i again from where it began in its stream.
    using Reread = std::function<Value(std::int64_t i, std::int64_t bitPos)>;

    std::vector<Value> items;  // the first elements, and the one being read
    ElementPlaces places;      // every element's

    std::int64_t size() const { return places.size(); }
    Span span(std::int64_t i) const { return places.span(i); }
    // Element i (0 <= i < size()), read again where it was let go; throws KsError when that fails.
    Value at(std::int64_t i) const;
    // Whether obj is one of the elements (one let go: one read again from the same place).
    bool holds(const StructObj& obj) const;
    // After element size() - 1 is read: past the kept ones it is let go (one that began within a byte is
    // held instead, since it could not be read again alone). The first to go needs reread given.
    bool needsReread() const { return !m_reread && items.size() > kKept; }
    void rereadWith(Reread reread) { m_reread = std::move(reread); }
    void letGo();

private:
    std::vector<std::pair<std::int64_t, Value>> m_pinned;  // by index, rising
    Reread m_reread;
    mutable std::vector<std::pair<std::int64_t, Value>> m_held;  // the last elements read again
    mutable std::size_t m_next = 0;
};

struct TypeSpec;
struct AttrSpec;

// One field of a parsed struct, in the order it was read.
struct Field {
    const AttrSpec* spec = nullptr;
    Value value;
    Span span;
    bool instance = false;
};

// A parsed struct: its fields so far, its stream, parent and parameters; instances are worked out when
// first asked for and kept.
struct StructObj {
    const TypeSpec* type = nullptr;
    StructObj* parent = nullptr;  // owned by the parent's field or array
    StructObj* root = nullptr;
    std::shared_ptr<KsStream> io;
    std::vector<std::pair<std::string, Value>> params;
    std::vector<Field> fields;
    std::vector<Field> instances;  // in the order they were worked out
    std::int64_t index = -1;       // its place in a repeated field, -1 elsewhere
    Span span;
    bool littleEndian = false, endianKnown = false;
    std::vector<std::string> instancesBusy;  // instances being worked out: a cycle is an error, not a loop

    const Field* field(const std::string& id) const;
    const Field* instance(const AttrSpec* spec) const;
};

}  // namespace zpeek::ks
