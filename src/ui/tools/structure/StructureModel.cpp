#include "StructureModel.h"

#include "StructDump.h"

namespace zpeek {

void StructureModel::reset(std::unique_ptr<ks::StructTree> tree) {
    beginResetModel();
    m_tree = std::move(tree);
    endResetModel();
}

ks::StructTree::Node* StructureModel::node(const QModelIndex& index) const {
    if (!m_tree) return nullptr;
    if (!index.isValid()) return &m_tree->root();
    return static_cast<ks::StructTree::Node*>(index.internalPointer());
}

QModelIndex StructureModel::indexOf(ks::StructTree::Node* node) const {
    if (!node || !node->parent) return {};
    return createIndex(node->row, 0, node);
}

QModelIndex StructureModel::index(int row, int column, const QModelIndex& parent) const {
    ks::StructTree::Node* up = node(parent);
    if (!up || row < 0 || row >= m_tree->childCount(*up)) return {};
    return createIndex(row, column, &m_tree->child(*up, row));
}

QModelIndex StructureModel::parent(const QModelIndex& child) const {
    ks::StructTree::Node* n = node(child);
    if (!child.isValid() || !n || !n->parent) return {};
    return indexOf(n->parent);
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
    const ks::StructTree::Node* n = node(parent);
    if (!n || parent.column() > 0) return false;
    if (!parent.isValid()) return true;
    return n->value.kind == ks::Value::Kind::Struct ||
           (n->value.kind == ks::Value::Kind::Array && !n->value.array->items.empty());
}

QVariant StructureModel::data(const QModelIndex& index, int role) const {
    const ks::StructTree::Node* n = node(index);
    if (!index.isValid() || !n) return {};
    if (role == Qt::ToolTipRole) return n->doc.empty() ? QVariant() : QString::fromStdString(n->doc);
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
            std::string text = ks::valueText(n->value);
            if (n->value.kind == ks::Value::Kind::Enum) text += " (" + std::to_string(n->value.i) + ")";
            if (n->value.kind == ks::Value::Kind::Struct) text.clear();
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
