#pragma once

// src/ui/window: the main window as the viewer knows it (frmEditor realises the surface), its menus, the
// File and Edit commands, the printout, the About window, its scroll bars, fonts and character set.
// Widgets here forward what the user does and hold no viewer logic.

#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "RecentFiles.h"
#include "ViewSurface.h"

class QAction;
class QDockWidget;
class QKeyEvent;
class QLabel;
class QLineEdit;

namespace zpeek {

// What the search box shows at start.
inline const QString kLocateStart = QStringLiteral("Hex or Ascii Value To Locate");

class ZScrollBar;
class zPeek;

// The main window. It realises the viewer's surface and forwards every user action: the scroll bars
// and the Locate menu straight to the viewer, the other menus to the callbacks its host sets.
class frmEditor : public QMainWindow, public ViewSurface, public RecentMenu {
    Q_OBJECT
public:
    explicit frmEditor(QWidget* parent = nullptr);

    // Binds the scroll bars and the Locate menu to viewer.
    void attach(zPeek& viewer);
    // Undoes attach, for when the viewer goes before the window.
    void detach();

    std::function<void(int)> onFileItem;
    std::function<void(int)> onEditItem;
    std::function<void()> onFont, onBackColor, onForeColor, onAbout, onHelp, onGoTo;
    // A close request: mode 0 from the user, 1 from the program. Returns whether the window may close.
    std::function<bool(int mode)> onClose;
    // A file dropped on the window.
    std::function<void(const std::string& path)> onDropFile;
    // The pointer is over byte index (0..799) of the page's rows, or over none (-1).
    std::function<void(int index)> onPointer;
    // The user clicked byte index of the rows (the row marks the column, or the columns a drag goes over),
    // or moved the selection by delta with the arrow keys.
    std::function<void(int index)> onSelect;
    std::function<void(int delta)> onMoveSelection;
    // The range grows to byte index (Shift+click, or a drag that has left the pressed column), by delta
    // bytes (Shift+arrows), or by paging (0 Shift+PgDn, 1 Shift+PgUp, 2 Shift+Ctrl+Home, 3 Shift+Ctrl+End).
    std::function<void(int index)> onExtend;
    std::function<void(int delta)> onExtendBy;
    std::function<void(int which)> onExtendPaging;
    // Esc in a row while no search runs: returns whether there was a range to clear.
    std::function<bool()> onClearRange;
    // The wheel over the rows turned by notches (positive: towards the end of the file).
    std::function<void(int notches)> onWheel;
    // Paging keys: 0 PgDn, 1 PgUp, 2 Ctrl+Home, 3 Ctrl+End; and Esc, and F5 (read the page again).
    std::function<void(int which)> onPaging;
    std::function<void()> onEscape, onReload;
    // Next (forward) or Previous is about to repeat the last search, if one ran; returns true when it
    // repeated it itself (a Locate > Find), so the Ascii or Hex search is not repeated too.
    std::function<bool(bool forward)> onRepeat;
    // A page was shown (ByteOffset and LOFile were written).
    std::function<void()> onPageShown;

