#pragma once

#include <QDockWidget>
#include <QList>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QPainter;

namespace zpeek {

// The compared file's bytes at the offsets of the page on view, drawn as the page is: 8 groups of three
// rows (characters, high and low hex digits) of 100 bytes, the bytes that differ tinted. It only draws
// what it is given.
class ComparePage : public QWidget {
public:
    explicit ComparePage(QWidget* parent = nullptr);

    // bytes[i]: the other file's byte at byte index i of the page, -1 where it has none; differ[i]:
    // whether it differs from this file's.
    void showBytes(std::vector<int> bytes, std::vector<bool> differ);
    // The text of row line (1..24), as drawn, and whether byte index i is tinted.
    QString rowText(int line) const;
    bool tinted(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {200, 60}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int lineHeight() const;
    int gap() const;
    // Draws a row's text, a character in each cell of advance from the left.
    void drawRow(QPainter& p, const QString& text, int top, qreal advance) const;

    std::vector<int> m_bytes;
    std::vector<bool> m_differ;
};

// The Compare panel below the rows: which file is compared and at what offset, how many differences
// there are, the commands that go through them, and the other file's page. Closing it ends the
// comparison.
class ComparePanel : public QDockWidget {
    Q_OBJECT
public:
    // commands: the menu's comparison commands, given buttons here.
    ComparePanel(QWidget* parent, const QList<QAction*>& commands);

    void showHeading(const QString& text);
    void showCount(const QString& text);
    QString heading() const;
    QString count() const;
    ComparePage* page() const { return m_page; }
    // The user closed the panel.
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* m_heading;
    QLabel* m_count;
    ComparePage* m_page;
};

}  // namespace zpeek
