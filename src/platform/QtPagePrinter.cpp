/*
 * Draws text lines top down on a printer or into a PDF through one painter. The painter is started
 * by the first printLine, or by endDoc if nothing was printed, and font changes apply from the
 * next line on. Between calls m_y holds the bottom of the last line drawn.
 */
#include "QtPagePrinter.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPrinterInfo>
#include <stdexcept>

namespace zpeek {

QtPagePrinter::QtPagePrinter(const QString& pdfFile) : m_printer(QPrinter::HighResolution) {
    if (!pdfFile.isEmpty()) {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(pdfFile);
    } else {
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        if (printer.isNull()) throw std::runtime_error("no default printer");
        m_printer.setPrinterName(printer.printerName());
    }
    m_font.setStyleHint(QFont::TypeWriter);
    m_font.setPointSize(8);  // 100 columns of it fit the width of an A4 or Letter sheet
}

QString QtPagePrinter::destination() const {
    return m_printer.outputFileName().isEmpty() ? m_printer.printerName() : m_printer.outputFileName();
}

QtPagePrinter::~QtPagePrinter() {
    // Ends a document that endDoc never finished, for example after a throw; once endDoc succeeds
    // the painter is inactive.
    if (m_painter && m_painter->isActive()) m_painter->end();
}

void QtPagePrinter::begin() {
    if (m_painter) return;
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(&m_printer)) throw std::runtime_error("the printer cannot start a document");
}

void QtPagePrinter::setFontName(const QString& name) {
    // Where the font is missing a monospace one stands in, so the rows' columns still line up.
    m_font.setFamily(QFontDatabase::hasFamily(name) ? name : QStringLiteral("DejaVu Sans Mono"));
}

void QtPagePrinter::setBold(bool bold) {
    m_font.setBold(bold);
}

void QtPagePrinter::printLine(const QString& text) {
    begin();
    if (m_pageBroken) {
        if (!m_printer.newPage()) throw std::runtime_error("the printer cannot start a page");
        m_pageBroken = false;
        m_y = 0;
    }
    m_painter->setFont(m_font);
    // Measured for the printer, so the height is in the device units m_y counts in.
    const QFontMetrics metrics(m_font, &m_printer);
    m_y += metrics.height();
    // The text is placed by its baseline: with height 100 and descent 20, the first lines land at
    // 80 and 180.
    m_painter->drawText(0, m_y - metrics.descent(), text);
}

void QtPagePrinter::newPage() {
    // Repeated calls before the next line still make one break.
    m_pageBroken = true;
}

void QtPagePrinter::endDoc() {
    begin();
    if (!m_painter->end()) throw std::runtime_error("the printer failed");
}

}  // namespace zpeek
