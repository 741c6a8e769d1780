/*
 * Builds the window's menus and shortcut keys and turns menu picks, key presses, wheel turns,
 * mouse drags, dropped files and close requests into calls on the host's callbacks or on the
 * attached viewer. The menus are built first, since attach and detach look up the Locate actions
 * by object name. Input on the rows comes through eventFilter to rowEvent, which sends keys to
 * keyInRow and drags to dragTo; a true result stops the event there, a false one lets the widget
 * handle it. Positions leave as byte indexes of the page, group times kGroupSize plus column. A
 * callback that is not set is skipped, and a close request without one is accepted.
 */
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "ByteFormats.h"
#include "ZScrollBar.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {
namespace {

// Menu captions keep "&" as the access-letter mark, so a path shown as a caption doubles its own.
QString asCaption(const std::string& path) {
    return QString::fromLocal8Bit(path.c_str()).replace("&", "&&");
}

}  // namespace

// The object name is the key by which action() finds the item later, so it must match the string
// used there. With a null shortcut the item gets no key.
QAction* frmEditor::addItem(QMenu* menu, const char* name, const char* caption, const char* shortcut) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    if (shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    return a;
}

void frmEditor::buildMenus() {
    // The returned slot holds a reference to the callback member, not a copy. A callback the host
    // sets or replaces after the menus are built is therefore the one that runs.
    auto call = [](const std::function<void()>& f) {
        return [&f] {
            if (f) f();
        };
    };
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("mnuFile");
    // Open and Exit also answer the keys users expect of them; Print keeps its own.
    const char* fileItems[][2] = {
        {"&Open...", "Ctrl+O"},     {"P&rint", "Ctrl+R"},       {"-", nullptr}, {"Recent File 1", nullptr},
        {"Recent File 2", nullptr}, {"Recent File 3", nullptr}, {"-", nullptr}, {"E&xit", "Ctrl+Q"}};
    // The position in this table is the number passed to onFileItem and the index fileItem()
    // takes, separators included: Open is 0, the recent files 3 to 5, Exit 7. Inserting an entry
    // would shift them and break setRecentCaption, which counts on 3 to 5.
    for (int i = 0; i < 8; ++i) {
        // A separator is a plain line: it carries no caption of its own.
        const bool separator = std::string_view(fileItems[i][0]) == "-";
        QAction* a =
            separator ? file->addSeparator() : addItem(file, "mnuFileItem", fileItems[i][0], fileItems[i][1]);
        // Separators do not go through addItem, so they get their name here. All eight share it,
        // so a single one is reached by fileItem(index), not by action().
        a->setObjectName("mnuFileItem");
        connect(a, &QAction::triggered, this, [this, i] {
            if (onFileItem) onFileItem(i);
        });
        m_fileItems.push_back(a);
    }
    // After the fixed items, which keep their places.
    file->addSeparator();
    // These two stay out of m_fileItems and are not reported through onFileItem; action() finds
    // them by name.
    addItem(file, "mnuSaveSelection", "Save &Selection As...", "Ctrl+Shift+S");
    addItem(file, "mnuCompareWith", "Co&mpare With...", "Ctrl+Shift+O");

    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->setObjectName("mnuEdit");
    const char* editCaptions[][2] = {{"C&opy", "Ctrl+C"}, {"&Paste", "Ctrl+P"}};
    for (int i = 0; i < 2; ++i) {
        QAction* a = addItem(edit, "mnuEditItem", editCaptions[i][0], editCaptions[i][1]);
        connect(a, &QAction::triggered, this, [this, i] {
            if (onEditItem) onEditItem(i);
        });
        m_editItems.push_back(a);
    }
    edit->addSeparator();
    QMenu* copyAs = edit->addMenu("Copy &As");
    copyAs->setObjectName("mnuCopyAs");
    // The order must follow CopyFormat, because copyAsItem(index) returns the caption's position
    // in this list.
    const char* formats[kCopyFormats] = {"&Hex (4D 5A 90)", "Hex, &Plain (4D5A90)",
                                         "&C Array",        "P&ython Bytes (b'MZ\\x90')",
                                         "&Base64",         "C&haracters"};
    for (const char* caption : formats) m_copyAs.push_back(addItem(copyAs, "mnuCopyAsItem", caption));
    addItem(edit, "mnuChecksums", "C&hecksums", "Ctrl+Shift+K");
    addItem(edit, "mnuStatistics", "S&tatistics", "Ctrl+Shift+T");
    addItem(edit, "mnuStrings", "Str&ings", "Ctrl+Shift+N");
    addItem(edit, "mnuStructure", "Str&ucture", "Ctrl+Shift+U");
    addItem(edit, "mnuIdentify", "I&dentify Selection", "Ctrl+Shift+Y");

    QMenu* locate = menuBar()->addMenu("&Locate");
    locate->setObjectName("mnuLocate");
    addItem(locate, "mnuAscii", "&Ascii");
    addItem(locate, "mnuHex", "&Hex");
    addItem(locate, "mnuNext", "&Next", "F3");
    addItem(locate, "mnuStop", "&Stop");
    locate->addSeparator();
    connect(addItem(locate, "mnuGoTo", "&Go To...", "Ctrl+G"), &QAction::triggered, this, call(onGoTo));
    addItem(locate, "mnuPrevious", "&Previous", "Shift+F3");
    addItem(locate, "mnuFind", "&Find...", "Ctrl+Alt+F");
    addItem(locate, "mnuFindAll", "Find A&ll", "Ctrl+Shift+F");
    addItem(locate, "mnuSelectRange", "Select &Range...", "Ctrl+Shift+G");
    addItem(locate, "mnuScanEmbedded", "Scan for Embedded Files", "Ctrl+Shift+E");
    locate->addSeparator();
    addItem(locate, "mnuBookmark", "&Bookmark...", "Ctrl+B");
    addItem(locate, "mnuNextBookmark", "Next Book&mark", "F2");
    addItem(locate, "mnuPreviousBookmark", "Previous Bookmar&k", "Shift+F2");
    locate->addSeparator();
    addItem(locate, "mnuNextDifference", "Next &Difference", "F6");
    addItem(locate, "mnuPreviousDifference", "Previous Differen&ce", "Shift+F6");
    addItem(locate, "mnuDifferences", "Differences L&ist", "Ctrl+Shift+D");
    addItem(locate, "mnuCompareOffset", "Compare &Offset...", "Ctrl+Shift+J");
    addItem(locate, "mnuShiftOtherBack", "Shif&t Other Back", "Alt+Left");
    addItem(locate, "mnuShiftOtherOn", "Shift Other For&ward", "Alt+Right");
    addItem(locate, "mnuRealign", "R&ealign Here", "F7");

    // Ctrl+F puts the focus in the search box, its text selected so that typing replaces it.
    auto* find = new QAction(this);
    find->setObjectName("actFindBox");
    find->setShortcut(QKeySequence("Ctrl+F"));
    connect(find, &QAction::triggered, this, [this] {
        m_locate->setFocus(Qt::ShortcutFocusReason);
        m_locate->selectAll();
    });
    addAction(find);

    // Keys of the window's own: paging (PgDn, PgUp, Ctrl+Home, Ctrl+End), and Esc to stop a search.
    const char* keys[][2] = {{"actPageDown", "PgDown"},     {"actPageUp", "PgUp"},
                             {"actFirstPage", "Ctrl+Home"}, {"actLastPage", "Ctrl+End"},
                             {"actStopSearch", "Esc"},      {"actReload", "F5"}};
    // The index is also the code sent to onPaging: 0 to 3 are the paging keys in the order the
    // callback expects, 4 is Esc and 5 is F5. Reordering the table means changing the tests in the
    // slot as well.
    for (int i = 0; i < 6; ++i) {
        auto* a = new QAction(this);
        a->setObjectName(keys[i][0]);
        a->setShortcut(QKeySequence(keys[i][1]));
        // Not in the help window, which Esc closes.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, i] {
            // A scroll bar with the focus keeps its own page keys.
            if (auto* bar = qobject_cast<ZScrollBar*>(focusWidget()); bar && i < 2) {
                // Page Down steps the focused bar by its own page and onPaging is not called.
                // Ctrl+Home and Ctrl+End (2 and 3) do not come in here and page the file even when
                // a bar has the focus.
                bar->triggerAction(i == 0 ? QAbstractSlider::SliderPageStepAdd
                                          : QAbstractSlider::SliderPageStepSub);
                return;
            }
            if (i == 4 && onEscape) onEscape();
            if (i == 5 && onReload) onReload();
            if (i < 4 && onPaging) onPaging(i);
        });
    }

    QMenu* settings = menuBar()->addMenu("&Settings");
    settings->setObjectName("mnuSettings");
    connect(addItem(settings, "mnuFontSizesItem", "Fon&t"), &QAction::triggered, this, call(onFont));
    connect(addItem(settings, "mnuBackColorItem", "&BackColor"), &QAction::triggered, this,
            call(onBackColor));
    connect(addItem(settings, "mnuForeColorItem", "&ForeColor"), &QAction::triggered, this,
            call(onForeColor));
    settings->addSeparator();
    QAction* inspector = addItem(settings, "mnuInspector", "Data &Inspector", "Ctrl+I");
    inspector->setCheckable(true);
    addItem(settings, "mnuOverview", "Overview &Map", "Ctrl+M")->setCheckable(true);
    addItem(settings, "mnuBookmarks", "Bookmarks &List", "Ctrl+Shift+B")->setCheckable(true);

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("mnuHelp");
    connect(addItem(help, "mnuAbout", "&About..."), &QAction::triggered, this, call(onAbout));
    connect(addItem(help, "mnuXhelp", "&Zpeek Help", "F1"), &QAction::triggered, this, call(onHelp));
}

