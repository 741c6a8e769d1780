/*
 * Lays out one row for each of five checksums and passes clicks on to the host through callbacks;
 * no sum is worked out here. The row number ties the parts together: row i is element i of the
 * three arrays, bit i of the chosen set and the suffix of the object names. Results come back
 * through showSums.
 */
#include "ChecksumsPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zpeek {

ChecksumsPanel::ChecksumsPanel(QWidget* parent) : QDockWidget("Checksums", parent) {
    setObjectName("Checksums");
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    m_heading = new QLabel("Nothing worked out yet", body);
    m_heading->setObjectName("ChecksumsOf");
    m_heading->setWordWrap(true);
    grid->addWidget(m_heading, 0, 0, 1, 3);
    const char* names[kSums] = {"CRC-32", "MD5", "SHA-1", "SHA-256", "SHA-512"};
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int i = 0; i < kSums; ++i) {
        auto* value = new QLineEdit(body);
        value->setObjectName(QString("Sum%1").arg(i));
        value->setReadOnly(true);
        value->setFont(fixed);
        // Room for 24 characters at least, so that the long sums do not force the dock wide; a
        // longer value scrolls inside its field.
        value->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(24, '0')));
        auto* copy = new QPushButton("Copy", body);
        copy->setObjectName(QString("CopySum%1").arg(i));
        copy->setEnabled(false);
        connect(copy, &QPushButton::clicked, this,
                [value] { QApplication::clipboard()->setText(value->text()); });
        auto* use = new QCheckBox(names[i], body);
        use->setObjectName(QString("UseSum%1").arg(i));
        connect(use, &QCheckBox::toggled, this, [this] {
            if (onChosen) onChosen();
        });
        m_use[static_cast<std::size_t>(i)] = use;
        grid->addWidget(use, i + 1, 0);
        grid->addWidget(value, i + 1, 1);
        grid->addWidget(copy, i + 1, 2);
        m_values[static_cast<std::size_t>(i)] = value;
        m_copy[static_cast<std::size_t>(i)] = copy;
    }
    auto* compute = new QPushButton("Work Out Again", body);
    compute->setObjectName("ComputeSums");
    connect(compute, &QPushButton::clicked, this, [this] {
        if (onCompute) onCompute();
    });
    grid->addWidget(compute, kSums + 1, 0, 1, 3, Qt::AlignRight);
    grid->setRowStretch(kSums + 2, 1);
    setWidget(body);
}

void ChecksumsPanel::showSums(const QString& heading, const std::array<QString, kSums>& values) {
    m_heading->setText(heading);
    for (std::size_t i = 0; i < values.size(); ++i) {
        m_values[i]->setText(values[i]);
        // setText leaves the cursor at the end, which would show the tail of a long sum.
        m_values[i]->setCursorPosition(0);
        m_copy[i]->setEnabled(!values[i].isEmpty());
    }
}

// With CRC-32 (bit 0) and SHA-1 (bit 2) ticked this gives 1 | 4 = 5.
unsigned ChecksumsPanel::chosen() const {
    unsigned sums = 0;
    for (int i = 0; i < kSums; ++i)
        if (m_use[static_cast<std::size_t>(i)]->isChecked()) sums |= 1u << i;
    return sums;
}

void ChecksumsPanel::setChosen(unsigned sums) {
    for (int i = 0; i < kSums; ++i) {
        QCheckBox* use = m_use[static_cast<std::size_t>(i)];
        // setChecked emits toggled as a click does; unblocked, onChosen would run with only some
        // boxes set.
        const QSignalBlocker quiet(use);
        use->setChecked(sums & (1u << i));
    }
}

QString ChecksumsPanel::heading() const {
    return m_heading->text();
}

QString ChecksumsPanel::value(int i) const {
    // at() throws std::out_of_range for an index outside 0 to 4; a negative one becomes a huge
    // size_t.
    return m_values.at(static_cast<std::size_t>(i))->text();
}

}  // namespace zpeek
