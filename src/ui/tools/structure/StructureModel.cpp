#include "StructureModel.h"

#include "StructDump.h"

namespace zpeek {

void StructureModel::reset(std::unique_ptr<ks::StructTree> tree) {
    beginResetModel();
    m_tree = std::move(tree);
    endResetModel();
}

// An index holds its parent's node, so that a view laying out a million rows makes no node for them: a
// row's node is made when it is first shown or asked for.
ks::StructTree::Node* StructureModel::node(const QModelIndex& index) const {
    if (!m_tree) return nullptr;
    if (!index.isValid()) return &m_tree->root();
    auto* up = static_cast<ks::StructTree::Node*>(index.internalPointer());
    return &m_tree->child(*up, index.row());
}

QModelIndex StructureModel::indexOf(ks::StructTree::Node* node) const {
    if (!node || !node->parent) return {};
    return createIndex(node->row, 0, node->parent);
}

QModelIndex StructureModel::index(int row, int column, const QModelIndex& parent) const {
    ks::StructTree::Node* up = node(parent);
    if (!up || row < 0 || row >= m_tree->childCount(*up)) return {};
    return createIndex(row, column, up);
}

QModelIndex StructureModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || !m_tree) return {};
    return indexOf(static_cast<ks::StructTree::Node*>(child.internalPointer()));
}

int StructureModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    ks::StructTree::Node* n = node(parent);
    return n ? m_tree->childCount(*n) : 0;
}

int StructureModel::columnCount(const QModelIndex&) const {
    return 4;
}

bool StructureModel::hasChildren(const QModelIndex& parent) const {
    if (!m_tree || parent.column() > 0) return false;
    if (!parent.isValid()) return true;
    return m_tree->mayHaveChildren(*static_cast<ks::StructTree::Node*>(parent.internalPointer()),
                                   parent.row());
}

QVariant StructureModel::data(const QModelIndex& index, int role) const {
    ks::StructTree::Node* n = node(index);
    if (!index.isValid() || !n) return {};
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
