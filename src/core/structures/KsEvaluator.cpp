// The expression language, evaluated against a struct being parsed.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <zlib.h>

#include "KsEncoding.h"
#include "KsParser.h"
#include "KsStream.h"

namespace zpeek::ks {

namespace {

using Wide = __int128;

// Being noreturn, it can end a branch or a function that must give a value, with no return after
// it. The error carries no stream offset.
[[noreturn]] void wrongType(const std::string& what) {
    throw KsError(ErrorKind::Expression, what);
}

// Integers are held as 64 bits in a signed field with a flag beside it. Going through uint64_t
// gives an unsigned value its true size: all bits set is 2^64 - 1 with the flag and -1 without. In
// 128 bits, sums and differences of two such values cannot overflow.
Wide wide(const Value& v) {
    return v.unsig ? static_cast<Wide>(static_cast<std::uint64_t>(v.i)) : static_cast<Wide>(v.i);
}

// An integer result: as signed where it fits, as unsigned 64 bits where only that fits, else wrapped.
Value fromWide(Wide w) {
    // 2^63 is too big for the signed range and comes out as unsigned; 2^64 fits neither and keeps
    // its low 64 bits, which are 0.
    if (w >= std::numeric_limits<std::int64_t>::min() && w <= std::numeric_limits<std::int64_t>::max())
        return Value::integer(static_cast<std::int64_t>(w));
    return Value::integer(static_cast<std::int64_t>(static_cast<std::uint64_t>(w)), w > 0);
}

// C++ division rounds toward zero, so the quotient is lowered by one when there is a remainder and
// the signs differ: -7 / 2 gives -3 with remainder -1, and the result is -4. b must not be zero;
// binary() checks that first.
Wide floorDiv(Wide a, Wide b) {
    Wide q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

Value streamValue(const std::shared_ptr<KsStream>& s) {
    Value v;
    v.kind = Value::Kind::Stream;
    v.stream = s;
    return v;
}

// A struct held by the tree whose root is root: shares the root's ownership.
Value structAt(const std::shared_ptr<StructObj>& root, StructObj* obj) {
    // The aliasing constructor points at obj but counts as an owner of root, so the whole tree
    // lives as long as the value does. obj must belong to that tree.
    return Value::structValue(std::shared_ptr<StructObj>(root, obj));
}

std::string intText(const Value& v) {
    return v.unsig ? std::to_string(static_cast<std::uint64_t>(v.i)) : std::to_string(v.i);
}

// std::string compares its chars as unsigned, so byte 0x80 sorts after 0x7F. A shorter text that
// begins a longer one sorts first.
int compareBytes(const std::string& a, const std::string& b) {
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

}  // namespace

// Nothing is converted to a boolean: a number used as a condition is an error, even 0 or 1.
bool KsParser::truthy(const Value& v) {
    if (v.kind != Value::Kind::Bool) wrongType(std::string("a boolean is needed, not a ") + v.kindName());
    return v.i != 0;
}

// The bits come back as signed, so an unsigned value of 2^63 or more turns negative; the range
// checks on indices, substring bounds and radixes here then refuse it.
std::int64_t KsParser::toInt(const Value& v, const char* what) {
    if (v.kind != Value::Kind::Int)
        wrongType(std::string(what) + " must be an integer, not a " + v.kindName());
    return v.i;
}

// Values of kinds that cannot be compared throw instead of being unequal. Numbers are tested
// first, so an integer can equal a float, and two integers are compared by their true size: -1 is
// not equal to the unsigned 2^64 - 1.
bool KsParser::equal(const Value& a, const Value& b) {
    using K = Value::Kind;
    if (a.isNumber() && b.isNumber()) {
        if (a.kind == K::Float || b.kind == K::Float) return a.asDouble() == b.asDouble();
        return wide(a) == wide(b);
    }
    // The same number under two different enums is not equal, as the enum itself is compared too.
    if (a.kind == K::Enum && b.kind == K::Enum) return a.i == b.i && a.enumSpec == b.enumSpec;
    if ((a.kind == K::Bytes || a.kind == K::Array) && (b.kind == K::Bytes || b.kind == K::Array)) {
        // A literal such as [1, 2] evaluates to bytes and [1, 300] to an array, so the two kinds
        // must be comparable with each other. Bytes are spread out into integers and the items
        // compared one by one, recursively for arrays within arrays.
        auto items = [](const Value& v) {
            std::vector<Value> out;
            if (v.kind == K::Array)
                for (std::int64_t i = 0; i < v.array->size(); ++i) out.push_back(v.array->at(i));
            for (const char c : v.s) out.push_back(Value::integer(static_cast<unsigned char>(c)));
            return out;
        };
        // Where fullLength is set, s does not hold all the bytes, so equal contents with different
        // full lengths are still different values.
        if (a.kind == K::Bytes && b.kind == K::Bytes) return a.s == b.s && a.fullLength == b.fullLength;
        const auto x = items(a), y = items(b);
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!equal(x[i], y[i])) return false;
        return true;
    }
    if (a.kind != b.kind)
        wrongType(std::string("a ") + a.kindName() + " cannot be compared with a " + b.kindName());
    switch (a.kind) {
        case K::Bool:
            return a.i == b.i;
        case K::String:
            return a.s == b.s;
        case K::Struct:
            return a.obj == b.obj;
        case K::None:
            return true;
        default:
            wrongType(std::string("two values of kind ") + a.kindName() + " cannot be compared");
    }
}

Value KsParser::evaluate(const std::string& text, StructObj& obj) {
    const ExprPtr e = parseExpression(text);
    return eval(*e, {&obj});
}

// Walks the tree recursively: kids hold the operands, text a name or operator, path a type or
// enum. Kinds are checked only as values are met, so a mistake in a branch that is not taken goes
// unreported.
Value KsParser::eval(const Expr& e, const Scope& s) {
    switch (e.op) {
        case Expr::Op::Int:
            return Value::integer(e.i, e.unsig);
        case Expr::Op::Float:
            return Value::real(e.f);
        case Expr::Op::Str:
            return Value::string(e.text);
        case Expr::Op::Bool:
            return Value::boolean(e.i != 0);
        case Expr::Op::Name:
            return name(e.text, s);
        case Expr::Op::EnumRef:
            return enumRef(e.path, s);
        case Expr::Op::Attr:
            return member(eval(*e.kids[0], s), e.text);
        case Expr::Op::Call: {
            const Value target = eval(*e.kids[0], s);
            // The first kid is the value the method is called on and the rest are its arguments,
            // evaluated from left to right before call() looks at whether such a method exists.
            std::vector<Value> args;
            for (std::size_t i = 1; i < e.kids.size(); ++i) args.push_back(eval(*e.kids[i], s));
            return call(target, e.text, args);
        }
        case Expr::Op::Index: {
            const Value target = eval(*e.kids[0], s);
            const std::int64_t i = toInt(eval(*e.kids[1], s), "an index");
            if (target.kind == Value::Kind::Array) {
                if (i < 0 || i >= target.array->size())
                    wrongType("index " + std::to_string(i) + " outside an array of " +
                              std::to_string(target.array->size()));
                return target.array->at(i);
            }
            if (target.kind == Value::Kind::Bytes) {
                // Bounded by the bytes held, not by fullLength, since only those can be read here.
                if (i < 0 || static_cast<std::size_t>(i) >= target.s.size())
                    wrongType("index " + std::to_string(i) + " outside " + std::to_string(target.s.size()) +
                              " bytes");
                return Value::integer(static_cast<unsigned char>(target.s[static_cast<std::size_t>(i)]));
            }
            wrongType(std::string("a ") + target.kindName() + " cannot be indexed");
        }
        case Expr::Op::Unary: {
            const Value v = eval(*e.kids[0], s);
            if (e.text == "not") return Value::boolean(!truthy(v));
            if (e.text == "-" && v.kind == Value::Kind::Float) return Value::real(-v.f);
            if (v.kind != Value::Kind::Int)
                wrongType("'" + e.text + "' needs a number, not a " + v.kindName());
            // Negated in 128 bits because the lowest signed integer has no signed opposite: -2^63
            // becomes 2^63, kept as unsigned.
            if (e.text == "-") return fromWide(-wide(v));
            // What is left is the bitwise complement, which keeps the operand's signedness: for 5
            // it gives -6 when signed and 2^64 - 6 when unsigned.
            return Value::integer(~v.i, v.unsig);
        }
        case Expr::Op::Binary: {
            const Value a = eval(*e.kids[0], s);
            // The right operand is evaluated only when the left one does not settle the result, so
            // "n != 0 and 10 / n == 5" is false for n = 0 instead of a division by zero. This is
            // why both words are handled here and not in binary(), which takes operands already
            // evaluated.
            if (e.text == "and") return Value::boolean(truthy(a) && truthy(eval(*e.kids[1], s)));
            if (e.text == "or") return Value::boolean(truthy(a) || truthy(eval(*e.kids[1], s)));
            return binary(e.text, a, eval(*e.kids[1], s));
        }
        case Expr::Op::Ternary:
            // Only the branch chosen is evaluated, so the other may name something that would
            // fail.
            return truthy(eval(*e.kids[0], s)) ? eval(*e.kids[1], s) : eval(*e.kids[2], s);
        case Expr::Op::Array: {
            std::vector<Value> items;
            // A literal whose items are all integers from 0 to 255 becomes bytes; one item outside
            // that, such as 300 or a string, makes it an array. An empty literal has nothing to
            // break the rule and is bytes too.
            bool bytes = true;
            for (const ExprPtr& k : e.kids) {
                items.push_back(eval(*k, s));
                bytes = bytes && items.back().kind == Value::Kind::Int && items.back().i >= 0 &&
                        items.back().i < 256;
            }
            if (bytes) {
                std::string b;
                for (const Value& v : items) b += static_cast<char>(v.i);
                return Value::bytes(b);
            }
            auto array = std::make_shared<ArrayObj>();
            array->items = std::move(items);
            // Each item is given a place so that places and items stay the same length. The start
            // of -1 says the item is not from the file and also keeps it out of the run in
            // ElementPlaces.
            for (std::size_t i = 0; i < array->items.size(); ++i) {
                array->places.begin(-1, 0);
                array->places.finish(-1);
            }
            return Value::arrayValue(array);
        }
        case Expr::Op::Cast: {
            Value v = eval(*e.kids[0], s);
            // A cast changes nothing in the value. Only a struct cast to a type of the format is
            // checked, by finding that type from the current struct's own and comparing the two
            // specs by address; other values pass through as they are.
            if (v.kind == Value::Kind::Struct && !isBuiltinType(e.path.back())) {
                const TypeSpec* want = m_format->findType(s.obj->type, e.path);
                if (!want) wrongType("unknown type in as<>");
                if (v.obj->type != want) wrongType("the struct is not a " + e.path.back());
            }
            return v;
        }
        case Expr::Op::SizeOf:
            return Value::integer(sizeOf(e.path, s, e.i != 0));
    }
    wrongType("an expression that cannot be evaluated");
}

// '_' and '_index' come from the scope, as they belong to the repetition or check under way and
// not to a struct. Other names are looked up as members of the current struct, so a bare "x"
// follows the same rules as "_root.x" does on the root.
Value KsParser::name(const std::string& n, const Scope& s) {
    StructObj& obj = *s.obj;
    if (n == "_") {
        if (!s.underscore) wrongType("'_' is only known in repeat-until and valid");
        return *s.underscore;
    }
    if (n == "_index") {
        if (s.index < 0) wrongType("'_index' is only known in a repeated field");
        return Value::integer(s.index);
    }
    return member(structAt(m_root, &obj), n);
}

// Handles names written after a dot without arguments. Each kind returns from its own case when it
// knows the name and otherwise breaks out to the error at the end.
Value KsParser::member(const Value& v, const std::string& n) {
    using K = Value::Kind;
    switch (v.kind) {
        case K::Struct: {
            StructObj& obj = *v.obj;
            if (n == "_io") return streamValue(obj.io);
            if (n == "_root") return structAt(m_root, obj.root);
            if (n == "_parent") {
                if (!obj.parent) wrongType("the root has no _parent");
                return structAt(m_root, obj.parent);
            }
            if (n == "_sizeof") {
                if (obj.span.start < 0 || obj.span.end < 0)
                    wrongType("_sizeof of a struct read from a buffer");
                return Value::integer(obj.span.end - obj.span.start);
            }
            // The order decides between equal names: fields read so far, then parameters, then
            // instances. The declared seq comes last, so it is reached only for a field that has
            // no value yet; a name found nowhere is an error.
            if (const Field* f = obj.field(n)) return f->value;
            for (const auto& [id, value] : obj.params)
                if (id == n) return value;
            for (const AttrSpec& a : obj.type->instances)
                if (a.id == n) return instance(obj, a).value;
            for (const AttrSpec& a : obj.type->seq)
                if (a.id == n) return Value{};  // not read (an if that was false, or not yet)
            wrongType("'" + n + "' is not a field, parameter or instance of " +
                      (obj.type->name.empty() ? std::string("the struct") : obj.type->name));
        }
        case K::Int:
            if (n == "to_s") return Value::string(intText(v));
            break;
        case K::Float:
            // Rounds toward zero, so -2.7 gives -2, while integer division in binary() rounds
            // down.
            if (n == "to_i") return Value::integer(static_cast<std::int64_t>(std::trunc(v.f)));
            break;
        case K::Bool:
        case K::Enum:
            if (n == "to_i") return Value::integer(v.i);
            break;
        case K::String:
            if (n == "length") {
                std::int64_t count = 0;
                // Counts characters, not bytes: in UTF-8 the bytes after a character's first have
                // the form 10xxxxxx and are skipped, so a two-byte letter adds 1.
                for (const char c : v.s) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                return Value::integer(count);
            }
            if (n == "reverse") {
                // Reversing byte by byte would break UTF-8, so each first byte is gathered with
                // the continuation bytes that follow it and the groups are put in reverse. A stray
                // continuation byte at the very start forms a group of its own.
                std::vector<std::string> chars;
                for (const char c : v.s) {
                    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && !chars.empty())
                        chars.back() += c;
                    else
                        chars.emplace_back(1, c);
                }
                std::string out;
                for (auto it = chars.rbegin(); it != chars.rend(); ++it) out += *it;
                return Value::string(out);
            }
            if (n == "to_i") return call(v, "to_i", {Value::integer(10)});
            break;
        case K::Bytes:
            // Bytes too long to hold still report their real length, taken from fullLength, not
            // the number held in s.
            if (n == "length" || n == "size")
                return Value::integer(v.fullLength >= 0 ? v.fullLength
                                                        : static_cast<std::int64_t>(v.s.size()));
            if (n == "crc32") {  // Zpeek's own: the CRC-32 of PNG, ZIP and gzip, to check a format's sums
                // A sum over only the part held would look like a real one and be wrong.
                if (v.fullLength >= 0) wrongType(".crc32 of bytes too long to hold");
                return Value::integer(static_cast<std::int64_t>(
                    crc32(0L, reinterpret_cast<const Bytef*>(v.s.data()), static_cast<uInt>(v.s.size()))));
            }
            if (n == "first" || n == "last" || n == "min" || n == "max") {
                if (v.s.empty()) wrongType("." + n + " of an empty byte array");
                const auto* b = reinterpret_cast<const unsigned char*>(v.s.data());
                const std::size_t size = v.s.size();
                if (n == "first") return Value::integer(b[0]);
                if (n == "last") return Value::integer(b[size - 1]);
                return Value::integer(n == "min" ? *std::min_element(b, b + size)
                                                 : *std::max_element(b, b + size));
            }
            break;
        case K::Array: {
            const ArrayObj& items = *v.array;
            if (n == "size" || n == "length") return Value::integer(items.size());
            if (n == "first" || n == "last" || n == "min" || n == "max") {
                if (items.size() == 0) wrongType("." + n + " of an empty array");
                if (n == "first") return items.at(0);
                if (n == "last") return items.at(items.size() - 1);
                // Compared through binary(), so the items must be of kinds that can be ordered
                // with each other, else it throws. On a tie the earlier item stays, and a single
                // item is returned without any comparison.
                Value best = items.at(0);
                for (std::int64_t i = 1; i < items.size(); ++i)
                    if (const Value x = items.at(i); truthy(binary(n == "min" ? "<" : ">", x, best)))
                        best = x;
                return best;
            }
            break;
        }
        case K::Stream:
            if (n == "size") return Value::integer(v.stream->size());
            if (n == "pos") return Value::integer(v.stream->pos());
            if (n == "eof") return Value::boolean(v.stream->eof());
            if (n == "deflated_size") {
                if (const auto size = v.stream->deflatedSize()) return Value::integer(*size);
                wrongType("the bytes from " + std::to_string(v.stream->pos()) + " are no deflate stream");
            }
            break;
        case K::None:
            wrongType("'." + n + "' of a field that was not read");
    }
    wrongType(std::string("a ") + v.kindName() + " has no '" + n + "'");
}

// Methods with arguments, picked by kind, name and number of arguments together; a wrong count is
// reported in the same way as an unknown name.
Value KsParser::call(const Value& v, const std::string& n, const std::vector<Value>& args) {
    using K = Value::Kind;
    if (v.kind == K::String && n == "substring" && args.size() == 2) {
        const std::int64_t from = toInt(args[0], "substring's start"), to = toInt(args[1], "substring's end");
        // By characters: find the byte offsets of the from'th and to'th.
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < v.s.size(); ++i)
            if ((static_cast<unsigned char>(v.s[i]) & 0xC0) != 0x80) starts.push_back(i);
        // The extra entry marks the end of the text, so that "to" may equal the number of
        // characters. For a one-byte letter, a two-byte one and another one-byte one, starts is 0,
        // 1, 3, 4, and substring(1, 2) takes bytes 1 to 3.
        starts.push_back(v.s.size());
        const std::int64_t chars = static_cast<std::int64_t>(starts.size()) - 1;
        if (from < 0 || to < from || to > chars)
            wrongType("substring(" + std::to_string(from) + ", " + std::to_string(to) + ") of " +
                      std::to_string(chars) + " characters");
        return Value::string(
            v.s.substr(starts[static_cast<std::size_t>(from)],
                       starts[static_cast<std::size_t>(to)] - starts[static_cast<std::size_t>(from)]));
    }
    if (v.kind == K::String && n == "to_i" && args.size() == 1) {
        const std::int64_t radix = toInt(args[0], "the radix");
        if (radix < 2 || radix > 36) wrongType("a radix must be 2 to 36");
        std::string text = v.s;
        bool negative = !text.empty() && text[0] == '-';
        // from_chars takes no sign for an unsigned number, so a single one is removed here; a
        // second, as in "--5", then makes the parse fail. Reading the digits as unsigned lets both
        // 2^64 - 1 and -2^63 through exactly.
        if (negative || (!text.empty() && text[0] == '+')) text.erase(0, 1);
        std::uint64_t out = 0;
        const auto [end, ec] =
            std::from_chars(text.data(), text.data() + text.size(), out, static_cast<int>(radix));
        // The whole text must be digits of the radix: "12x" stops at the x and is refused, as are
        // an empty text, a lone sign and a number past 64 bits.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
            wrongType("'" + v.s + "' is not an integer in base " + std::to_string(radix));
        return fromWide(negative ? -static_cast<Wide>(out) : static_cast<Wide>(out));
    }
    if (v.kind == K::Bytes && n == "to_s" && args.size() == 1) {
        if (args[0].kind != K::String) wrongType("to_s takes an encoding's name");
        return Value::string(toUtf8(v.s, args[0].s));
    }
    wrongType(std::string("a ") + v.kindName() + " has no method '" + n + "' of " +
              std::to_string(args.size()) + " arguments");
}

