/*
 * Runs Qt's modal file, font and colour dialogs, each seeded from the object's fields; a choice is
 * written back only on acceptance, so a cancelled dialog returns false with those fields
 * unchanged.
 */
#include "QtCommonDialog.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

namespace zpeek {

QStringList QtCommonDialog::nameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    // Descriptions and patterns alternate, so "Text|*.txt;*.log|All|*" gives "Text (*.txt *.log)"
    // and "All (*)"; a last description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return out;
}

bool QtCommonDialog::ShowOpen() {
    QFileDialog dialog(m_parent.data(), DialogTitle.empty() ? "Open" : QString::fromStdString(DialogTitle));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (!InitDir.empty()) dialog.setDirectory(QFile::decodeName(InitDir.c_str()));
    const QStringList filters = nameFilters(Filter);
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1, so 2 selects filters[1]; outside the list the dialog keeps its
    // own choice.
    if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog.selectNameFilter(filters[FilterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    return true;
}

bool QtCommonDialog::ShowFont() {
    bool ok = false;
    QFont initial(QString::fromStdString(FontName));
    // Qt takes only point sizes above zero; otherwise the default size stays.
    if (FontSize > 0) initial.setPointSizeF(FontSize);
    const QFont chosen = QFontDialog::getFont(&ok, initial, m_parent.data(), "Font");
    if (!ok) return false;
    FontName = chosen.family().toStdString();
    FontSize = chosen.pointSizeF();
    return true;
}

bool QtCommonDialog::ShowColor() {
    const QColor chosen = QColorDialog::getColor(QColor(Color.r, Color.g, Color.b), m_parent.data(), "Color");
    // Cancelling comes back as an invalid colour.
    if (!chosen.isValid()) return false;
    Color = {static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
             static_cast<std::uint8_t>(chosen.blue())};
    return true;
}

}  // namespace zpeek
