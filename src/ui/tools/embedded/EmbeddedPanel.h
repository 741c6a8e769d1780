#pragma once

#include <QAbstractTableModel>
#include <QDockWidget>
#include <functional>
#include <vector>

#include "EmbeddedListing.h"

class QLabel;
class QPushButton;
class QTableView;

namespace zpeek {

// The finds as the table asks for them: Offset, Length, Format, Description.
class EmbeddedList : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void reset(std::vector<EmbeddedFind> finds);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    const std::vector<EmbeddedFind>& finds() const { return m_finds; }

private:
    std::vector<EmbeddedFind> m_finds;
};

// The Embedded Files panel: the count, the finds, and buttons to scan again, apply a find's structure
// and export the list. It only shows what its host hands it and tells the host what the user asks for.
class EmbeddedPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit EmbeddedPanel(QWidget* parent = nullptr);

    void showCount(const QString& text);
    QString count() const;
    void showFinds(std::vector<EmbeddedFind> finds);
    const std::vector<EmbeddedFind>& finds() const { return m_model->finds(); }
    // Picks the row-th find, as a click does; the find picked last, or nothing.
    void pick(int row);
    const EmbeddedFind* picked() const;

    std::function<void()> onScan, onApply, onExport;
    std::function<void(const EmbeddedFind& find)> onPick;

private:
    QLabel* m_count;
    QTableView* m_table;
    EmbeddedList* m_model;
    QPushButton* m_apply;
    int m_picked = -1;
};

}  // namespace zpeek
