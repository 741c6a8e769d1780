#pragma once

#include <QAbstractItemModel>
#include <memory>

#include "StructTree.h"

namespace zpeek {

// A parsed structure as a tree view asks for it: columns Name, Offset, Size and Value, the field's doc
// as its tooltip; a level is worked out when the view first opens it.
class StructureModel : public QAbstractItemModel {
public:
    using QAbstractItemModel::QAbstractItemModel;

    // Shows tree (nothing for none).
    void reset(std::unique_ptr<ks::StructTree> tree);
    ks::StructTree* tree() const { return m_tree.get(); }
    ks::StructTree::Node* node(const QModelIndex& index) const;
    // The index of node, column 0.
    QModelIndex indexOf(ks::StructTree::Node* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::unique_ptr<ks::StructTree> m_tree;
};

}  // namespace zpeek
