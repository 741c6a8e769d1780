/*
 * Shows the finds in a table of four columns and keeps track of the one picked. The model formats
 * cells on request from the vector showFinds moves into it, and m_picked is a row of that vector,
 * so a new list drops the pick. Clicks and calls from code both go through pick, which enables the
 * Apply button and then tells the host; the buttons call host callbacks that may be unset.
 */
#include "EmbeddedPanel.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace zpeek {

void EmbeddedList::reset(std::vector<EmbeddedFind> finds) {
    beginResetModel();
    m_finds = std::move(finds);
    endResetModel();
}

int EmbeddedList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_finds.size());
}

int EmbeddedList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant EmbeddedList::data(const QModelIndex& index, int role) const {
    // The tooltip gives the same text as the cell, so a description cut off by the column can be
    // read by hovering.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const EmbeddedFind& f = m_finds.at(static_cast<std::size_t>(index.row()));
    switch (index.column()) {
        case 0:
            // Upper case is applied to the digits alone, so offset 48879 reads 0xBEEF (48879) with
            // a small x.
            return QString("0x%1 (%2)").arg(QString::number(f.find.offset, 16).toUpper()).arg(f.find.offset);
        case 1:
            // A negative length means that it is not known and shows as a dash; 0 is shown as a
            // number.
            return f.find.length < 0 ? QString("-") : QString::number(f.find.length);
        case 2:
            return QString(f.find.format->name);
        default:
            return QString::fromStdString(f.description);
    }
}

QVariant EmbeddedList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[] = {"Offset", "Length", "Format", "Description"};
    return section >= 0 && section < 4 ? QString(names[section]) : QVariant();
}

EmbeddedPanel::EmbeddedPanel(QWidget* parent) : QDockWidget("Embedded Files", parent) {
    setObjectName("EmbeddedFiles");
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    auto* scan = new QPushButton("S&can", body);
    scan->setObjectName("EmbeddedScan");
    m_apply = new QPushButton("&Apply Structure Here", body);
    m_apply->setObjectName("EmbeddedApply");
    // There is nothing to apply until pick chooses a row; showFinds disables the button again.
    m_apply->setEnabled(false);
    auto* exported = new QPushButton("E&xport CSV...", body);
    exported->setObjectName("EmbeddedExport");
    connect(scan, &QPushButton::clicked, this, [this] {
        if (onScan) onScan();
    });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (onApply) onApply();
    });
    connect(exported, &QPushButton::clicked, this, [this] {
        if (onExport) onExport();
    });
    m_count = new QLabel(body);
    m_count->setObjectName("EmbeddedCount");
    m_count->setWordWrap(true);
    m_model = new EmbeddedList(this);
    m_table = new QTableView(body);
    m_table->setObjectName("EmbeddedList");
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    // A line a find, so that a low tab still shows several.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& i) { pick(i.row()); });
    grid->addWidget(scan, 0, 0);
    grid->addWidget(m_apply, 0, 1);
    grid->addWidget(exported, 0, 2);
    grid->addWidget(m_count, 1, 0, 1, 3);
    grid->addWidget(m_table, 2, 0, 1, 3);
    setWidget(body);
}

void EmbeddedPanel::showCount(const QString& text) {
    m_count->setText(text);
}

QString EmbeddedPanel::count() const {
    return m_count->text();
}

void EmbeddedPanel::showFinds(std::vector<EmbeddedFind> finds) {
    // The row number belongs to the old list. Kept, it would make picked() return an unrelated
    // find of the new one.
    m_picked = -1;
    m_apply->setEnabled(false);
    m_model->reset(std::move(finds));
    // Widths depend on the cells' text, so they are worked out after the model has the new finds.
    m_table->resizeColumnsToContents();
}

void EmbeddedPanel::pick(int row) {
    // A row outside the list is ignored, and the earlier pick stands.
    if (row < 0 || row >= m_model->rowCount()) return;
    // Set before onPick runs, so a host that calls picked() from its handler gets this find.
    m_picked = row;
    m_apply->setEnabled(true);
    // Selecting from code emits no clicked signal, so this does not come back into pick.
    m_table->selectRow(row);
    if (onPick) onPick(m_model->finds()[static_cast<std::size_t>(row)]);
}

// The pointer is into the model's vector and holds until the next showFinds; it is null while
// nothing is picked.
const EmbeddedFind* EmbeddedPanel::picked() const {
    return m_picked >= 0 && m_picked < m_model->rowCount()
               ? &m_model->finds()[static_cast<std::size_t>(m_picked)]
               : nullptr;
}

}  // namespace zpeek