// Searches all descendants, so items inside submenus are found too. The result is null for an
// unknown name, and just one of the matches when several actions share a name.
QAction* frmEditor::action(const char* name) const {
    return findChild<QAction*>(name);
}

// The slots keep a bare pointer to the viewer, so detach must run before the viewer is destroyed.
// A second attach without a detach between would add a second set of connections, and each action
// would then run twice.
void frmEditor::attach(zPeek& viewer) {
    zPeek* z = &viewer;
    connect(action("mnuAscii"), &QAction::triggered, this, [z] { z->mnuAscii(); });
    connect(action("mnuHex"), &QAction::triggered, this, [z] { z->mnuHex(); });
    connect(action("mnuNext"), &QAction::triggered, this, [this, z] {
        // The host is asked first. Only if it has no callback, or answers false, does the viewer
        // repeat its own Ascii or Hex search; otherwise one key press would search twice.
        if (!onRepeat || !onRepeat(true)) z->mnuNext();
    });
    connect(action("mnuStop"), &QAction::triggered, this, [z] { z->mnuStop(); });
    connect(action("mnuPrevious"), &QAction::triggered, this, [this, z] {
        if (!onRepeat || !onRepeat(false)) z->mnuPrevious();
    });
    // valueChanged reports a change of the value from whatever source, while sliderMoved comes
    // only while the user drags the slider.
    connect(m_blobs, &QScrollBar::valueChanged, this, [z] { z->BlobsChange(); });
    connect(m_blobs, &QScrollBar::sliderMoved, this, [z] { z->BlobsScroll(); });
    connect(m_blobs, &ZScrollBar::gotFocus, this, [z] { z->BlobsGotFocus(); });
    connect(m_blobs, &ZScrollBar::lostFocus, this, [z] { z->BlobsLostFocus(); });
    connect(m_bytes, &QScrollBar::valueChanged, this, [z] { z->BytesChange(); });
    connect(m_bytes, &QScrollBar::sliderMoved, this, [z] { z->BytesScroll(); });
    connect(m_bytes, &ZScrollBar::gotFocus, this, [z] { z->BytesGotFocus(); });
    connect(m_bytes, &ZScrollBar::lostFocus, this, [z] { z->BytesLostFocus(); });
}

