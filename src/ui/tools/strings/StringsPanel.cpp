/*
 * Shows found strings in a filtered list and reports what the user asks for. showRuns puts the
 * runs in a StringList, a proxy filters that model by the text typed, and the list view shows the
 * proxy. Rows therefore come in two numberings, that of the model and that of the proxy, and pick
 * translates from the second to the first before it calls onPick.
 */
#include "StringsPanel.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>

namespace zpeek {

void StringList::reset(std::vector<FoundString> runs) {
    // The reset calls must enclose the swap: they tell the proxy and the view to drop the indexes
    // they hold into the old runs.
    beginResetModel();
    m_runs = std::move(runs);
    endResetModel();
}

int StringList::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows, and an item reports no children.
    return parent.isValid() ? 0 : static_cast<int>(m_runs.size());
}

QVariant StringList::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const FoundString& r = run(index.row());
    // The text is filled in last, because a "%1" among the file's own characters would be taken as
    // a marker by a later arg. Only the digits are put in upper case, so the prefix stays "0x".
    QString shown = QString("0x%1 (%2)  %3")
                        .arg(QString::number(r.offset, 16).toUpper())
                        .arg(r.offset)
                        .arg(QString::fromLatin1(r.text.data(), static_cast<qsizetype>(r.text.size())));
    // The text is shorter than the run when it was cut at kShown: a run of 3000 characters shows
    // 1024 and then "... (3000 characters)".
    if (r.length > static_cast<std::int64_t>(r.text.size()))
        shown += QString("... (%1 characters)").arg(r.length);
    return shown;
}

StringsPanel::StringsPanel(QWidget* parent) : QDockWidget("Strings", parent) {
    setObjectName("Strings");
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    m_min = new QSpinBox(body);
    m_min->setObjectName("StringsMin");
    m_min->setRange(1, 1000);
    m_min->setValue(4);
    m_utf16 = new QCheckBox("&UTF-16LE", body);
    m_utf16->setObjectName("StringsUtf16");
    auto* find = new QPushButton("Fi&nd Strings", body);
    find->setObjectName("FindStrings");
    connect(find, &QPushButton::clicked, this, [this] {
        if (onFind) onFind();
    });
    m_filter = new QLineEdit(body);
    m_filter->setObjectName("StringsFilter");
    m_filter->setPlaceholderText("Filter");
    m_filter->setClearButtonEnabled(true);
    m_count = new QLabel(body);
    m_count->setObjectName("StringsCount");
    m_count->setWordWrap(true);
    m_model = new StringList(this);
    m_proxy = new QSortFilterProxyModel(this);
    // The proxy filters on the display text by default, so typing an offset such as 1F4 finds a
    // run as well as typing its characters.
    m_proxy->setSourceModel(m_model);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_list = new QListView(body);
    m_list->setObjectName("StringsList");
    m_list->setModel(m_proxy);
    // Lets the view assume one size for all rows instead of measuring each, which matters with a
    // long list.
    m_list->setUniformItemSizes(true);
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_proxy->setFilterFixedString(t); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& i) { pick(i.row()); });
    grid->addWidget(new QLabel("At least", body), 0, 0);
    grid->addWidget(m_min, 0, 1);
    grid->addWidget(m_utf16, 0, 2);
    grid->addWidget(find, 0, 3);
    grid->addWidget(m_filter, 1, 0, 1, 4);
    grid->addWidget(m_count, 2, 0, 1, 4);
    grid->addWidget(m_list, 3, 0, 1, 4);
    setWidget(body);
}

int StringsPanel::minLength() const {
    return m_min->value();
}
bool StringsPanel::utf16() const {
    return m_utf16->isChecked();
}
void StringsPanel::setFilter(const QString& text) {
    // Setting the text emits textChanged, which applies the filter just as typing does.
    m_filter->setText(text);
}
void StringsPanel::showCount(const QString& text) {
    m_count->setText(text);
}
QString StringsPanel::count() const {
    return m_count->text();
}
void StringsPanel::showRuns(std::vector<FoundString> runs) {
    m_model->reset(std::move(runs));
}
int StringsPanel::listed() const {
    return m_model->rowCount();
}
int StringsPanel::shown() const {
    return m_proxy->rowCount();
}

void StringsPanel::pick(int row) {
    // row counts the rows left by the filter: if the first match is the model's row 57, row 0 maps
    // to 57. A row outside the list gives an invalid index, and nothing is picked.
    const QModelIndex i = m_proxy->mapToSource(m_proxy->index(row, 0));
    if (i.isValid() && onPick) onPick(m_model->run(i.row()));
}

}  // namespace zpeek
