#pragma once

#include <QDockWidget>
#include <QStringList>
#include <functional>
#include <memory>

#include "StructTree.h"

class QComboBox;
class QLabel;
class QTreeView;

namespace zpeek {

class StructureModel;

// The Structure panel: the format to read the file with, Apply At..., Open Format..., Export JSON...,
// what the parse says, and the tree. It shows what its host hands it and tells the host what the user
// asks for and picks.
class StructurePanel : public QDockWidget {
    Q_OBJECT
public:
    explicit StructurePanel(QWidget* parent = nullptr);
    ~StructurePanel() override;

    // The formats to offer; the first entry, "By its signature", picks the one the file's bytes name.
    void setFormats(const QStringList& names);
    // The name picked, empty for the first entry.
    QString format() const;
    void setFormat(const QString& name);
    void showMessage(const QString& text);
    QString message() const;
    void showTree(std::unique_ptr<ks::StructTree> tree);
    ks::StructTree* tree() const;
    QTreeView* view() const { return m_view; }
    // Picks node as a click does, opening the levels above it.
    void pick(ks::StructTree::Node* node);

    std::function<void()> onFormatChosen, onApplyAt, onOpenFormat, onExport;
    std::function<void(ks::StructTree::Node& node)> onPick;

private:
    QComboBox* m_formats;
    QLabel* m_message;
    QTreeView* m_view;
    StructureModel* m_model;
};

}  // namespace zpeek
