/*
 * Gives each ErrorKind its printed name as a string literal, so the pointer stays valid for the
 * whole run. The switch has no default, which lets a compiler's switch warnings point out a kind
 * added without a name.
 */
#include "KsError.h"

namespace zpeek::ks {

const char* kindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::EndOfStream:
            return "end-of-stream";
        case ErrorKind::ValidationNotEqual:
            return "validation-not-equal";
        case ErrorKind::ValidationLessThan:
            return "validation-less-than";
        case ErrorKind::ValidationGreaterThan:
            return "validation-greater-than";
        case ErrorKind::ValidationNotAnyOf:
            return "validation-not-any-of";
        case ErrorKind::ValidationNotInEnum:
            return "validation-not-in-enum";
        case ErrorKind::ValidationExpr:
            return "validation-expr";
        case ErrorKind::UndecidedEndianness:
            return "undecided-endianness";
        case ErrorKind::Format:
            return "format";
        case ErrorKind::Expression:
            return "expression";
    }
    // Only a value that is none of the enumerators gets here.
    return "format";
}

}  // namespace zpeek::ks
