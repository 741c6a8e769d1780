#pragma once

#include <QString>

namespace zpeek {

// A printer that takes a document line by line. Any operation may throw when no printer is available
// or printing fails.
class PagePrinter {
public:
    virtual ~PagePrinter() = default;
    virtual void setFontName(const QString& name) = 0;
    virtual void setBold(bool bold) = 0;
    virtual void printLine(const QString& text) = 0;
    virtual void newPage() = 0;
    virtual void endDoc() = 0;
    // Where the document goes, for the user: the printer's name, or the file's.
    virtual QString destination() const { return {}; }
};

}  // namespace zpeek
