#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "KsError.h"
#include "KsFormat.h"
#include "KsValue.h"

namespace zpeek {
class FileHandles;
}

namespace zpeek::ks {

// Where a parse failed: the error and the path of the field that was being read.
struct ParseFailure {
    KsError error;
    std::string path;
};

// Reads a file as a format describes it: the seq of each struct in order, instances when first asked for.
// A parse that fails keeps every field read before the failure.
class KsParser {
public:
    // The most values one parse makes by default: a format that repeats without end stops here with an
    // error.
    static constexpr std::int64_t kMostValues = 4'000'000;
    // The most elements in a row a repetition may make without reading a byte.
    static constexpr std::int64_t kMostEmptyRepeats = 65'536;

    KsParser(std::shared_ptr<const Format> format, FileHandles& files, int no, std::int64_t at = 0,
             std::int64_t mostValues = kMostValues);

    // A flag another thread may raise to stop the parse: it then fails with "the parse was stopped".
    void stopWith(const std::atomic<bool>* stop) { m_stop = stop; }
    // Parses the root struct's seq; nothing is thrown: a failure is kept in failure() and the root holds
    // what was read up to it.
    std::shared_ptr<StructObj> parse();
    const std::optional<ParseFailure>& failure() const { return m_failure; }
    const std::shared_ptr<StructObj>& root() const { return m_root; }

    // The instance spec of obj, worked out (reading it where it is read) on the first call and kept;
    // throws KsError when it cannot be.
    Field instance(StructObj& obj, const AttrSpec& spec);
    // text evaluated with obj as the current struct; throws KsError (Format for a text that is not an
    // expression, Expression for a wrong type or failed conversion, or a read's error).
    Value evaluate(const std::string& text, StructObj& obj);
    // The dotted path of a field of obj ("header.sections[3]"), for messages.
    static std::string pathOf(const StructObj& obj);

private:
    struct Scope {
        StructObj* obj;
        const Value* underscore = nullptr;
        std::int64_t index = -1;
    };

    // Element i of a's array in obj read again from bitPos in io, as it was read first.
    Value reread(StructObj& obj, const AttrSpec& a, const std::shared_ptr<KsStream>& io, std::int64_t i,
                 std::int64_t bitPos);
    void readSeq(StructObj& obj);
    void readAttr(StructObj& obj, const AttrSpec& a, std::size_t slot);
    Value readOne(StructObj& obj, const AttrSpec& a, KsStream& io, std::int64_t index,
                  const std::function<void(Value)>& early);
    Value readTyped(StructObj& obj, const AttrSpec& a, const TypeRef& type, KsStream& io, std::int64_t index,
                    const std::function<void(Value)>& early);
    Value readBuiltin(StructObj& obj, const AttrSpec& a, const std::string& name, KsStream& io);
    std::string readRaw(StructObj& obj, const AttrSpec& a, KsStream& io, bool strz,
                        std::int64_t* fullLength = nullptr);
    Value readBytesValue(StructObj& obj, const AttrSpec& a, KsStream& io);
    std::string processed(StructObj& obj, const AttrSpec& a, std::string raw);
    Value readUser(StructObj& obj, const AttrSpec& a, const TypeRef& type, KsStream& io, std::int64_t index,
                   const std::function<void(Value)>& early);
    std::shared_ptr<StructObj> makeStruct(StructObj* parent, const TypeSpec& type,
                                          std::shared_ptr<KsStream> io, std::int64_t index);
    void decideEndian(StructObj& obj);
    void check(StructObj& obj, const AttrSpec& a, const Value& v, std::int64_t offset);
    void count();

    // Expressions (KsEvaluator.cpp).
    Value eval(const Expr& e, const Scope& s);
    Value name(const std::string& n, const Scope& s);
    Value member(const Value& v, const std::string& n);
    Value call(const Value& v, const std::string& n, const std::vector<Value>& args);
    Value binary(const std::string& op, const Value& a, const Value& b);
    Value enumRef(const std::vector<std::string>& path, const Scope& s);
    std::int64_t sizeOf(const std::vector<std::string>& path, const Scope& s, bool bits);
    std::optional<std::int64_t> bitSize(const TypeSpec& t, int depth = 0);
    bool truthy(const Value& v);
    std::int64_t toInt(const Value& v, const char* what);
    bool equal(const Value& a, const Value& b);

    std::shared_ptr<const Format> m_format;
    std::shared_ptr<KsStream> m_stream;
    std::shared_ptr<StructObj> m_root;
    std::optional<ParseFailure> m_failure;
    std::int64_t m_values = 0, m_mostValues = kMostValues;
    const std::atomic<bool>* m_stop = nullptr;
    int m_depth = 0;
    // Held by the arrays that read their elements again through this parser: gone with it.
    std::shared_ptr<KsParser*> m_self = std::make_shared<KsParser*>(this);
};

}  // namespace zpeek::ks
