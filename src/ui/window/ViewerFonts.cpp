/*
 * Makes a font from a family name, checking the font database first so that the fallback is a
 * known fixed-width face.
 */
#include "ViewerFonts.h"

#include <QFontDatabase>

namespace zpeek {

QFont viewerFont(const QString& family, double points, bool bold) {
    QFont f(QFontDatabase::hasFamily(family) ? family : QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

}  // namespace zpeek
