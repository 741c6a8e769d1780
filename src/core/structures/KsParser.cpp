/*
 * Reads a stretch of a file into a tree of StructObj values as a Format describes it. parse makes
 * the root; readSeq walks a type's seq and hands its fields to readAttr, which handles repetition,
 * spans and failures, and readOne and readTyped lead from there to a number, bytes, a string or,
 * through readUser, a child struct that goes through readSeq again. Instances stay outside this
 * walk: instance reads one on request and keeps it in its struct. The methods share the position
 * of obj.io, the counters m_depth and m_values, and m_failure, so a read off to the side must put
 * the stream back. A struct's endianness has to be decided before its seq is read.
 */
#include "KsParser.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "FileHandles.h"
#include "KsEncoding.h"
#include "KsStream.h"

namespace zpeek::ks {

namespace {

constexpr std::int64_t kHeldBytes = 1 << 20;  // a longer plain byte field keeps only its head
constexpr std::int64_t kHeadBytes = 64;
// readRaw also passes this as the limit of its search for a terminator.
constexpr std::size_t kMostInflated = 256u << 20;  // zlib output a parse holds at most
constexpr int kDeepest = 256;                      // structs within structs, and instances within instances

// A negative index means the failure does not belong to an array element, and no index is added.
std::string errorPath(const StructObj* obj, const AttrSpec& a, std::int64_t index) {
    std::string p = KsParser::pathOf(*obj);
    p += (p.empty() ? "" : ".") + (a.id.empty() ? std::string("_unnamed") : a.id);
    if (index >= 0) p += indexText(index);
    return p;
}

// The unnamed seq attributes are printed as _unnamedN, N their place in the seq.
}  // namespace

KsParser::KsParser(std::shared_ptr<const Format> format, FileHandles& files, int no, std::int64_t at,
                   std::int64_t mostValues)
    : m_format(std::move(format)), m_mostValues(mostValues) {
    const std::int64_t length = files.length(no);
    // A start outside the file is pulled to its nearest end: with a length of 100, a start of 500
    // gives an empty stream at 100, and -5 gives the whole file.
    const std::int64_t from = std::clamp<std::int64_t>(at, 0, length);
    m_stream = KsStream::overFile(files, no, from, length - from);
}

// Climbs from the struct to the root and finds each step's name by searching the parent for the
// field that holds this very object. This works during a read only because readUser hands out the
// child through early before reading its seq.
std::string KsParser::pathOf(const StructObj& obj) {
    std::vector<std::string> parts;
    for (const StructObj* o = &obj; o && o->parent; o = o->parent) {
        const StructObj* p = o->parent;
        std::string part;
        auto look = [&](const std::vector<Field>& fields) {
            for (const Field& f : fields) {
                if (f.value.kind == Value::Kind::Struct && f.value.obj.get() == o) part = f.spec->id;
                if (f.value.kind == Value::Kind::Array && f.value.array->holds(*o))
                    part = f.spec->id + indexText(o->index);
            }
        };
        // Fields are searched first, then instances. A struct found in neither shows as "?", so
        // the path keeps its depth.
        look(p->fields);
        if (part.empty()) look(p->instances);
        parts.push_back(part.empty() ? "?" : part);
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += (out.empty() ? "" : ".") + *it;
    return out;
}

// Errors thrown while reading end up in m_failure rather than reaching the caller, and the tree
// comes back with whatever was read before them.
std::shared_ptr<StructObj> KsParser::parse() {
    m_root = makeStruct(nullptr, *m_format->root, m_stream, -1);
    try {
        decideEndian(*m_root);
        readSeq(*m_root);
    } catch (const KsError& e) {
        // readAttr has already recorded a failure that passed through it, with its path. What is
        // left is an error outside any attribute, such as in the root's endian switch or in the
        // condition of a root field, so the path is empty.
        if (!m_failure) m_failure = ParseFailure{e, ""};
    }
    return m_root;
}

// The stream must already stand at the struct's first byte, since span.start is taken from it
// here. An index of -1 means the struct is not an element of a repetition. The child copies the
// endianness its parent has now; decideEndian may then replace it.
std::shared_ptr<StructObj> KsParser::makeStruct(StructObj* parent, const TypeSpec& type,
                                                std::shared_ptr<KsStream> io, std::int64_t index) {
    count();
    auto obj = std::make_shared<StructObj>();
    obj->type = &type;
    obj->parent = parent;
    obj->root = parent ? parent->root : obj.get();
    obj->io = std::move(io);
    obj->index = index;
    obj->span.start = obj->io->fileOffset(obj->io->pos());
    if (parent) obj->littleEndian = parent->littleEndian, obj->endianKnown = parent->endianKnown;
    return obj;
}

// Runs once for each struct and once for each array element, so an array of 10 structs adds 20.
// Exactly m_mostValues are allowed and the next one throws. The stop flag is polled here too, so a
// long repetition notices it at its next element.
void KsParser::count() {
    if (m_stop && m_stop->load(std::memory_order_relaxed))
        throw KsError(ErrorKind::Format, "the parse was stopped", m_stream->fileOffset(0));
    if (++m_values > m_mostValues)
        throw KsError(
            ErrorKind::Format,
            "the parse made more than " + std::to_string(m_mostValues) + " values and stopped there",
            m_stream->fileOffset(0));
}

// Looks outward through the enclosing types, and the nearest one that names an endianness wins. If
// none does, the values copied by makeStruct stay, and endianKnown may still be false; that
// becomes an error only when readBuiltin meets a number of several bytes with no suffix.
void KsParser::decideEndian(StructObj& obj) {
    for (const TypeSpec* t = obj.type; t; t = t->parent) {
        if (!t->endian.empty()) {
            obj.littleEndian = t->endian == "le";
            obj.endianKnown = true;
            return;
        }
        if (!t->endianSwitch) continue;
        if (t != obj.type) return;  // a nested type takes what its parent struct decided
        const Value on = eval(*t->endianSwitch, {&obj});
        for (const auto& [key, which] : t->endianCases)
            if (!key || equal(on, eval(*key, {&obj}))) {
                obj.littleEndian = which == "le";
                obj.endianKnown = true;
                return;
            }
        throw KsError(ErrorKind::UndecidedEndianness, "no endian case matches",
                      obj.io->fileOffset(obj.io->pos()));
    }
}

void KsParser::readSeq(StructObj& obj) {
    if (++m_depth > kDeepest) {
        // The guard below does not exist yet at this point, so the count is taken back by hand.
        --m_depth;
        throw KsError(ErrorKind::Format, "structs nest deeper than " + std::to_string(kDeepest),
                      obj.io->fileOffset(obj.io->pos()));
    }
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{m_depth};
    for (const AttrSpec& a : obj.type->seq) {
        // A field whose condition is false leaves no entry in fields, unlike an instance, which
        // keeps an empty one.
        if (a.ifExpr && !truthy(eval(*a.ifExpr, {&obj}))) continue;
        // The field goes in before it is read, so a failure leaves it in the tree with what was
        // read of it, and pathOf can find a struct inside it.
        obj.fields.push_back(Field{&a, {}, {}, false});
        readAttr(obj, a, obj.fields.size() - 1);
        // Moved on after each field, so that if a later one fails the span still covers those that
        // were read.
        obj.span.end = obj.io->fileOffset(obj.io->pos());
    }
    obj.span.end = obj.io->fileOffset(obj.io->pos());
}

void KsParser::readAttr(StructObj& obj, const AttrSpec& a, std::size_t slot) {
    KsStream& io = *obj.io;
    // By place, not by reference: reading may add to the struct's instances.
    auto at = [&obj, slot, &a]() -> Field& { return a.isInstance ? obj.instances[slot] : obj.fields[slot]; };
    // A bit field that begins inside a byte starts at that byte: bit position 12 gives byte 1.
    at().span.start = io.fileOffset(io.bitPos() / 8);
    try {
        if (a.repeat == AttrSpec::Repeat::None) {
            const std::int64_t offset = io.fileOffset(io.pos());
            Value v = readOne(obj, a, io, -1, [&](Value early) { at().value = std::move(early); });
            at().value = v;
            at().span.end = io.fileOffset(io.pos());
            check(obj, a, v, offset);
            return;
        }
        auto array = std::make_shared<ArrayObj>();
        // The field shares the array from the start, so elements show up in the tree as they are
        // read.
        at().value = Value::arrayValue(array);
        // Evaluated once, before the first element. A count of zero or less gives an empty array.
        const std::int64_t n =
            a.repeat == AttrSpec::Repeat::Expr ? toInt(eval(*a.repeatExpr, {&obj}), "repeat-expr") : -1;
        std::int64_t empty = 0;  // elements in a row that read nothing
        for (std::int64_t i = 0;; ++i) {
            if (a.repeat == AttrSpec::Repeat::Expr && i >= n) break;
            // Tested before the element, so a stream already at its end gives an empty array. A
            // repeat-until has no such test and reads at least one element.
            if (a.repeat == AttrSpec::Repeat::Eos && io.eof()) break;
            count();
            const std::int64_t before = io.bitPos();
            const std::int64_t offset = io.fileOffset(io.pos());
            // Added before the read, so that the catch below can take size() - 1 as the index of
            // the failing element.
            array->items.emplace_back();
            array->places.begin(io.fileOffset(before / 8), before);
            Value v = readOne(obj, a, io, i, [&](Value early) { array->items.back() = std::move(early); });
            array->items.back() = v;
            array->places.finish(io.fileOffset(io.pos()));
            check(obj, a, v, offset);
            if (array->needsReread())
                array->rereadWith([self = std::weak_ptr<KsParser*>(m_self), &obj, &a, stream = obj.io](
                                      std::int64_t at, std::int64_t bitPos) {
                    const auto parser = self.lock();
                    if (!parser) throw KsError(ErrorKind::Format, "the parse that read the array is over");
                    return (*parser)->reread(obj, a, stream, at, bitPos);
                });
            array->letGo();
            // Counted in bits, so an element of one bit is progress. With repeat-eos a single
            // empty element is an error, because the position would never reach the end; the other
            // kinds may have up to kMostEmptyRepeats in a row.
            empty = io.bitPos() == before ? empty + 1 : 0;
            if ((a.repeat == AttrSpec::Repeat::Eos && empty > 0) || empty > kMostEmptyRepeats)
                throw KsError(ErrorKind::Format, "the repetition goes on without reading a byte",
                              io.fileOffset(io.pos()));
            if (a.repeat == AttrSpec::Repeat::Until && truthy(eval(*a.repeatUntil, {&obj, &v, i}))) break;
        }
        at().span.end = io.fileOffset(io.pos());
    } catch (KsError& e) {
        // The innermost attribute gets here first and records the full path. The outer ones find
        // m_failure set and just pass the error on.
        if (!m_failure) {
            const Value& v = at().value;
            const std::int64_t index = v.kind == Value::Kind::Array ? v.array->size() - 1 : -1;
            m_failure = ParseFailure{e, errorPath(&obj, a, index)};
        }
        throw;
    }
}

// Reads one element again at its recorded place for an array that calls back for it. check is not
// run again, and the value is returned without being put into the tree.
Value KsParser::reread(StructObj& obj, const AttrSpec& a, const std::shared_ptr<KsStream>& io, std::int64_t i,
                       std::int64_t bitPos) {
    // What was read once is read again as it was: it counts for no limit, and a failure is the caller's.
    const std::int64_t values = m_values;
    const std::optional<ParseFailure> failure = m_failure;
    const KsStream::Place place = io->place();
    std::shared_ptr<KsStream> own = io;
    std::swap(obj.io, own);
    struct Back {
        KsParser& p;
        StructObj& obj;
        std::shared_ptr<KsStream>& own;
        const KsStream::Place& place;
        std::int64_t values;
        const std::optional<ParseFailure>& failure;
        ~Back() {
            // obj.io is still the stream of the reread here, so its place must be restored before
            // the swap gives obj its own stream back.
            obj.io->restore(place);
            std::swap(obj.io, own);
            p.m_values = values;
            p.m_failure = failure;
        }
    } back{*this, obj, own, place, values, failure};
    io->seek(bitPos / 8);
    return readOne(obj, a, *io, i, [](Value) {});
}

Value KsParser::readOne(StructObj& obj, const AttrSpec& a, KsStream& io, std::int64_t index,
                        const std::function<void(Value)>& early) {
    Value v;
    if (a.contents) {
        // Reads as many bytes as the fixed contents have; whether they match is decided later in
        // check.
        v = Value::bytes(io.readBytes(static_cast<std::int64_t>(a.contents->size())));
    } else {
        v = readTyped(obj, a, a.type, io, index, early);
    }
    // A value that is not an integer, such as a string, keeps its kind even if the attribute names
    // an enum.
    if (!a.enumName.empty() && v.kind == Value::Kind::Int)
        v = Value::enumValue(v.i, m_format->findEnum(obj.type, typePath(a.enumName)));
    return v;
}

Value KsParser::readTyped(StructObj& obj, const AttrSpec& a, const TypeRef& type, KsStream& io,
                          std::int64_t index, const std::function<void(Value)>& early) {
    if (type.switchOn) {
        const Value on = eval(*type.switchOn, {&obj, nullptr, index});
        // Unlike in decideEndian, the case without a key is passed over here and used only after
        // the others have failed, wherever it stands in the list.
        for (const auto& [key, sub] : type.cases)
            if (key && equal(on, eval(*key, {&obj, nullptr, index})))
                return readTyped(obj, a, sub, io, index, early);
        if (const auto fallback = type.defaultCase()) return readTyped(obj, a, *fallback, io, index, early);
        return readBytesValue(obj, a, io);  // no case: the field's bytes as they are
    }
    if (type.name.empty()) return readBytesValue(obj, a, io);
    if (type.name == "str" || type.name == "strz") {
        const std::string raw = readRaw(obj, a, io, type.name == "strz");
        std::string encoding = a.encoding;
        // The attribute's own encoding comes first, then that of the nearest enclosing type that
        // has one.
        for (const TypeSpec* t = obj.type; encoding.empty() && t; t = t->parent) encoding = t->encoding;
        return Value::string(toUtf8(raw, encoding));
    }
    if (isBuiltinType(type.name)) {
        if (a.size || a.sizeEos) {
            // A sized number reads from its own stretch, as a user type would.
            const std::int64_t n =
                a.sizeEos ? io.size() - io.pos() : toInt(eval(*a.size, {&obj, nullptr, index}), "size");
            // The outer stream moves on by the whole size, whatever the number takes: a two-byte
            // number with a size of 4 uses two bytes and the next field starts after four.
            auto sub = KsStream::overBytes(processed(obj, a, io.readBytes(n)));
            return readBuiltin(obj, a, type.name, *sub);
        }
        return readBuiltin(obj, a, type.name, io);
    }
    return readUser(obj, a, type, io, index, early);
}

Value KsParser::readBytesValue(StructObj& obj, const AttrSpec& a, KsStream& io) {
    // Stays -1 unless readRaw kept only the head, in which case it gets the real length of the
    // field.
    std::int64_t full = -1;
    Value v = Value::bytes(readRaw(obj, a, io, false, &full));
    v.fullLength = full;
    return v;
}

// Takes the type name apart: "u4le" becomes base "u4" with little set to true, while "u4" leaves
// little empty and the struct's endianness decides.
Value KsParser::readBuiltin(StructObj& obj, const AttrSpec& a, const std::string& name, KsStream& io) {
    std::string base = name;
    std::optional<bool> little;
    if (base.size() > 2 && (base.ends_with("le") || base.ends_with("be"))) {
        little = base.ends_with("le");
        base.resize(base.size() - 2);
    }
    if (base[0] == 'b') {
        const int bits = std::atoi(base.c_str() + 1);
        bool bitLittle = false;
        if (little) {
            bitLittle = *little;
        } else {
            // Bit order is separate from byte order: it comes from the nearest enclosing type that
            // sets bitEndian, and is big-endian if none does.
            for (const TypeSpec* t = obj.type; t; t = t->parent)
                if (!t->bitEndian.empty()) {
                    bitLittle = t->bitEndian == "le";
                    break;
                }
        }
        const std::uint64_t v = io.readBits(bits, bitLittle);
        // A single bit is a boolean unless it has an enum; then it stays an integer, which readOne
        // needs to look up the enum value.
        if (bits == 1 && a.enumName.empty()) return Value::boolean(v != 0);
        return Value::integer(static_cast<std::int64_t>(v), true);
    }
    const int bytes = base[1] - '0';
    // A single byte has no byte order, so it reads even where no endianness is known, and the
    // default given to readUnsigned makes no difference to it.
    if (bytes > 1 && !little) {
        if (!obj.endianKnown)
            throw KsError(ErrorKind::UndecidedEndianness,
                          "'" + name + "' has no endianness: neither the type nor meta decides it",
                          io.fileOffset(io.pos()));
        little = obj.littleEndian;
    }
    const std::uint64_t raw = io.readUnsigned(bytes, little.value_or(true));
    if (base[0] == 'f') {
        if (bytes == 4) {
            Value v = Value::real(std::bit_cast<float>(static_cast<std::uint32_t>(raw)));
            v.single = true;
            return v;
        }
        return Value::real(std::bit_cast<double>(raw));
    }
    if (base[0] == 'u') return Value::integer(static_cast<std::int64_t>(raw), true);
    // Extends the sign by moving the number's top bit to bit 63 and back. For a two-byte 0xFFFE
    // the shift is 48, and the arithmetic shift back gives -2; for eight bytes the shift is 0.
    const int shift = 64 - 8 * bytes;
    return Value::integer(static_cast<std::int64_t>(raw << shift) >> shift);
}

// Gets the bytes of a field by size, to the end of the stream, or up to a terminator, and runs
// them through processed. A strz without a terminator of its own ends at 0.
std::string KsParser::readRaw(StructObj& obj, const AttrSpec& a, KsStream& io, bool strz,
                              std::int64_t* fullLength) {
    const std::optional<int> term = strz ? std::optional<int>(a.terminator.value_or(0)) : a.terminator;
    if (a.size || a.sizeEos) {
        const std::int64_t n = a.sizeEos ? io.size() - io.pos() : toInt(eval(*a.size, {&obj}), "size");
        if (n < 0)
            throw KsError(ErrorKind::Expression, "a negative size: " + std::to_string(n),
                          io.fileOffset(io.pos()));
        // Padding, a terminator or a process needs all the bytes, so fields with one of them are
        // read whole. For a plain field of 2 MiB, 64 bytes are returned, the stream moves on by
        // 2097152, and fullLength gets that number.
        if (n > kHeldBytes && a.process.empty() && !term && !a.padRight) {
            // Only the head is kept; the rest is passed over unread.
            std::string head = io.substream(n)->readBytes(kHeadBytes);
            io.seek(io.pos() + n);
            if (fullLength) *fullLength = n;
            return head;
        }
        std::string raw = io.readBytes(n);
        // Padding goes before the terminator is looked for. With padding 0x20 and terminator 0,
        // the bytes 61 62 00 20 20 become 61 62 00 and then 61 62, or keep the 00 if include is
        // set. A sized field without its terminator is no error and keeps all that is left.
        if (a.padRight)
            while (!raw.empty() && static_cast<unsigned char>(raw.back()) == *a.padRight) raw.pop_back();
        if (term)
            if (const std::size_t at = raw.find(static_cast<char>(*term)); at != std::string::npos)
                raw.resize(a.include ? at + 1 : at);
        return processed(obj, a, std::move(raw));
    }
    if (!term)
        throw KsError(ErrorKind::Format, "a field of bytes needs a size or a terminator",
                      io.fileOffset(io.pos()));
    const std::optional<std::int64_t> at = io.find(static_cast<std::uint8_t>(*term), kMostInflated);
    if (!at) {
        if (a.eosError)
            throw KsError(ErrorKind::EndOfStream, "the terminator " + std::to_string(*term) + " is not found",
                          io.fileOffset(io.pos()));
        // Without eosError a missing terminator means the field runs to the end of the stream.
        return processed(obj, a, io.readBytes(io.size() - io.pos()));
    }
    // The read stops on the terminator. From position 10 with the terminator at 14 it takes four
    // bytes; consume then moves to 15, otherwise the next field starts at 14, on the terminator
    // itself. include adds the byte to the result without moving the stream.
    std::string raw = io.readBytes(*at - io.pos());
    if (a.include) raw += static_cast<char>(*term);
    if (a.consume) io.seek(io.pos() + 1);
    return processed(obj, a, std::move(raw));
}

std::string KsParser::processed(StructObj& obj, const AttrSpec& a, std::string raw) {
    if (a.process.empty()) return raw;
    if (a.process == "zlib") {
        // The zeroed struct matters: null allocator fields make zlib use its own default ones.
        z_stream z{};
        if (inflateInit(&z) != Z_OK) throw KsError(ErrorKind::Expression, "zlib cannot start");
        std::string out;
        z.next_in = reinterpret_cast<Bytef*>(raw.data());
        z.avail_in = static_cast<uInt>(raw.size());
        char buf[65536];
        int r = Z_OK;
        // Goes on only while zlib reports progress. Input that breaks off early ends in
        // Z_BUF_ERROR instead of looping for ever, and becomes the error below.
        while (r == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            r = inflate(&z, Z_NO_FLUSH);
            out.append(buf, sizeof buf - z.avail_out);
            // Ends the loop once the output is over the limit. The size is tested after each
            // buffer, so the overshoot is at most 64 KiB, and it is reported like any other zlib
            // failure.
            if (out.size() > kMostInflated) r = Z_MEM_ERROR;
        }
        // Must come before the throw, or zlib's state would leak.
        inflateEnd(&z);
        if (r != Z_STREAM_END)
            throw KsError(ErrorKind::Expression,
                          "zlib: the data does not inflate (" + std::to_string(r) + ")");
        return out;
    }
    // The processes from here on take an argument, so the spec must carry at least one in
    // processArgs.
    const Value arg = eval(*a.processArgs.front(), {&obj});
    if (a.process == "xor") {
        // A key given as an integer becomes one byte, its low eight bits. A longer key repeats
        // over the data: with two key bytes, the third data byte meets the first key byte again.
        const std::string key = arg.kind == Value::Kind::Bytes
                                    ? arg.s
                                    : std::string(1, static_cast<char>(toInt(arg, "xor's key")));
        if (key.empty()) return raw;
        for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>(raw[i] ^ key[i % key.size()]);
        return raw;
    }
    // Brings any amount into 0 to 7, negative ones too: -3 gives -3 + 8 = 5. A rotation right by 3
    // is then done as one left by 5, and the last % 8 keeps a right rotation by 0 at 0.
    const int n = static_cast<int>(((toInt(arg, "a rotation") % 8) + 8) % 8);
    const int left = a.process == "rol" ? n : (8 - n) % 8;
    for (char& c : raw) c = static_cast<char>(std::rotl(static_cast<std::uint8_t>(c), left));
    return raw;
}

// Reads a struct of a named type. With a size, size-eos or a terminator the child gets a stream of
// its own; otherwise it shares its parent's and leaves it just after its last field.
Value KsParser::readUser(StructObj& obj, const AttrSpec& a, const TypeRef& type, KsStream& io,
                         std::int64_t index, const std::function<void(Value)>& early) {
    const TypeSpec* spec = m_format->findType(obj.type, typePath(type.name));
    if (!spec) throw KsError(ErrorKind::Format, "unknown type '" + type.name + "'", io.fileOffset(io.pos()));
    std::shared_ptr<KsStream> sub;
    if (a.size || a.sizeEos || a.terminator) {
        const std::int64_t n = a.sizeEos ? io.size() - io.pos()
                               : a.size  ? toInt(eval(*a.size, {&obj, nullptr, index}), "size")
                                         : -1;
        // The parent moves past the whole stretch at once, however much of it the child goes on to
        // read. A negative size takes the other branch, where readRaw reports it.
        if (n >= 0 && a.process.empty() && !a.padRight && !a.terminator) {
            sub = io.substream(n);
            io.seek(io.pos() + n);
        } else {
            sub = KsStream::overBytes(readRaw(obj, a, io, false));
        }
    }
    const bool own = static_cast<bool>(sub);
    auto child = makeStruct(&obj, *spec, own ? sub : obj.io, index);
    if (!own) child->io = obj.io;
    if (type.args.size() != spec->params.size())
        throw KsError(ErrorKind::Format,
                      "'" + type.name + "' takes " + std::to_string(spec->params.size()) +
                          " arguments, given " + std::to_string(type.args.size()),
                      io.fileOffset(io.pos()));
    // The arguments are evaluated in the parent's scope, and before decideEndian, since the
    // child's endian switch is evaluated on the child and may use its parameters.
    for (std::size_t i = 0; i < type.args.size(); ++i)
        child->params.emplace_back(spec->params[i].id, eval(*type.args[i], {&obj, nullptr, index}));
    Value v = Value::structValue(child);
    // Puts the child into the tree before its fields are read, so that paths and partial results
    // include it.
    early(v);
    decideEndian(*child);
    readSeq(*child);
    if (!own) child->span.end = io.fileOffset(io.pos());
    return v;
}

// The first test that fails throws, with the offset where the value began. Fixed contents are
// compared even when the attribute has no valid part.
void KsParser::check(StructObj& obj, const AttrSpec& a, const Value& v, std::int64_t offset) {
    if (a.contents && v.s != *a.contents)
        throw KsError(ErrorKind::ValidationNotEqual, "the contents are not the fixed bytes the format names",
                      offset);
    if (!a.valid) return;
    const ValidSpec& valid = *a.valid;
    const Scope s{&obj, &v};
    // Both bounds are inclusive: min fails only on v < min and max only on max < v, so with a min
    // of 3 a value of 3 passes.
    auto compare = [&](const Value& x, const Value& y) { return truthy(binary("<", x, y)); };
    if (valid.eq && !equal(v, eval(*valid.eq, s)))
        throw KsError(ErrorKind::ValidationNotEqual, "not equal to the value the format requires", offset);
    if (valid.min && compare(v, eval(*valid.min, s)))
        throw KsError(ErrorKind::ValidationLessThan, "less than the least the format allows", offset);
    if (valid.max && compare(eval(*valid.max, s), v))
        throw KsError(ErrorKind::ValidationGreaterThan, "greater than the most the format allows", offset);
    if (!valid.anyOf.empty() && std::none_of(valid.anyOf.begin(), valid.anyOf.end(),
                                             [&](const ExprPtr& e) { return equal(v, eval(*e, s)); }))
        throw KsError(ErrorKind::ValidationNotAnyOf, "none of the values the format allows", offset);
    // An enum that was not found counts as a failure too, as there is no list to look the value up
    // in.
    if (valid.inEnum && (!v.enumSpec || !v.enumSpec->byValue.count(v.i)))
        throw KsError(ErrorKind::ValidationNotInEnum, "not a value of the enum " + a.enumName, offset);
    if (valid.expr && !truthy(eval(*valid.expr, s)))
        throw KsError(ErrorKind::ValidationExpr, "the format's check on the value fails", offset);
}

// Works out an instance the first time it is asked for and returns the kept field after that. It
// returns a copy because obj.instances can grow, which would leave a reference dangling.
Field KsParser::instance(StructObj& obj, const AttrSpec& spec) {
    if (const Field* done = obj.instance(&spec)) return *done;
    // Catches circles: if a needs b and b needs a, a is still on the busy list when it is asked
    // for again. The list works as a stack, so the guard's pop_back removes this call's own entry.
    if (std::find(obj.instancesBusy.begin(), obj.instancesBusy.end(), spec.id) != obj.instancesBusy.end())
        throw KsError(ErrorKind::Expression, "the instance '" + spec.id + "' depends on itself");
    if (m_depth > kDeepest)
        throw KsError(ErrorKind::Format, "instances nest deeper than " + std::to_string(kDeepest));
    obj.instancesBusy.push_back(spec.id);
    ++m_depth;
    struct Leave {
        StructObj& obj;
        int& depth;
        ~Leave() {
            obj.instancesBusy.pop_back();
            --depth;
        }
    } leave{obj, m_depth};
    if (spec.ifExpr && !truthy(eval(*spec.ifExpr, {&obj}))) {
        // Kept as a field without a value, so the condition is not evaluated again.
        obj.instances.push_back(Field{&spec, {}, {}, true});
        return obj.instances.back();
    }
    if (spec.value) {
        Value v = eval(*spec.value, {&obj});
        if (!spec.enumName.empty() && v.kind == Value::Kind::Int)
            v = Value::enumValue(v.i, m_format->findEnum(obj.type, typePath(spec.enumName)));
        obj.instances.push_back(Field{&spec, std::move(v), {}, true});
        return obj.instances.back();
    }
    std::shared_ptr<KsStream> io = obj.io;
    if (spec.io) {
        const Value s = eval(*spec.io, {&obj});
        if (s.kind != Value::Kind::Stream) throw KsError(ErrorKind::Expression, "io must be a stream");
        io = s.stream;
    }
    const std::int64_t saved = io->pos();
    // The position is evaluated while obj still has its own stream, but the seek acts on the
    // stream the instance reads from.
    if (spec.pos) io->seek(toInt(eval(*spec.pos, {&obj}), "pos"));
    // The instance reads through obj with its stream swapped in for the time of the read.
    std::swap(obj.io, io);
    obj.instances.push_back(Field{&spec, {}, {}, true});
    // Kept as an index because evaluating the attribute can add other instances, which may move
    // the vector's elements.
    const std::size_t slot = obj.instances.size() - 1;
    try {
        readAttr(obj, spec, slot);
    } catch (...) {
        // After the swap io is again the stream that was read from, so saved goes back to the
        // stream it was taken from. Seeking before the swap would move the wrong one when the
        // instance has its own io.
        std::swap(obj.io, io);
        io->seek(saved);
        throw;
    }
    std::swap(obj.io, io);
    io->seek(saved);
    return obj.instances[slot];
}

}  // namespace zpeek::ks