// Works because attach names the window as the receiver of each connection: everything these
// senders have connected to the window is dropped. A sender added to attach must be added here
// too, or it would go on calling a viewer that is gone. Go To is not in the list and keeps
// working.
void frmEditor::detach() {
    for (QObject* sender :
         std::initializer_list<QObject*>{m_blobs, m_bytes, action("mnuAscii"), action("mnuHex"),
                                         action("mnuNext"), action("mnuStop"), action("mnuPrevious")})
        QObject::disconnect(sender, nullptr, this, nullptr);
}

// Item is the File menu position, so 3 to 5 map to slots 0 to 2; any other number makes at() throw
// before the menu is touched. The stored caption stays as given and only the menu text has its "&"
// doubled, so recentCaption returns the path unchanged.
void frmEditor::setRecentCaption(int item, const std::string& caption) {
    m_recent.at(static_cast<std::size_t>(item - 3)) = caption;
    fileItem(item)->setText(asCaption(caption));
}

std::string frmEditor::recentCaption(int item) const {
    return m_recent.at(static_cast<std::size_t>(item - 3));
}

void frmEditor::closeEvent(QCloseEvent* e) {
    // A spontaneous event comes from the window system, as when the user clicks the close button;
    // a call to close() in the program gives mode 1.
    const int mode = e->spontaneous() ? 0 : 1;
    if (!onClose || onClose(mode))
        e->accept();
    else
        e->ignore();
}

