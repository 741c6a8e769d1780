/*
 * Builds a closable dock with a heading, a byte order switch and a two-column table, and fills it
 * with what the host passes in. Each showValues or showNothing replaces the heading and the rows
 * whole, so no value outlives the position it belongs to. The switch and the close button report
 * through onByteOrder and onClosed, and an unset callback is skipped.
 */
#include "ValuesPanel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "PreferredWidth.h"

namespace zpeek {

ValuesPanel::ValuesPanel(QWidget* parent) : QDockWidget("Data Inspector", parent) {
    setObjectName("DataInspector");
    setFeatures(QDockWidget::DockWidgetClosable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    m_heading = new QLabel(body);
    m_heading->setObjectName("InspectorOffset");
    m_bigEndian = new QCheckBox("&Big-endian", body);
    m_bigEndian->setObjectName("InspectorBigEndian");
    m_table = new PreferredWidth<QTableWidget>(330, 0, 2, body);
    m_table->setObjectName("InspectorValues");
    m_table->setHorizontalHeaderLabels({"Value", "Reads as"});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click in the table leaves the keyboard focus where it was.
    m_table->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_heading);
    layout->addWidget(m_bigEndian);
    layout->addWidget(m_table);
    setWidget(body);
    // onByteOrder is looked up at each toggle, so the host may set it after construction.
    connect(m_bigEndian, &QCheckBox::toggled, this, [this] {
        if (onByteOrder) onByteOrder();
    });
    showNothing();
}

void ValuesPanel::showValues(const QString& heading, const std::vector<ByteValue>& values) {
    m_heading->setText(heading);
    // The rows must exist before they are filled, as setItem needs a cell inside the table. The
    // table owns the items and deletes those it replaces.
    m_table->setRowCount(static_cast<int>(values.size()));
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        const ByteValue& v = values[static_cast<std::size_t>(i)];
        m_table->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(v.name)));
        // A value that needs bytes past the end of the file is absent, not made up.
        m_table->setItem(i, 1,
                         new QTableWidgetItem(v.text.empty() ? QString("(past the end of the file)")
                                                             : QString::fromUtf8(v.text.c_str())));
    }
    m_table->resizeColumnToContents(0);
}

void ValuesPanel::showNothing() {
    m_heading->setText("Click a byte of the rows to inspect it.");
    m_table->setRowCount(0);
}

void ValuesPanel::closeEvent(QCloseEvent* e) {
    QDockWidget::closeEvent(e);
    if (onClosed) onClosed();
}

bool ValuesPanel::bigEndian() const {
    return m_bigEndian->isChecked();
}

// Qt raises toggled only on a change, so onByteOrder runs when on differs from the switch and not
// otherwise.
void ValuesPanel::setBigEndian(bool on) {
    m_bigEndian->setChecked(on);
}

}  // namespace zpeek
