#pragma once

#include <string>

namespace zpeek::ks {

// bytes in the named encoding (any iconv knows: UTF-8, UTF-16LE, ASCII, CP437, SJIS, ...) as UTF-8; a
// byte sequence the encoding does not allow becomes U+FFFD. Throws KsError (Expression) for an encoding
// iconv does not know.
std::string toUtf8(const std::string& bytes, const std::string& encoding);

}  // namespace zpeek::ks
