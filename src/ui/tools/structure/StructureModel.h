#pragma once

#include <QAbstractItemModel>
#include <memory>
#include <optional>
#include <vector>

#include "StructTree.h"

namespace zpeek {

// A parsed structure as a tree view asks for it: columns Name, Offset, Size and Value, the field's doc
// as its tooltip; a level is worked out when the view first opens it. A long array shows its elements a
// thousand at a time, in groups ("[1000 … 1999]"), so that the view never lays out more rows than that
// in one level.
class StructureModel : public QAbstractItemModel {
public:
    using QAbstractItemModel::QAbstractItemModel;
    ~StructureModel() override;

    // Shows tree (nothing for none).
    void reset(std::unique_ptr<ks::StructTree> tree);
    ks::StructTree* tree() const { return m_tree.get(); }
    // The node a row shows: nothing for a group of elements (and the root for the invalid index).
    ks::StructTree::Node* node(const QModelIndex& index) const;
    // The index of node, column 0, through the groups its array shows it in.
    QModelIndex indexOf(ks::StructTree::Node* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    static constexpr std::int64_t kGroup = 1000;
    // A row: a node of the tree, or a group of elements [first, first + count) of an array's node.
    struct Item {
        ks::StructTree::Node* node = nullptr;  // nothing for a group
        ks::StructTree::Node* array = nullptr;
        std::int64_t first = 0, count = 0;
        Item* parent = nullptr;
        int row = 0;
        std::vector<std::unique_ptr<Item>> kids;  // made as they are asked for
    };
    // The elements an item shows in groups or one by one: an array's node of more than kGroup, or a group.
    struct Range {
        ks::StructTree::Node* array;
        std::int64_t first, count, step;  // step: elements a row (1: each row an element)
    };
    std::optional<Range> rangeOf(Item& item) const;
    Item* item(const QModelIndex& index) const;
    int rows(Item& item) const;
    Item& kid(Item& up, int row) const;
    QModelIndex indexOfItem(Item* item) const;

    std::unique_ptr<ks::StructTree> m_tree;
    mutable std::unique_ptr<Item> m_root;
};

}  // namespace zpeek
