#pragma once

#include <QDockWidget>
#include <QString>
#include <functional>
#include <vector>

class QTableWidget;

namespace zpeek {

// The bookmarks panel: a row a mark (offset, length, name, its first bytes), a button to remove the one
// chosen and one to export them all. It only shows what its host hands it.
class BookmarksPanel : public QDockWidget {
    Q_OBJECT
public:
    struct Row {
        QString offset, length, name, bytes;
    };
    explicit BookmarksPanel(QWidget* parent = nullptr);

    void showMarks(const std::vector<Row>& rows);
    int rows() const;
    QString cell(int row, int column) const;
    // Chooses row as a click does.
    void pick(int row);

    std::function<void(int row)> onPick, onRemove;
    std::function<void()> onExport, onClosed;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QTableWidget* m_table;
};

}  // namespace zpeek
