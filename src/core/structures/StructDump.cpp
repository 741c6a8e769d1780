/*
 * Visits a parsed struct's nodes depth first and turns values into text. walkTree starts
 * walkStruct at the root with an empty path; walkStruct passes each field and instance to
 * walkValue, which hands the node to the callback and goes back to walkStruct for a nested struct.
 * An instance that fails throws a ParseFailure up through the recursion, which walkTree catches
 * and returns. The text functions take no part in the walk; callers apply them to the nodes they
 * get.
 */
#include "StructDump.h"

#include <charconv>
#include <cstdio>

#include "KsStream.h"

namespace zpeek::ks {

namespace {

constexpr std::size_t kBytesShown = 32;

void walkStruct(KsParser& parser, StructObj& obj, const std::string& prefix,
                const std::function<void(const DumpNode&)>& out);

void walkValue(KsParser& parser, const std::string& path, const Span& span, const Value& v,
               const std::function<void(const DumpNode&)>& out) {
    // The parent goes out before what it holds. DumpNode refers to v, and for an array element v
    // is a temporary that lives until the recursive call returns, so a callback must copy what it
    // wants to keep.
    out({path, span, v});
    if (v.kind == Value::Kind::Struct) {
        walkStruct(parser, *v.obj, path, out);
    } else if (v.kind == Value::Kind::Array) {
        const ArrayObj& array = *v.array;
        for (std::int64_t i = 0; i < array.size(); ++i)
            walkValue(parser, path + indexText(i), array.span(i), array.at(i), out);
    }
}

void walkStruct(KsParser& parser, StructObj& obj, const std::string& prefix,
                const std::function<void(const DumpNode&)>& out) {
    const std::string dot = prefix.empty() ? "" : prefix + ".";
    for (std::size_t i = 0; i < obj.fields.size(); ++i) {
        // A copy, so that the value walkValue refers to does not depend on obj.fields staying as
        // it is meanwhile.
        const Field f = obj.fields[i];
        walkValue(parser, dot + f.spec->id, f.span, f.value, out);
    }
    for (const AttrSpec& a : obj.type->instances) {
        Field f;
        try {
            // Just this call is inside the try: a ParseFailure from deeper down passes untouched
            // and keeps its longer path.
            f = parser.instance(obj, a);
        } catch (const KsError& e) {
            throw ParseFailure{e, dot + a.id};
        }
        if (f.value.kind == Value::Kind::None) continue;  // an if that was false
        walkValue(parser, dot + a.id, f.span, f.value, out);
    }
}

}  // namespace

std::string jsonQuoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Unsigned, since a UTF-8 byte such as 0xc3 is negative in a signed char and would pass
        // for a control character below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string valueText(const Value& v) {
    switch (v.kind) {
        case Value::Kind::None:
            return "null";
        case Value::Kind::Int:
            // With unsig, an i of -1 prints as 18446744073709551615.
            return v.unsig ? std::to_string(static_cast<std::uint64_t>(v.i)) : std::to_string(v.i);
        case Value::Kind::Float: {
            char buf[64];
            // Narrowed to float first: 0.1 read as f4 would print as 0.10000000149011612 from the
            // double.
            const auto r = v.single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v.f))
                                    : std::to_chars(buf, buf + sizeof buf, v.f);
            return std::string(buf, r.ptr);
        }
        case Value::Kind::Bool:
            return v.i ? "true" : "false";
        case Value::Kind::String:
            return jsonQuoted(v.s);
        case Value::Kind::Bytes: {
            std::string out = "[";
            const std::size_t total = v.fullLength >= 0 ? static_cast<std::size_t>(v.fullLength) : v.s.size();
            for (std::size_t i = 0; i < v.s.size() && i < kBytesShown; ++i) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "%s0x%02x", i ? ", " : "", static_cast<unsigned char>(v.s[i]));
                out += buf;
            }
            // Judged by the full length, not by the bytes held: 32 bytes print without dots, 33
            // with them.
            if (total > kBytesShown) out += ", ...";
            return out + "]";
        }
        case Value::Kind::Enum: {
            if (v.enumSpec) {
                const auto it = v.enumSpec->byValue.find(v.i);
                if (it != v.enumSpec->byValue.end()) return v.enumSpec->name + "::" + it->second.id;
            }
            return std::to_string(v.i);
        }
        case Value::Kind::Struct:
            return "{";
        case Value::Kind::Array:
            return indexText(v.array->size());
        case Value::Kind::Stream:
            return "<stream of " + std::to_string(v.stream->size()) + " bytes>";
    }
    return "null";
}

std::string expressionText(const Value& v) {
    if (v.kind != Value::Kind::Array) return valueText(v);
    std::string out = "[";
    for (std::int64_t i = 0; i < v.array->size(); ++i) {
        const Value x = v.array->at(i);
        // One struct or array among the elements gives up the list for the short form, such as
        // [3].
        if (x.kind == Value::Kind::Struct || x.kind == Value::Kind::Array) return valueText(v);
        out += (out.size() > 1 ? ", " : "") + valueText(x);
    }
    return out + "]";
}

std::optional<ParseFailure> walkTree(KsParser& parser, StructObj& root,
                                     const std::function<void(const DumpNode&)>& out) {
    try {
        walkStruct(parser, root, "", out);
    } catch (const ParseFailure& f) {
        return f;
    }
    return std::nullopt;
}

}  // namespace zpeek::ks
