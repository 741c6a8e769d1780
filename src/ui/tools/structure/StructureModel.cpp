/*
 * Presents a lazily read structure tree to Qt's views, cutting long arrays into nested groups of
 * rows. Each row is an Item, made by kid on first request and kept until reset; its address is
 * what a model index carries. rangeOf alone decides whether an item's rows are groups, single
 * elements or plain children, and rows, kid and indexOf all follow it, so they agree on the
 * layout. The Items point into the tree, so the two are replaced together.
 */
#include "StructureModel.h"

#include <algorithm>

#include "StructDump.h"

namespace zpeek {

StructureModel::~StructureModel() = default;

void StructureModel::reset(std::unique_ptr<ks::StructTree> tree) {
    beginResetModel();
    // The Items point at nodes of the old tree, so they go before it does. Both changes lie
    // between the begin and end calls, which make the views forget their indexes.
    m_root.reset();
    m_tree = std::move(tree);
    if (m_tree) {
        m_root = std::make_unique<Item>();
        m_root->node = &m_tree->root();
    }
    endResetModel();
}

// Gives the elements an item lays out and how many each row stands for, or nothing for a node
// whose children are shown directly, an array of up to 1000 elements among them.
std::optional<StructureModel::Range> StructureModel::rangeOf(Item& item) const {
    std::int64_t first = item.first, count = item.count;
    ks::StructTree::Node* array = item.array;
    if (item.node) {
        const ks::Value& v = m_tree->value(*item.node);
        if (v.kind != ks::Value::Kind::Array || v.array->size() <= kGroup) return std::nullopt;
        array = item.node, first = 0, count = v.array->size();
    }
    std::int64_t step = 1;
    while (count > step * kGroup) step *= kGroup;
    return Range{array, first, count, step};
}

StructureModel::Item* StructureModel::item(const QModelIndex& index) const {
    if (!m_root) return nullptr;
    // The invalid index stands for the root, as Qt's views expect; any other carries the Item that
    // index or indexOfItem put in it.
    return index.isValid() ? static_cast<Item*>(index.internalPointer()) : m_root.get();
}

int StructureModel::rows(Item& item) const {
    // Rounded up, so that a last, shorter group gets its row: 2500 elements at step 1000 make 3
    // rows.
    if (const auto r = rangeOf(item)) return static_cast<int>((r->count + r->step - 1) / r->step);
    return item.node ? m_tree->childCount(*item.node) : 0;
}

StructureModel::Item& StructureModel::kid(Item& up, int row) const {
    // The slots are sized once and hold pointers, so an Item keeps its address while its siblings
    // are made. Indexes depend on that.
    if (up.kids.empty()) up.kids.resize(static_cast<std::size_t>(rows(up)));
    auto& slot = up.kids.at(static_cast<std::size_t>(row));
    if (slot) return *slot;
    slot = std::make_unique<Item>();
    slot->parent = &up;
    slot->row = row;
    if (const auto r = rangeOf(up)) {
        const std::int64_t first = r->first + row * r->step;
        if (r->step == 1) {
            slot->node = &m_tree->child(*r->array, static_cast<int>(first));
        } else {
            slot->array = r->array;
            slot->first = first;
            // The last group takes only what is left: row 2 of 2500 elements starts at 2000 and
            // holds 500.
            slot->count = std::min(r->step, r->first + r->count - first);
        }
    } else {
        slot->node = &m_tree->child(*up.node, row);
    }
    return *slot;
}

ks::StructTree::Node* StructureModel::node(const QModelIndex& index) const {
    Item* it = item(index);
    return it ? it->node : nullptr;
}

QModelIndex StructureModel::indexOfItem(Item* it) const {
    if (!it || !it->parent) return {};
    return createIndex(it->row, 0, it);
}

// Notes the nodes from the wanted one up to the root, then walks back down, making the Items on
// the way. The root, and a node the rows do not lead to, give the invalid index.
QModelIndex StructureModel::indexOf(ks::StructTree::Node* node) const {
    if (!m_root || !node || !node->parent) return {};
    std::vector<ks::StructTree::Node*> path;
    for (ks::StructTree::Node* n = node; n->parent; n = n->parent) path.push_back(n);
    Item* at = m_root.get();
    for (auto n = path.rbegin(); n != path.rend(); ++n) {
        // Down through the groups to the row that shows it.
        while (const auto r = rangeOf(*at)) {
            // Element 1234 of 2500 is found in row 1 at step 1000, then in row 234 of that group
            // at step 1.
            const std::int64_t i = (*n)->row - r->first;
            if (i < 0 || i >= r->count) return {};
            at = &kid(*at, static_cast<int>(i / r->step));
            // At step 1 the row is the element itself. Going on would enter its own groups if it
            // is a long array too.
            if (r->step == 1) break;
        }
        // Still on the parent's row here when its children are not grouped, so the node's own row
        // number leads to it.
        if (at->node != *n) at = &kid(*at, (*n)->row);
        if (at->node != *n) return {};
    }
    return indexOfItem(at);
}

QModelIndex StructureModel::index(int row, int column, const QModelIndex& parent) const {
    Item* up = item(parent);
    if (!up || row < 0 || row >= rows(*up)) return {};
    return createIndex(row, column, &kid(*up, row));
}

QModelIndex StructureModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || !m_root) return {};
    return indexOfItem(static_cast<Item*>(child.internalPointer())->parent);
}

int StructureModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children, by Qt's convention for trees.
    if (parent.column() > 0) return 0;
    Item* it = item(parent);
    return it ? rows(*it) : 0;
}

int StructureModel::columnCount(const QModelIndex&) const {
    return 4;
}

bool StructureModel::hasChildren(const QModelIndex& parent) const {
    Item* it = item(parent);
    if (!it || parent.column() > 0) return false;
    if (!parent.isValid() || !it->node) return true;
    // Asks whether there may be children instead of counting them, so that drawing the expander
    // does not work out a level nobody has opened.
    return m_tree->mayHaveChildren(*it->node->parent, it->node->row);
}

QVariant StructureModel::data(const QModelIndex& index, int role) const {
    Item* it = item(index);
    if (!index.isValid() || !it) return {};
    if (!it->node) {
        // A group of elements: its indexes, and where its bytes lie.
        if (role != Qt::DisplayRole) return {};
        const ks::ArrayObj& array = *m_tree->value(*it->array).array;
        // A group's place runs from the start of its first element to the end of its last; a
        // negative bound means no place in the file and shows as a dash.
        const ks::Span from = array.span(it->first), to = array.span(it->first + it->count - 1);
        switch (index.column()) {
            case 0:
                return QString("[%1 … %2]").arg(it->first).arg(it->first + it->count - 1);
            case 1:
                return from.start < 0 ? QString("-") : "0x" + QString::number(from.start, 16).toUpper();
            case 2:
                return from.start < 0 || to.end < 0 ? QString("-") : QString::number(to.end - from.start);
            default:
                return {};
        }
    }
    ks::StructTree::Node* n = it->node;
    if (role == Qt::ToolTipRole) {
        const std::string& doc = ks::StructTree::docOf(*n);
        return doc.empty() ? QVariant() : QString::fromStdString(doc);
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case 0:
            return QString::fromStdString(n->name);
        case 1:
            return n->span.start < 0 ? QString("-") : "0x" + QString::number(n->span.start, 16).toUpper();
        case 2:
            return n->span.start < 0 || n->span.end < 0 ? QString("-")
                                                        : QString::number(n->span.end - n->span.start);
        default: {
            const ks::Value& v = m_tree->value(*n);
            std::string text = ks::valueText(v);
            // An enum shows its number after its text. A struct's value stays empty, as its fields
            // have rows of their own.
            if (v.kind == ks::Value::Kind::Enum) text += " (" + std::to_string(v.i) + ")";
            if (v.kind == ks::Value::Kind::Struct) text.clear();
            return QString::fromStdString(text);
        }
    }
}

QVariant StructureModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[] = {"Name", "Offset", "Size", "Value"};
    return section >= 0 && section < 4 ? QString(names[section]) : QVariant();
}

}  // namespace zpeek
