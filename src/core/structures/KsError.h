#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zpeek::ks {

// Why a parse or an expression failed, in the words the structure tools print.
enum class ErrorKind {
    EndOfStream,
    ValidationNotEqual,
    ValidationLessThan,
    ValidationGreaterThan,
    ValidationNotAnyOf,
    ValidationNotInEnum,
    ValidationExpr,
    UndecidedEndianness,
    Format,      // the .ksy itself is not valid
    Expression,  // an expression of the wrong type, a conversion that fails
};

// The kind as printed: "end-of-stream", "validation-not-equal", ...
const char* kindName(ErrorKind kind);

// A failure of the language: offset is the stream position where it happened (-1 where none applies).
class KsError : public std::runtime_error {
public:
    KsError(ErrorKind kind, const std::string& what, std::int64_t offset = -1)
        : std::runtime_error(what), m_kind(kind), m_offset(offset) {}
    ErrorKind kind() const { return m_kind; }
    std::int64_t offset() const { return m_offset; }
    void setOffset(std::int64_t offset) { m_offset = offset; }

private:
    ErrorKind m_kind;
    std::int64_t m_offset;
};

}  // namespace zpeek::ks
