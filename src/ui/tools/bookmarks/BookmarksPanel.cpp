/*
 * Shows the marks as a read-only table and passes the user's wishes on by row number. The panel
 * keeps no marks of its own: showMarks refills the table, and clicks, Remove, Export and closing
 * call whichever hooks the host has set. A row number holds only until the next showMarks, so the
 * host has to keep its list in the same order as the rows.
 */
#include "BookmarksPanel.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zpeek {

BookmarksPanel::BookmarksPanel(QWidget* parent) : QDockWidget("Bookmarks", parent) {
    setObjectName("Bookmarks");
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    m_table = new QTableWidget(0, 4, body);
    m_table->setObjectName("BookmarksList");
    m_table->setHorizontalHeaderLabels({"Offset", "Length", "Name", "Bytes"});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tied to the click and not to a change of selection, so that refilling the table or selecting
    // a row from code does not move the viewer.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) { pick(row); });
    auto* buttons = new QHBoxLayout;
    auto* remove = new QPushButton("&Remove", body);
    remove->setObjectName("RemoveBookmark");
    connect(remove, &QPushButton::clicked, this, [this] {
        // The current row is -1 when none is chosen, and Remove then does nothing.
        if (onRemove && m_table->currentRow() >= 0) onRemove(m_table->currentRow());
    });
    auto* exportAll = new QPushButton("E&xport CSV...", body);
    exportAll->setObjectName("ExportBookmarks");
    connect(exportAll, &QPushButton::clicked, this, [this] {
        if (onExport) onExport();
    });
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(exportAll);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    setWidget(body);
}

void BookmarksPanel::showMarks(const std::vector<Row>& rows) {
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const Row& row = rows[static_cast<std::size_t>(r)];
        const QString cells[] = {row.offset, row.length, row.name, row.bytes};
        // The table owns its items and deletes the one a new item replaces.
        for (int c = 0; c < 4; ++c) m_table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    m_table->resizeColumnsToContents();
}

int BookmarksPanel::rows() const {
    return m_table->rowCount();
}

QString BookmarksPanel::cell(int row, int column) const {
    const QTableWidgetItem* item = m_table->item(row, column);
    // A cell outside the table has no item and reads as empty text.
    return item ? item->text() : QString();
}

void BookmarksPanel::pick(int row) {
    if (row < 0 || row >= m_table->rowCount()) return;
    m_table->selectRow(row);
    if (onPick) onPick(row);
}

void BookmarksPanel::closeEvent(QCloseEvent* e) {
    QDockWidget::closeEvent(e);
    // Told after the base class has handled the close, so the host can clear its menu tick.
    if (onClosed) onClosed();
}

}  // namespace zpeek
