/*
 * Asks for a range in a modal dialog and returns the two fields as typed, with a flag telling
 * whether the second is a length. Nothing is checked here; the caller parses the text.
 */
#include "RangeDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace zpeek {

std::optional<RangeText> askRange(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Select Range");
    auto* form = new QFormLayout(&dialog);
    form->addRow(
        new QLabel("Offsets count from 0, the first byte;\n"
                   "decimal, or hexadecimal after 0x."));
    auto* start = new QLineEdit(&dialog);
    start->setObjectName("RangeStart");
    form->addRow("&Start:", start);
    // The two buttons share a parent, so Qt keeps just one checked. Start 0x10 with end 0x1F names
    // the same 16 bytes as start 0x10 with length 16.
    auto* byEnd = new QRadioButton("&End (its last byte)", &dialog);
    auto* byLength = new QRadioButton("&Length in bytes", &dialog);
    byEnd->setChecked(true);
    form->addRow(byEnd, byLength);
    auto* other = new QLineEdit(&dialog);
    other->setObjectName("RangeEndOrLength");
    form->addRow("&Value:", other);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The fields belong to the dialog, so their text is copied out before it is destroyed.
    return RangeText{start->text().toStdString(), other->text().toStdString(), byLength->isChecked()};
}

}  // namespace zpeek
