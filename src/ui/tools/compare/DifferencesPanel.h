#pragma once

#include <QAbstractListModel>
#include <QDockWidget>
#include <functional>
#include <vector>

#include "FileCompare.h"

class QLabel;
class QListView;

namespace zpeek {

// The differing runs a count listed, formatted as the list view asks for them.
class DifferenceList : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // context(run) gives the bytes shown beside a run (read only for the lines on view).
    void reset(std::vector<FileCompare::Run> runs, std::function<QString(const FileCompare::Run&)> context);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const std::vector<FileCompare::Run>& runs() const { return m_runs; }

private:
    std::vector<FileCompare::Run> m_runs;
    std::function<QString(const FileCompare::Run&)> m_context;
};

// The Differences panel: how many runs and bytes differ, and the first runs listed. It only shows what
// its host hands it and tells the host what the user picks.
class DifferencesPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit DifferencesPanel(QWidget* parent = nullptr);

    void showCount(const QString& text);
    QString count() const;
    void showRuns(std::vector<FileCompare::Run> runs,
                  std::function<QString(const FileCompare::Run&)> context);
    const std::vector<FileCompare::Run>& runs() const { return m_model->runs(); }
    QString line(int row) const;
    // The user chose the listed run at row, or asked for the list as CSV.
    std::function<void(const FileCompare::Run& run)> onPick;
    std::function<void()> onExport;

private:
    QLabel* m_count;
    QListView* m_list;
    DifferenceList* m_model;
};

}  // namespace zpeek
