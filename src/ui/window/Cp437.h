#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace zpeek {

// The window's one table between the viewer's 8-bit texts and what the screen shows: each byte as its
// IBM PC (code page 437) glyph, and back.
QString cp437ToUnicode(std::string_view bytes);
// Characters the table lacks become byte 0, which never matches a row.
std::string unicodeToCp437(const QString& text);
// A locale's thousands separator as the window's 8-bit text; a space where the table lacks it (the
// narrow no-break space some locales use).
std::string cp437Separator(const QString& separator);

}  // namespace zpeek