// The order of the tests matters: equality accepts kinds that ordering refuses, ordering and "+"
// accept strings and bytes, and from there on both operands must be numbers. Among those, one
// float makes the operation a float one, and the bit operators remain for integers only.
Value KsParser::binary(const std::string& op, const Value& a, const Value& b) {
    using K = Value::Kind;
    if (op == "==") return Value::boolean(equal(a, b));
    if (op == "!=") return Value::boolean(!equal(a, b));
    const bool ordering = op == "<" || op == "<=" || op == ">" || op == ">=";
    if (ordering) {
        int c;
        if (a.isNumber() && b.isNumber()) {
            if (a.kind == K::Float || b.kind == K::Float)
                c = a.asDouble() < b.asDouble() ? -1 : a.asDouble() > b.asDouble() ? 1 : 0;
            else
                c = wide(a) < wide(b) ? -1 : wide(a) > wide(b) ? 1 : 0;
        } else if ((a.kind == K::String && b.kind == K::String) ||
                   (a.kind == K::Bytes && b.kind == K::Bytes)) {
            c = compareBytes(a.s, b.s);
        } else {
            wrongType(std::string("a ") + a.kindName() + " and a " + b.kindName() + " cannot be ordered");
        }
        return Value::boolean(op == "<" ? c < 0 : op == "<=" ? c <= 0 : op == ">" ? c > 0 : c >= 0);
    }
    if (op == "+" && a.kind == K::String && b.kind == K::String) return Value::string(a.s + b.s);
    // Bytes that are not held in full cannot be joined; they fail this test and end in the error
    // about numbers below.
    if (op == "+" && a.kind == K::Bytes && b.kind == K::Bytes && a.fullLength < 0 && b.fullLength < 0)
        return Value::bytes(a.s + b.s);
    if (!a.isNumber() || !b.isNumber())
        wrongType("'" + op + "' needs numbers, not a " + a.kindName() + " and a " + b.kindName());
    if (a.kind == K::Float || b.kind == K::Float) {
        const double x = a.asDouble(), y = b.asDouble();
        if (op == "+") return Value::real(x + y);
        if (op == "-") return Value::real(x - y);
        if (op == "*") return Value::real(x * y);
        if (op == "/") return Value::real(x / y);
        // Follows the same rounding down as the integer remainder: -7.5 % 2 is -7.5 - 2 * -4,
        // which is 0.5.
        if (op == "%") return Value::real(x - y * std::floor(x / y));
        wrongType("'" + op + "' needs integers");
    }
    const Wide x = wide(a), y = wide(b);
    if (op == "+") return fromWide(x + y);
    if (op == "-") return fromWide(x - y);
    if (op == "*") {
        // Kept to 64 bits: a product past them wraps as the language's integers do.
        const std::uint64_t p = static_cast<std::uint64_t>(a.i) * static_cast<std::uint64_t>(b.i);
        // p is the low 64 bits of the product, compared with the wide one in both readings. 2^32 *
        // 2^31 matches as unsigned; 2^32 * 2^32 leaves p at 0, matches neither, and gives 0.
        const bool fits =
            (x * y) == static_cast<Wide>(static_cast<std::int64_t>(p)) || (x * y) == static_cast<Wide>(p);
        return fits ? fromWide(x * y) : Value::integer(static_cast<std::int64_t>(p));
    }
    if (op == "/" || op == "%") {
        if (y == 0) wrongType("division by zero");
        // Rounding down gives a remainder with the sign of the divisor: -7 / 2 is -4, so -7 % 2 is
        // -7 + 8 = 1, and 7 % -2 is -1.
        if (op == "/") return fromWide(floorDiv(x, y));
        return fromWide(x - y * floorDiv(x, y));
    }
    const std::uint64_t u = static_cast<std::uint64_t>(a.i);
    // One unsigned operand makes the result of &, | and ^ unsigned. For shifts only the left
    // operand's flag counts.
    const bool unsig = a.unsig || b.unsig;
    if (op == "&") return Value::integer(a.i & b.i, unsig);
    if (op == "|") return Value::integer(a.i | b.i, unsig);
    if (op == "^") return Value::integer(a.i ^ b.i, unsig);
    if (op == "<<" || op == ">>") {
        // C++ leaves shifts by a negative count or by 64 and more undefined, so they are answered
        // here as if every bit had been moved out: 0, or -1 for a negative signed value shifted
        // right.
        if (y < 0 || y > 63) return Value::integer(op == ">>" && !a.unsig && a.i < 0 ? -1 : 0);
        const int n = static_cast<int>(y);
        // Shifted as unsigned, so that bits simply drop off the top; the flag of a is then put
        // back. To the right, an unsigned value fills with zeros and a signed one with its sign,
        // so -8 >> 1 is -4.
        if (op == "<<") return Value::integer(static_cast<std::int64_t>(u << n), a.unsig);
        return a.unsig ? Value::integer(static_cast<std::int64_t>(u >> n), true) : Value::integer(a.i >> n);
    }
    wrongType("unknown operator '" + op + "'");
}

