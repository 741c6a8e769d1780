/*
 * Lists runs of differing bytes, one line a run, and builds each line's text when the view asks
 * for it instead of when the runs arrive. The panel holds the count label, the view and its model.
 * showRuns replaces the runs and the callback that describes them together, while picks and the
 * export button go out through callbacks that may be left unset.
 */
#include "DifferencesPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "PreferredWidth.h"
#include "RowText.h"

namespace zpeek {

void DifferenceList::reset(std::vector<FileCompare::Run> runs,
                           std::function<QString(const FileCompare::Run&)> context) {
    // Both members change between begin and end, so the view drops its old indexes and never pairs
    // new runs with the old context.
    beginResetModel();
    m_runs = std::move(runs);
    m_context = std::move(context);
    endResetModel();
}

int DifferenceList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_runs.size());
}

QVariant DifferenceList::data(const QModelIndex& index, int role) const {
    // A row off the list gives an empty value, so line() with such a row returns an empty string.
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= rowCount()) return {};
    const FileCompare::Run& r = m_runs[static_cast<std::size_t>(index.row())];
    QString line = QString::fromStdString(signedHex(r.offset)) + " (" +
                   QLocale().toString(static_cast<qlonglong>(r.offset)) + "), " +
                   QLocale().toString(static_cast<qlonglong>(r.length)) +
                   (r.length == 1 ? " byte" : " bytes");
    // Called for each line requested, not once a run, so whatever context costs is paid again when
    // a line is redrawn.
    if (m_context) line += "  " + m_context(r);
    return line;
}

DifferencesPanel::DifferencesPanel(QWidget* parent)
    : QDockWidget("Differences", parent),
      m_count(new QLabel(this)),
      m_list(new PreferredWidth<QListView>(330, this)),
      m_model(new DifferenceList(this)) {
    setObjectName("Differences");
    setFeatures(QDockWidget::DockWidgetClosable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    auto* top = new QHBoxLayout;
    m_count->setObjectName("DifferencesCount");
    m_count->setWordWrap(true);
    auto* exportAll = new QPushButton("E&xport CSV...", body);
    exportAll->setObjectName("DifferencesExport");
    connect(exportAll, &QPushButton::clicked, this, [this] {
        if (onExport) onExport();
    });
    top->addWidget(m_count, 1);
    top->addWidget(exportAll);
    m_list->setObjectName("DifferencesList");
    m_list->setModel(m_model);
    // With equal heights the view need not ask for the text of each run to lay the list out.
    m_list->setUniformItemSizes(true);
    layout->addLayout(top);
    layout->addWidget(m_list);
    setWidget(body);
    // Shared by activated (the Enter key, say) and clicked, so a double click can hand the host
    // the same run more than once.
    const auto pick = [this](const QModelIndex& i) {
        if (onPick) onPick(m_model->runs().at(static_cast<std::size_t>(i.row())));
    };
    connect(m_list, &QListView::activated, this, pick);
    connect(m_list, &QListView::clicked, this, pick);
}

void DifferencesPanel::showCount(const QString& text) {
    m_count->setText(text);
}

QString DifferencesPanel::count() const {
    return m_count->text();
}

void DifferencesPanel::showRuns(std::vector<FileCompare::Run> runs,
                                std::function<QString(const FileCompare::Run&)> context) {
    m_model->reset(std::move(runs), std::move(context));
}

QString DifferencesPanel::line(int row) const {
    return m_model->data(m_model->index(row), Qt::DisplayRole).toString();
}

}  // namespace zpeek
