#pragma once

#include <QAbstractListModel>
#include <QDockWidget>
#include <functional>
#include <vector>

#include "PageScanner.h"

class QLabel;
class QListView;
class QRadioButton;

namespace zpeek {

// The matches Find all listed, formatted as the list view asks for them.
class MatchList : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // context(offset) gives the bytes shown beside a match.
    void reset(std::vector<PageScanner::Hit> hits, std::function<QString(std::int64_t)> context);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const PageScanner::Hit& hit(int row) const { return m_hits.at(static_cast<std::size_t>(row)); }
    const std::vector<PageScanner::Hit>& hits() const { return m_hits; }

private:
    std::vector<PageScanner::Hit> m_hits;
    std::function<QString(std::int64_t)> m_context;
};

// The Find all panel: the text's kind (Ascii or Hex), the count and the list of matches. It only shows
// what its host hands it and tells the host what the user picks.
class FindAllPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit FindAllPanel(QWidget* parent = nullptr);

    bool hex() const;
    void showCount(const QString& text);
    // Names what the list is of: the pattern and its kind.
    void showWhat(const QString& text);
    void showMatches(std::vector<PageScanner::Hit> hits, std::function<QString(std::int64_t)> context);
    void clear();
    int listed() const { return m_model->rowCount(); }
    // The user chose a match.
    std::function<void(const PageScanner::Hit& hit)> onPick;
    // The user asked for every listed match to be bookmarked.
    std::function<void()> onBookmarkAll;
    // The matches listed.
    const std::vector<PageScanner::Hit>& hits() const { return m_model->hits(); }

private:
    QRadioButton* m_hex = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_what = nullptr;
    QListView* m_list = nullptr;
    MatchList* m_model = nullptr;
};

}  // namespace zpeek