// The last part of the path is the label and those before it name the enum, so "animal::cat" looks
// for cat in animal. The path must have at least two parts. The enum is searched for from the type
// of the current struct.
Value KsParser::enumRef(const std::vector<std::string>& path, const Scope& s) {
    const std::vector<std::string> enumPath(path.begin(), path.end() - 1);
    const EnumSpec* spec = m_format->findEnum(s.obj->type, enumPath);
    if (!spec) wrongType("unknown enum '" + enumPath.back() + "'");
    const auto it = spec->byLabel.find(path.back());
    if (it == spec->byLabel.end())
        wrongType("the enum " + spec->name + " has no label '" + path.back() + "'");
    return Value::enumValue(it->second, spec);
}

// Adds up the fields of a type without reading any data, and gives nothing as soon as one field's
// size would depend on it. A u2 followed by a b4 repeated 3 times is 16 + 12 = 28 bits.
std::optional<std::int64_t> KsParser::bitSize(const TypeSpec& t, int depth) {
    if (depth > 64) return std::nullopt;  // a type that holds itself has no fixed size
    std::int64_t bits = 0;
    for (const AttrSpec& a : t.seq) {
        if (a.ifExpr || a.sizeEos || a.terminator || a.type.switchOn) return std::nullopt;
        std::int64_t count = 1;
        if (a.repeat == AttrSpec::Repeat::Expr && a.repeatExpr->op == Expr::Op::Int)
            count = a.repeatExpr->i;
        else if (a.repeat != AttrSpec::Repeat::None)
            return std::nullopt;
        std::int64_t one;
        // contents and size are looked at before the type, as they fix the number of bytes
        // whatever type reads them.
        if (a.contents) {
            one = 8 * static_cast<std::int64_t>(a.contents->size());
        } else if (a.size) {
            // There is no struct here to evaluate an expression against, so only a plain integer
            // will do.
            if (a.size->op != Expr::Op::Int) return std::nullopt;
            one = 8 * a.size->i;
        } else if (isBuiltinType(a.type.name)) {
            const std::string& n = a.type.name;
            // The width is read from the name: "b12" is 12 bits, "u2" is 8 * 2 = 16.
            one = n[0] == 'b' ? std::atoi(n.c_str() + 1) : 8 * (n[1] - '0');
        } else if (const TypeSpec* sub = m_format->findType(&t, typePath(a.type.name));
                   sub && a.type.name != "str") {
            const auto inner = bitSize(*sub, depth + 1);
            if (!inner) return std::nullopt;
            one = *inner;
        } else {
            return std::nullopt;
        }
        bits += count * one;
    }
    return bits;
}

std::int64_t KsParser::sizeOf(const std::vector<std::string>& path, const Scope& s, bool bits) {
    std::optional<std::int64_t> n;
    // The two string types carry no width in their names, so they are kept away from the digit
    // arithmetic below.
    if (path.size() == 1 && isBuiltinType(path[0]) && path[0] != "str" && path[0] != "strz") {
        n = path[0][0] == 'b' ? std::atoi(path[0].c_str() + 1) : 8 * (path[0][1] - '0');
    } else if (const TypeSpec* t = m_format->findType(s.obj->type, path)) {
        n = bitSize(*t);
    }
    if (!n) wrongType("the size of " + path.back() + " is not fixed");
    // In bytes the size is rounded up, so a type of 28 bits takes (28 + 7) / 8 = 4; asked for in
    // bits it stays exact.
    return bits ? *n : (*n + 7) / 8;
}

}  // namespace zpeek::ks
