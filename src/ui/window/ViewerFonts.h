#pragma once

#include <QFont>
#include <QString>

namespace zpeek {

// The font a name asks for, or, where the system lacks it ("Terminal", "Courier New"), DejaVu Sans
// Mono, which has every IBM PC glyph.
QFont viewerFont(const QString& family, double points, bool bold = false);

}  // namespace zpeek
