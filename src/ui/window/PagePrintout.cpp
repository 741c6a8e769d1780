/*
 * Prints the page from the texts the window holds at the moment, not from the file, so the paper
 * matches the screen. Lines go out strictly in order, with bold switched on and off around them.
 */
#include "PagePrintout.h"

#include "Cp437.h"
#include "ViewerState.h"

namespace zpeek {

void PrintPage(const ViewSurface& window, PagePrinter& printer) {
    auto shown = [&](Element e) { return cp437ToUnicode(window.text(e)); };
    printer.setFontName("Courier New");
    printer.setBold(true);
    printer.printLine(QString::fromLocal8Bit(window.caption().c_str()));
    printer.setBold(false);
    printer.printLine(shown(Element::HexHeader));
    for (int g = 1; g <= kGroups; ++g) {
        printer.printLine(" ");
        // Group g owns rows 3g-2 to 3g: group 1 prints rows 1 to 3, group 8 rows 22 to 24.
        for (int line = 3 * g - 2; line <= 3 * g; ++line) printer.printLine(shown(hexLine(line)));
    }
    printer.printLine(" ");
    printer.printLine(shown(Element::HexHeader));
    printer.setBold(true);
    printer.printLine("Byte Offset: " + shown(Element::ByteOffset));
    printer.printLine(" ");
    printer.newPage();
    printer.endDoc();
}

}  // namespace zpeek