void frmEditor::dragEnterEvent(QDragEnterEvent* e) {
    // Without acceptance here Qt delivers no drop. Only the first URL is looked at, as in
    // dropEvent, so a web link in first place refuses the drag.
    if (e->mimeData()->hasUrls() && e->mimeData()->urls().first().isLocalFile()) e->acceptProposedAction();
}

void frmEditor::dropEvent(QDropEvent* e) {
    // value(0) yields an empty URL for an empty list, which is not a local file, so the drop is
    // left alone.
    const QUrl url = e->mimeData()->urls().value(0);
    if (!url.isLocalFile() || !onDropFile) return;
    e->acceptProposedAction();
    // encodeName gives the path in the byte encoding the platform uses for file names. Of several
    // files dropped together only the first is passed on.
    onDropFile(QFile::encodeName(url.toLocalFile()).toStdString());
}

bool frmEditor::rowEvent(QLineEdit* r, QEvent* e) {
    const int group = (r->objectName().mid(7).toInt() - 1) / 3;
    switch (e->type()) {
        case QEvent::Wheel: {
            // Qt reports 120 per notch, positive when turned away from the user. The sign is
            // reversed so that positive means towards the end of the file: a delta of -240 becomes
            // 2.
            const int notches = -static_cast<QWheelEvent*>(e)->angleDelta().y() / 120;
            if (notches && onWheel) onWheel(notches);
            return true;
        }
        case QEvent::MouseMove: {
            const auto* m = static_cast<QMouseEvent*>(e);
            const int column = columnAt(r, m->position().toPoint());
            if (onPointer) onPointer(column < 0 ? -1 : group * kGroupSize + column);
            // Qt keeps sending moves to the row that was pressed while the button is down, even
            // when the pointer is over another row. The drag is therefore followed from that row,
            // and dragTo works out where the pointer really is.
            if (m_dragRow != r || !(m->buttons() & Qt::LeftButton)) return false;
            return dragTo(r, m->position().toPoint());
        }
        case QEvent::Leave:
            if (onPointer) onPointer(-1);
            return false;
        case QEvent::MouseButtonPress: {
            const auto* m = static_cast<QMouseEvent*>(e);
            const int column = columnAt(r, m->position().toPoint());
            if (m->button() != Qt::LeftButton || column < 0) return false;
            // With the focus here, the arrow and paging keys that follow reach keyInRow.
            r->setFocus(Qt::MouseFocusReason);
            // Shift+click grows the range to the clicked byte.
            if (m->modifiers() & Qt::ShiftModifier) {
                // Returns before the drag state is set, so a Shift+click extends the range but
                // starts no drag.
                if (onExtend) onExtend(group * kGroupSize + column);
                return true;
            }
            // The row marks the clicked column in place, and a drag from it goes on from there.
            r->setSelection(column, 1);
            m_dragRow = r;
            m_dragFrom = column;
            // Until the pointer leaves this column the press counts as a plain click, reported by
            // onSelect alone.
            m_dragging = false;
            if (onSelect) onSelect(group * kGroupSize + column);
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton || m_dragRow != r) return false;
            // Clearing the row is enough to end the drag; the start column and the dragging flag
            // are set afresh by the next press.
            m_dragRow = nullptr;
            return true;
        case QEvent::KeyPress:
            return keyInRow(static_cast<QKeyEvent*>(e));
        default:
            return false;
    }
}

