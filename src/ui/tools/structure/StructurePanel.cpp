/*
 * Lays out the structure panel and turns its signals into calls of the host's callbacks. The host
 * fills the format box, reads the choice back through format, and hands over a finished tree,
 * which the model then owns. Setting the format from code calls nothing back, but pick does reach
 * onPick through the view's current row, so a host that calls it must expect that.
 */
#include "StructurePanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

#include "StructureModel.h"

namespace zpeek {

namespace {

// The button keeps a reference to the callback, not a copy, as the panel makes its buttons before
// the host has assigned anything. So call must be a member that lives as long as the button, not a
// temporary.
QPushButton* button(const char* caption, const char* name, QWidget* parent,
                    const std::function<void()>& call) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    QObject::connect(b, &QPushButton::clicked, parent, [&call] {
        if (call) call();
    });
    return b;
}

}  // namespace

StructurePanel::StructurePanel(QWidget* parent) : QDockWidget("Structure", parent) {
    setObjectName("Structure");
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    m_formats = new QComboBox(body);
    m_formats->setObjectName("StructureFormat");
    // activated fires only for a choice made by the user, so setFormat and setFormats start no
    // parse.
    connect(m_formats, &QComboBox::activated, this, [this] {
        if (onFormatChosen) onFormatChosen();
    });
    // One row of controls, so that the tree keeps the room where the panel is short.
    grid->addWidget(m_formats, 0, 0);
    grid->addWidget(button("Apply &At...", "StructureApplyAt", body, onApplyAt), 0, 1);
    grid->addWidget(button("&Open Format...", "StructureOpenFormat", body, onOpenFormat), 0, 2);
    grid->addWidget(button("Export &JSON...", "StructureExport", body, onExport), 0, 3);
    grid->setColumnStretch(0, 1);
    m_message = new QLabel(body);
    m_message->setObjectName("StructureMessage");
    m_message->setWordWrap(true);
    grid->addWidget(m_message, 1, 0, 1, 4);
    m_model = new StructureModel(this);
    m_view = new QTreeView(body);
    m_view->setObjectName("StructureTree");
    m_view->setModel(m_model);
    m_view->setUniformRowHeights(true);  // a million rows scroll without measuring each
    m_view->header()->setStretchLastSection(true);
    connect(m_view, &QTreeView::expanded, this, [this] { m_view->resizeColumnToContents(0); });
    // At least a few rows of fields, however little room the screen leaves.
    m_view->setMinimumHeight(6 * m_view->fontMetrics().height() + m_view->header()->sizeHint().height());
    grid->addWidget(m_view, 2, 0, 1, 4);
    grid->setRowStretch(2, 1);
    // Connected after setModel, which gives the view the selection model used here.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& at) {
                // A group of elements has no node and is passed over. The invalid index would give
                // the root, hence the second test.
                if (ks::StructTree::Node* n = m_model->node(at); n && at.isValid() && onPick) onPick(*n);
            });
    setWidget(body);
}

StructurePanel::~StructurePanel() = default;

void StructurePanel::setFormats(const QStringList& names) {
    // Read before the box is cleared, so that the choice outlasts a new list; setFormat adds it
    // again if the new names lack it.
    const QString keep = format();
    m_formats->clear();
    m_formats->addItem("By its signature");
    m_formats->addItems(names);
    setFormat(keep);
}

QString StructurePanel::format() const {
    // Both the first entry and an empty box, whose index is -1, give the empty name.
    return m_formats->currentIndex() <= 0 ? QString() : m_formats->currentText();
}

// A name not in the list, such as the path of an opened file, is added at the end and chosen: with
// 3 entries it becomes index 3. The empty name chooses the first entry.
void StructurePanel::setFormat(const QString& name) {
    const int at = name.isEmpty() ? 0 : m_formats->findText(name);
    if (at < 0) m_formats->addItem(name);
    m_formats->setCurrentIndex(at < 0 ? m_formats->count() - 1 : at);
}

void StructurePanel::showMessage(const QString& text) {
    m_message->setText(text);
}

QString StructurePanel::message() const {
    return m_message->text();
}

// Destroys the tree shown before, so pointers to it or its nodes must not be kept across this
// call.
void StructurePanel::showTree(std::unique_ptr<ks::StructTree> tree) {
    m_model->reset(std::move(tree));
    // Name, Offset and Size as wide as what they show, so that the values have the rest.
    for (int c = 0; c < 3; ++c) m_view->resizeColumnToContents(c);
}

ks::StructTree* StructurePanel::tree() const {
    return m_model->tree();
}

void StructurePanel::pick(ks::StructTree::Node* node) {
    const QModelIndex at = m_model->indexOf(node);
    if (!at.isValid()) return;
    // scrollTo also expands the closed levels above the row, which would otherwise stay out of
    // sight.
    m_view->scrollTo(at);
    m_view->setCurrentIndex(at);
}

}  // namespace zpeek
