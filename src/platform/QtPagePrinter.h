#pragma once

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <memory>

#include "PagePrinter.h"

namespace zpeek {

// Prints through QPrinter: on the system's default printer, or into a PDF file when one is named.
// Lines go down the sheet at the current font's line height; a new page only starts a sheet when
// something is printed on it, so a new page right before the end adds no empty sheet.
class QtPagePrinter : public PagePrinter {
public:
    // Throws std::runtime_error when no output file is named and there is no default printer.
    explicit QtPagePrinter(const QString& pdfFile = {});
    ~QtPagePrinter() override;

    void setFontName(const QString& name) override;
    void setBold(bool bold) override;
    void printLine(const QString& text) override;
    void newPage() override;
    void endDoc() override;
    QString destination() const override;

private:
    void begin();

    QPrinter m_printer;
    std::unique_ptr<QPainter> m_painter;
    QFont m_font;
    int m_y = 0;
    bool m_pageBroken = false;
};

}  // namespace zpeek
