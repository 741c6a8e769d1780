/*
 * Keeps the listed matches in a model and turns one into text only when the view asks for its row,
 * so no strings are built up front. The panel creates its widgets once; the host then fills the
 * labels and the list through the show methods. Picks and the bookmark button go back through
 * onPick and onBookmarkAll, which are tested at each click, so the host may set them after
 * construction.
 */
#include "FindAllPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "PreferredWidth.h"

namespace zpeek {

void MatchList::reset(std::vector<PageScanner::Hit> hits, std::function<QString(std::int64_t)> context) {
    // Hits and context change together between these two calls, so the view drops its old rows and
    // never pairs them with the new data.
    beginResetModel();
    m_hits = std::move(hits);
    m_context = std::move(context);
    endResetModel();
}

int MatchList::rowCount(const QModelIndex& parent) const {
    // The list is flat: a row has no children, so only the invalid root index reports the matches.
    return parent.isValid() ? 0 : static_cast<int>(m_hits.size());
}

QVariant MatchList::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= rowCount()) return {};
    const PageScanner::Hit& h = hit(index.row());
    // Offset 4096 reads "0x1000 (4,096)" in a US English locale; the grouping follows the user's.
    QString line = "0x" + QString::number(h.offset, 16).toUpper() + " (" +
                   QLocale().toString(static_cast<qlonglong>(h.offset)) + ")";
    if (h.digit) line += " second digit";
    if (m_context) line += "  " + m_context(h.offset);
    return line;
}

FindAllPanel::FindAllPanel(QWidget* parent) : QDockWidget("Find All", parent) {
    setObjectName("FindAll");
    setFeatures(QDockWidget::DockWidgetClosable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    auto* kinds = new QHBoxLayout;
    auto* ascii = new QRadioButton("&Ascii", body);
    ascii->setObjectName("FindAllAscii");
    // Buttons of one parent exclude each other, so hex() need only look at m_hex.
    ascii->setChecked(true);
    m_hex = new QRadioButton("He&x", body);
    m_hex->setObjectName("FindAllHex");
    kinds->addWidget(ascii);
    kinds->addWidget(m_hex);
    kinds->addStretch();
    auto* mark = new QPushButton("&Bookmark All", body);
    mark->setObjectName("BookmarkAll");
    connect(mark, &QPushButton::clicked, this, [this] {
        if (onBookmarkAll) onBookmarkAll();
    });
    kinds->addWidget(mark);
    m_what = new QLabel(body);
    m_what->setWordWrap(true);
    m_what->setObjectName("FindAllWhat");
    m_count = new QLabel(body);
    m_count->setWordWrap(true);  // a long count wraps rather than widen the window
    m_count->setObjectName("FindAllCount");
    m_model = new MatchList(this);
    m_list = new PreferredWidth<QListView>(330, body);
    m_list->setObjectName("FindAllList");
    m_list->setModel(m_model);
    // Rows are single lines of one height, so the view need not measure, and thus format, each of
    // them.
    m_list->setUniformItemSizes(true);
    layout->addLayout(kinds);
    layout->addWidget(m_what);
    layout->addWidget(m_count);
    layout->addWidget(m_list);
    setWidget(body);
    // The keyboard picks a row through this signal, without a click.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& i) {
        if (onPick) onPick(m_model->hit(i.row()));
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& i) {
        if (onPick) onPick(m_model->hit(i.row()));
    });
}

bool FindAllPanel::hex() const {
    return m_hex->isChecked();
}

void FindAllPanel::showWhat(const QString& text) {
    m_what->setText(text);
}

void FindAllPanel::showCount(const QString& text) {
    m_count->setText(text);
}

void FindAllPanel::showMatches(std::vector<PageScanner::Hit> hits,
                               std::function<QString(std::int64_t)> context) {
    m_model->reset(std::move(hits), std::move(context));
}

void FindAllPanel::clear() {
    m_what->clear();
    m_count->clear();
    // The Ascii or Hex choice stays as it was.
    m_model->reset({}, {});
}

}  // namespace zpeek