    // The status bar below the client area: a line on the left, the length on the right.
    void setStatus(const QString& text);
    void setLengthStatus(const QString& text);
    QString status() const;
    QString lengthStatus() const;
    // The file's type, as libmagic words it, beside the length (its first words; all in the tooltip).
    void setTypeStatus(const QString& words);
    QString typeStatus() const;
    // Selects byte index of the page in its group's character row, which takes the focus.
    void selectByte(int index);
    // Docks a tool's panel, hidden, beside the rows: on the right the panels shown together are tabs, in
    // the order they were added, so a list has the whole height; the window fits the panels shown.
    void addPanel(QDockWidget* panel, Qt::DockWidgetArea area = Qt::RightDockWidgetArea);
    // The panel of type Panel docked here, or none.
    template <typename Panel>
    Panel* panel() const {
        return findChild<Panel*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // Sizes the window for the panels shown and keeps it on the screen it is on: the tabs on the right
    // narrow to the room left beside the rows, and go below them where even that is too little.
    void fitPanels();
    // Whether the tabs are below the rows for want of room beside them.
    bool panelsBelow() const { return m_below; }
    // The room the window has on its screen; tests give other screens' sizes.
    std::function<QRect()> screenRoom;
    // Marks count bytes from column first of group (0..7) in its three rows as the selected range.
    void markRange(int group, int first, int count);
    // The mark on row line (1..24): its first column and how many it covers.
    std::pair<int, int> rangeMark(int line) const;

    // Marks the bytes of the page that differ from a compared file: differ[i] for byte index i (0..799);
    // an empty vector clears the marks.
    void markDifferences(const std::vector<bool>& differ);
    // The spans (first column, count) marked as differing on row line (1..24).
    std::vector<std::pair<int, int>> differenceMarks(int line) const;
    // Tints the bytes of the page that matches of Locate > Find cover, as markDifferences marks.
    void markMatches(const std::vector<bool>& matched);
    // The spans (first column, count) tinted as matches on row line (1..24).
    std::vector<std::pair<int, int>> matchMarks(int line) const;
    // Tints the bytes of every other field of a structure on the page, as markDifferences marks.
    void markFields(const std::vector<bool>& tinted);
    // The spans (first column, count) tinted as fields on row line (1..24).
    std::vector<std::pair<int, int>> fieldMarks(int line) const;

    // ViewSurface
    void setText(Element e, std::string_view text) override;
    std::string text(Element e) const override;
    void focusRow(int line) override;
    void selectRow(int line, int start, int length) override;
    void setFontName(Element e, const std::string& name) override;
    void setFontSize(Element e, double points) override;
    void setForeColor(Element e, Rgb c) override;
    void setBackColor(Element e, Rgb c) override;
    Rgb foreColor(Element e) const override;
    Rgb backColor(Element e) const override;
    int barMin(Bar b) const override;
    int barMax(Bar b) const override;
    void setBarMax(Bar b, int max) override;
    int barValue(Bar b) const override;
    void setBarValue(Bar b, int value) override;
    std::string caption() const override { return m_caption; }
    void setCaption(const std::string& text) override;
    void setPointer(Pointer p) override;

    // RecentMenu: items 3, 4 and 5 of the File menu.
    void setRecentCaption(int item, const std::string& caption) override;
    std::string recentCaption(int item) const override;

    QWidget* element(Element e) const;
    // The fixed area of the rows, rulers, scroll bars and search box, within the window's central area.
    QWidget* client() const { return m_client; }
    QLineEdit* row(int line) const { return m_rows.at(static_cast<std::size_t>(line)); }
    ZScrollBar* bar(Bar b) const { return b == Bar::Blobs ? m_blobs : m_bytes; }
    QAction* fileItem(int index) const { return m_fileItems.at(static_cast<std::size_t>(index)); }
    QAction* editItem(int index) const { return m_editItems.at(static_cast<std::size_t>(index)); }
    // Edit > Copy As's items, in the order of CopyFormat.
    QAction* copyAsItem(int index) const { return m_copyAs.at(static_cast<std::size_t>(index)); }
    QAction* action(const char* name) const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    static void markBytes(const std::array<class RowMark*, 25>& marks, const std::vector<bool>& on);
    void buildLayout();
    void buildMenus();
    int columnAt(QLineEdit* row, QPoint pos) const;
    // The column a drag has reached: the one under the pointer, or the nearest end of the row past it.
    int dragColumnAt(QLineEdit* row, QPoint pos) const;
    // The group whose rows lie nearest to client point y.
    int groupNearest(int y) const;
    bool dragTo(QLineEdit* row, QPoint pos);
    bool keyInRow(QKeyEvent* k);
    bool rowEvent(QLineEdit* row, QEvent* e);
    QAction* addItem(QMenu* menu, const char* name, const char* caption, const char* shortcut = nullptr);

    QWidget* m_client = nullptr;
    class WholeScrollArea* m_area = nullptr;  // the client's: it scrolls on a screen too small for it
    std::array<QLineEdit*, 25> m_rows{};      // 1..24
    QLabel* m_hexArea = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_footer = nullptr;
    QLabel* m_byteOffset = nullptr;
    QLabel* m_loFile = nullptr;
    QLineEdit* m_locate = nullptr;
    ZScrollBar* m_blobs = nullptr;
    ZScrollBar* m_bytes = nullptr;
    std::vector<QAction*> m_fileItems;
    std::vector<QAction*> m_editItems;
    std::vector<QAction*> m_copyAs;
    std::array<std::string, 3> m_recent = {"Recent File 1", "Recent File 2", "Recent File 3"};
    std::string m_caption = "Zpeek V2007";
    bool m_hourglass = false;
    QLabel* m_status = nullptr;
    QLabel* m_length = nullptr;
    QLabel* m_type = nullptr;
    void placeTabs(Qt::DockWidgetArea area);
    bool isTab(QDockWidget* panel) const;
    // The panels shown in area.
    std::vector<QDockWidget*> shownIn(Qt::DockWidgetArea area) const;
    // The panels shown below the rows, the tabs there as one.
    std::vector<QDockWidget*> shownBelow() const;
    // Shares the room's height between the client and the panels below, and sizes the window for them
    // and the width besides the client (the panels at its sides): the client scrolls where it gets less
    // than its whole size.
    void shareRoom(int roomWidth, int roomHeight, int besides);

    std::vector<QDockWidget*> m_tabs;  // the panels that share the place beside (or below) the rows
    bool m_below = false;
    bool m_framed = false;   // the window was last fitted with the frame the window manager gave it
    bool m_fitting = false;  // the window is being fitted: a panel shown or hidden meanwhile waits
    bool m_refit = false;    // and is fitted for once it is done
    std::array<class RowMark*, 25> m_marks{};        // 1..24
    std::array<class RowMark*, 25> m_differences{};  // 1..24
    std::array<class RowMark*, 25> m_matches{};      // 1..24
    std::array<class RowMark*, 25> m_fields{};       // 1..24
    QLineEdit* m_dragRow = nullptr;                  // the row a press of the left button began a drag in
    int m_dragFrom = 0;                              // and its column
    bool m_dragging = false;  // the drag has left the pressed column: it selects a range
};

}  // namespace zpeek
