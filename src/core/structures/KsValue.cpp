#include "KsValue.h"

#include "KsFormat.h"

namespace zpeek::ks {

Value Value::integer(std::int64_t v, bool unsig) {
    Value r;
    r.kind = Kind::Int;
    r.i = v;
    r.unsig = unsig && v < 0;
    return r;
}

Value Value::real(double v) {
    Value r;
    r.kind = Kind::Float;
    r.f = v;
    return r;
}

Value Value::boolean(bool v) {
    Value r;
    r.kind = Kind::Bool;
    r.i = v ? 1 : 0;
    return r;
}

Value Value::string(std::string v) {
    Value r;
    r.kind = Kind::String;
    r.s = std::move(v);
    return r;
}

Value Value::bytes(std::string v) {
    Value r;
    r.kind = Kind::Bytes;
    r.s = std::move(v);
    return r;
}

Value Value::enumValue(std::int64_t v, const EnumSpec* spec) {
    Value r;
    r.kind = Kind::Enum;
    r.i = v;
    r.enumSpec = spec;
    return r;
}

Value Value::structValue(std::shared_ptr<StructObj> obj) {
    Value r;
    r.kind = Kind::Struct;
    r.obj = std::move(obj);
    return r;
}

Value Value::arrayValue(std::shared_ptr<ArrayObj> array) {
    Value r;
    r.kind = Kind::Array;
    r.array = std::move(array);
    return r;
}

double Value::asDouble() const {
    if (kind == Kind::Float) return f;
    return unsig ? static_cast<double>(static_cast<std::uint64_t>(i)) : static_cast<double>(i);
}

const char* Value::kindName() const {
    switch (kind) {
        case Kind::None:
            return "nothing";
        case Kind::Int:
            return "integer";
        case Kind::Float:
            return "float";
        case Kind::Bool:
            return "boolean";
        case Kind::String:
            return "string";
        case Kind::Bytes:
            return "byte array";
        case Kind::Enum:
            return "enum";
        case Kind::Struct:
            return "struct";
        case Kind::Array:
            return "array";
        case Kind::Stream:
            return "stream";
    }
    return "value";
}

const Field* StructObj::field(const std::string& id) const {
    for (const Field& f : fields)
        if (f.spec && f.spec->id == id) return &f;
    return nullptr;
}

const Field* StructObj::instance(const AttrSpec* spec) const {
    for (const Field& f : instances)
        if (f.spec == spec) return &f;
    return nullptr;
}

}  // namespace zpeek::ks