bool frmEditor::dragTo(QLineEdit* r, QPoint pos) {
    QWidget* client = m_client;
    // The position may lie far outside the pressed row, so it is taken to client coordinates,
    // which all the rows share, before looking for the nearest group.
    const QPoint at = r->mapTo(client, pos);
    const int pressed = (r->objectName().mid(7).toInt() - 1) / 3;
    const int over = groupNearest(at.y());
    // The same kind of row (characters, high or low digits) in the group the pointer is over.
    QLineEdit* target = row(3 * over + 1 + (r->objectName().mid(7).toInt() - 1) % 3);
    const int to = dragColumnAt(target, target->mapFrom(client, at));
    // Within the pressed row, exactly the columns dragged over, whichever way, as whole characters.
    if (over == pressed)
        r->setSelection(std::min(m_dragFrom, to), std::abs(to - m_dragFrom) + 1);
    else
        r->setSelection(m_dragFrom, 1);
    // Small movements within the pressed column do not start a range. Once the drag has left it,
    // coming back is still reported, so the range can shrink to the single byte again.
    if (over == pressed && to == m_dragFrom && !m_dragging) return true;
    m_dragging = true;
    if (onExtend) onExtend(over * kGroupSize + to);
    return true;
}

bool frmEditor::keyInRow(QKeyEvent* k) {
    // Keys of the numeric pad carry this extra modifier; without removing it the exact comparisons
    // below would miss them.
    const auto mods = k->modifiers() & ~Qt::KeypadModifier;
    const int key = k->key();
    // A text box would take these for its cursor and its own selection.
    if ((mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) &&
        (key == Qt::Key_Home || key == Qt::Key_End)) {
        if (mods & Qt::ShiftModifier) {
            if (onExtendPaging) onExtendPaging(key == Qt::Key_Home ? 2 : 3);
        } else {
            // Triggers the same action as the shortcut, so both ways run one piece of code.
            action(key == Qt::Key_Home ? "actFirstPage" : "actLastPage")->trigger();
        }
        return true;
    }
    if (mods == Qt::ShiftModifier && (key == Qt::Key_PageDown || key == Qt::Key_PageUp)) {
        if (onExtendPaging) onExtendPaging(key == Qt::Key_PageDown ? 0 : 1);
        return true;
    }
    // Esc is consumed only when a range was really cleared; otherwise it goes on to the text box.
    if (mods == Qt::NoModifier && key == Qt::Key_Escape) return onClearRange && onClearRange();
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) return false;
    // Left and Right step one byte; Up and Down step a whole group, which lands on the same column
    // of the group above or below.
    const int delta = key == Qt::Key_Left    ? -1
                      : key == Qt::Key_Right ? 1
                      : key == Qt::Key_Up    ? -kGroupSize
                      : key == Qt::Key_Down  ? kGroupSize
                                             : 0;
    const auto& move = mods == Qt::ShiftModifier ? onExtendBy : onMoveSelection;
    // Any key that is not an arrow leaves delta at 0 and goes on to the text box.
    if (!delta || !move) return false;
    move(delta);
    return true;
}

bool frmEditor::eventFilter(QObject* watched, QEvent* e) {
    // Each watched line edit other than the search box is taken for a row and its name parsed for
    // a line number, so this filter must not be installed on further line edits without excluding
    // them here.
    if (auto* r = qobject_cast<QLineEdit*>(watched); r && r != m_locate && rowEvent(r, e)) return true;
    // Ctrl+Home and Ctrl+End page from the search box too; Home and End still move within its text.
    if (watched == m_locate && e->type() == QEvent::ShortcutOverride) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->modifiers() == Qt::ControlModifier && (k->key() == Qt::Key_Home || k->key() == Qt::Key_End)) {
            // Ignoring the override tells Qt that the box does not claim the key, so the paging
            // shortcut fires. Returning true keeps the event from the box, which would accept it
            // to move its cursor.
            e->ignore();
            return true;
        }
    }
    // While the search box still holds its start text, focus by mouse or Tab selects it, so that
    // typing replaces it.
    if (e->type() == QEvent::FocusIn && watched == m_locate && m_locate->text() == kLocateStart) {
        // Deferred to the next turn of the event loop, because the mouse press that gave the focus
        // still places the cursor and would undo a selection made now. Focus and text are tested
        // again as either may have changed by then, and with the box as context the call is
        // dropped if the box is destroyed.
        QTimer::singleShot(0, m_locate, [locate = m_locate] {
            if (locate->hasFocus() && locate->text() == kLocateStart) locate->selectAll();
        });
    }
    return QMainWindow::eventFilter(watched, e);
}

}  // namespace zpeek
