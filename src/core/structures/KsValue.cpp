/*
 * Builds the tagged values a parse yields and finds array elements and struct fields again. Each
 * factory sets the kind and the members that go with it. An ArrayObj keeps its first kKept
 * elements in items, plus the latest one until letGo drops it. After that, at gets a dropped
 * element from the pinned list, from a small cache or by reading it again at its recorded bit
 * position.
 */
#include "KsValue.h"

#include <algorithm>

#include "KsFormat.h"

namespace zpeek::ks {

Value Value::integer(std::int64_t v, bool unsig) {
    Value r;
    r.kind = Kind::Int;
    r.i = v;
    // Set only when the top bit is, since below that signed and unsigned agree: unsigned 5 is
    // stored like signed 5, while 2^64 - 1 is stored as i = -1 with unsig true, which asDouble
    // turns back into a large positive number.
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

Value ArrayObj::at(std::int64_t i) const {
    const auto n = static_cast<std::int64_t>(items.size());
    const auto kept = static_cast<std::int64_t>(kKept);
    if (i < std::min(n, kept)) return items[static_cast<std::size_t>(i)];
    if (n > kept && i == size() - 1) return items.back();  // the one being read
    const std::int64_t bitPos = places.bitPos(i);
    // Elements that start inside a byte, or that have no m_reread, were pinned by letGo under this
    // same condition, so the two tests must stay alike. The binary search needs m_pinned sorted by
    // index.
    if (bitPos % 8 != 0 || !m_reread) {
        const auto it = std::lower_bound(m_pinned.begin(), m_pinned.end(), i,
                                         [](const auto& p, std::int64_t j) { return p.first < j; });
        if (it != m_pinned.end() && it->first == i) return it->second;
    }
    for (const auto& [j, v] : m_held)
        if (j == i) return v;
    Value v = m_reread(i, bitPos);
    constexpr std::size_t kHeld = 16;
    if (m_held.size() < kHeld)
        m_held.emplace_back(i, v);
    else
        m_held[m_next++ % kHeld] = {i, v};
    return v;
}

bool ArrayObj::holds(const StructObj& obj) const {
    if (obj.index < 0 || obj.index >= size()) return false;
    const auto i = static_cast<std::size_t>(obj.index);
    if (i < items.size() && (i < kKept || obj.index == size() - 1)) return items[i].obj.get() == &obj;
    // An element read again is a different object from the first one, so past the kept items the
    // start of its bytes is compared instead of its address.
    return span(obj.index).start == obj.span.start;
}

// Leaves the first kKept items alone and drops the one beyond them. It has to run before another
// element is added, because at takes items.back() for the array's last element.
void ArrayObj::letGo() {
    if (items.size() <= kKept) return;
    if (places.bitPos(size() - 1) % 8 != 0 || !m_reread)
        m_pinned.emplace_back(size() - 1, std::move(items.back()));
    items.pop_back();
}

const Field* StructObj::field(const std::string& id) const {
    for (const Field& f : fields)
        if (f.spec && f.spec->id == id) return &f;
    return nullptr;
}

const Field* StructObj::instance(const AttrSpec* spec) const {
    // Matched by the spec's address, not by its id; nullptr means that no result is kept for it.
    for (const Field& f : instances)
        if (f.spec == spec) return &f;
    return nullptr;
}

}  // namespace zpeek::ks
