#pragma once

#include <QAbstractListModel>
#include <QDockWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QSpinBox;

namespace zpeek {

// A run of printable characters the strings search found.
struct FoundString {
    std::int64_t offset = 0;
    std::string text;         // its first characters, kShown at most
    std::int64_t length = 0;  // its characters in all
    static constexpr std::size_t kShown = 1024;
};

// The runs as the list view asks for them: "0x1F4 (500)  text".
class StringList : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void reset(std::vector<FoundString> runs);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const FoundString& run(int row) const { return m_runs.at(static_cast<std::size_t>(row)); }

private:
    std::vector<FoundString> m_runs;
};

// The strings panel: the shortest run, UTF-16LE or not, a filter, the count and the list. It only shows
// what its host hands it and tells the host what the user asks for and picks.
class StringsPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit StringsPanel(QWidget* parent = nullptr);

    int minLength() const;
    bool utf16() const;
    void setFilter(const QString& text);
    void showCount(const QString& text);
    QString count() const;
    void showRuns(std::vector<FoundString> runs);
    // Runs listed, and shown through the filter.
    int listed() const;
    int shown() const;
    // Picks the row-th run shown, as a click does.
    void pick(int row);

    // The user asked for the strings, or picked a run.
    std::function<void()> onFind;
    std::function<void(const FoundString& run)> onPick;

private:
    QSpinBox* m_min;
    QCheckBox* m_utf16;
    QLineEdit* m_filter;
    QLabel* m_count;
    QListView* m_list;
    StringList* m_model;
    QSortFilterProxyModel* m_proxy;
};

}  // namespace zpeek
