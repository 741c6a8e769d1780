#include "EditCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "ViewerState.h"
#include "frmEditor.h"

namespace zpeek {
namespace {

constexpr int kDigitRows[] = {2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 23, 24};
constexpr Element kBottomBoxes[] = {Element::ByteOffset, Element::LOFile, Element::Locate};
constexpr int kScreenFonts = 1;   // the font dialog lists the screen's fonts
constexpr int kStartOnColor = 1;  // the colour dialog opens on its current colour

}  // namespace

void EditCommands::mnuEditItem(int index) {
    if (index == 0) copy();
    if (index == 1) paste();
}

void EditCommands::copy() {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    // Only a text box has a selection to copy; with a scroll bar focused the clipboard stays empty.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        clipboard->setText(edit->selectedText());
}

void EditCommands::paste() {
    auto* locate = qobject_cast<QLineEdit*>(m_window.element(Element::Locate));
    locate->setText(QApplication::clipboard()->text());
}

void EditCommands::mnuFontSizesItem() {
    m_dialog.CancelError = true;
    m_dialog.Flags = kScreenFonts;
    // The dialog opens on the rows' font as it is now.
    const QFont current = m_window.row(1)->font();
    m_dialog.FontName = current.family().toStdString();
    m_dialog.FontSize = current.pointSizeF();
    if (!m_dialog.ShowFont()) return;
    const double size = m_dialog.FontSize;
    const std::string name = m_dialog.FontName;
    const Element rulers[] = {Element::HexHeader, Element::hexFooter};
    for (int line = 1; line <= kRowBoxes; ++line) m_window.setFontSize(hexLine(line), size);
    for (Element e : rulers) m_window.setFontSize(e, size);
    for (int line = 1; line <= kRowBoxes; ++line) m_window.setFontName(hexLine(line), name);
    for (Element e : rulers) m_window.setFontName(e, name);
}

bool EditCommands::chooseColor() {
    m_dialog.CancelError = true;
    m_dialog.Flags = kStartOnColor;
    return m_dialog.ShowColor();
}

void EditCommands::mnuBackColorItem() {
    if (!chooseColor()) return;
    for (Element e : kBottomBoxes) m_window.setBackColor(e, m_dialog.Color);
    for (int line : kDigitRows) m_window.setBackColor(hexLine(line), m_window.backColor(Element::ByteOffset));
}

void EditCommands::mnuForeColorItem() {
    if (!chooseColor()) return;
    for (Element e : kBottomBoxes) m_window.setForeColor(e, m_dialog.Color);
    for (int line : kDigitRows) m_window.setForeColor(hexLine(line), m_window.foreColor(Element::ByteOffset));
}

}  // namespace zpeek
