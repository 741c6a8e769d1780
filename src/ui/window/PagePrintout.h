#pragma once

#include "PagePrinter.h"
#include "ViewSurface.h"

namespace zpeek {

// Prints the page as the window shows it, 38 lines: the caption, the ruler, for each group a blank line
// and its three rows, a blank line, the ruler, the byte offset and a blank line. Printer failures are
// thrown to the caller.
void PrintPage(const ViewSurface& window, PagePrinter& printer);

}  // namespace zpeek
