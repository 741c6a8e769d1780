/*
 * Builds the main window's menus and turns its menu, scroll bar, close, drop and wheel events into
 * calls on others. Items that belong to the program call std::function members of the window,
 * while the search items and the scroll bars call the viewer directly. buildMenus() must run
 * before attach(), which finds the search items by object name, and detach() cuts what attach()
 * joined. Recent files are kept as raw paths beside the captions that show them.
 */
#include <QCloseEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QWheelEvent>
#include <string_view>

#include "ZScrollBar.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {
namespace {

// Menu captions keep "&" as the access-letter mark, so a path shown as a caption doubles its own.
QString asCaption(const std::string& path) {
    // "/tmp/a&b" becomes "/tmp/a&&b", which the menu draws with one "&". Bytes that do not decode
    // are replaced, so a caption cannot be turned back into the path.
    return QString::fromLocal8Bit(path.c_str()).replace("&", "&&");
}

}  // namespace

// The object name is what action() looks an item up by. A null shortcut leaves the item without a
// key.
QAction* frmEditor::addItem(QMenu* menu, const char* name, const char* caption, const char* shortcut) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    if (shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    return a;
}

void frmEditor::buildMenus() {
    // The slot holds a reference to the handler, not a copy, so a handler assigned after the menus
    // are built is still found when the item is chosen. It must therefore be given a member that
    // lives as long as the window, never a temporary.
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
    // The index counts separators too, and onFileItem gets it as it is: 0 is Open, 1 Print, 3 to 5
    // the recent files and 7 Exit. Adding or moving an item shifts these numbers, and with them
    // the "item - 3" of the recent captions.
    for (int i = 0; i < 8; ++i) {
        // A separator is a plain line: it carries no caption of its own.
        const bool separator = std::string_view(fileItems[i][0]) == "-";
        QAction* a =
            separator ? file->addSeparator() : addItem(file, "mnuFileItem", fileItems[i][0], fileItems[i][1]);
        // All eight share one name, so only the index tells them apart; action("mnuFileItem")
        // could return just one of them.
        a->setObjectName("mnuFileItem");
        connect(a, &QAction::triggered, this, [this, i] {
            if (onFileItem) onFileItem(i);
        });
        m_fileItems.push_back(a);
    }

    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->setObjectName("mnuEdit");
    // Ctrl+P is Paste here, so Print cannot have it as well: Qt treats a key shared by two enabled
    // actions as ambiguous and triggers neither.
    const char* editCaptions[][2] = {{"C&opy", "Ctrl+C"}, {"&Paste", "Ctrl+P"}};
    for (int i = 0; i < 2; ++i) {
        QAction* a = addItem(edit, "mnuEditItem", editCaptions[i][0], editCaptions[i][1]);
        connect(a, &QAction::triggered, this, [this, i] {
            if (onEditItem) onEditItem(i);
        });
        m_editItems.push_back(a);
    }

    QMenu* locate = menuBar()->addMenu("&Locate");
    locate->setObjectName("mnuLocate");
    // These four do nothing until attach() joins them to a viewer.
    addItem(locate, "mnuAscii", "&Ascii");
    addItem(locate, "mnuHex", "&Hex");
    addItem(locate, "mnuNext", "&Next", "F3");
    addItem(locate, "mnuStop", "&Stop");
    locate->addSeparator();
    connect(addItem(locate, "mnuGoTo", "&Go To...", "Ctrl+G"), &QAction::triggered, this, call(onGoTo));

    // Ctrl+F puts the focus in the search box, its text selected so that typing replaces it.
    auto* find = new QAction(this);
    find->setObjectName("actFindBox");
    find->setShortcut(QKeySequence("Ctrl+F"));
    connect(find, &QAction::triggered, this, [this] {
        m_locate->setFocus(Qt::ShortcutFocusReason);
        m_locate->selectAll();
    });
    // The action is in no menu, so it must be added to the window itself for its key to work.
    addAction(find);

    QMenu* settings = menuBar()->addMenu("&Settings");
    settings->setObjectName("mnuSettings");
    connect(addItem(settings, "mnuFontSizesItem", "Fon&t"), &QAction::triggered, this, call(onFont));
    connect(addItem(settings, "mnuBackColorItem", "&BackColor"), &QAction::triggered, this,
            call(onBackColor));
    connect(addItem(settings, "mnuForeColorItem", "&ForeColor"), &QAction::triggered, this,
            call(onForeColor));

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("mnuHelp");
    connect(addItem(help, "mnuAbout", "&About..."), &QAction::triggered, this, call(onAbout));
    connect(addItem(help, "mnuXhelp", "&Zpeek Help", "F1"), &QAction::triggered, this, call(onHelp));
}

// Gives null when no action has that name, and one of them when several share it.
QAction* frmEditor::action(const char* name) const {
    return findChild<QAction*>(name);
}

// The slots hold a bare pointer to the viewer, and Qt drops them only when the sender or this
// window goes. ZpeekApp's window outlives its viewer, so detach() has to come before the viewer is
// destroyed.
void frmEditor::attach(zPeek& viewer) {
    zPeek* z = &viewer;
    connect(action("mnuAscii"), &QAction::triggered, this, [z] { z->mnuAscii(); });
    connect(action("mnuHex"), &QAction::triggered, this, [z] { z->mnuHex(); });
    connect(action("mnuNext"), &QAction::triggered, this, [z] { z->mnuNext(); });
    connect(action("mnuStop"), &QAction::triggered, this, [z] { z->mnuStop(); });
    // valueChanged follows every change of value, also one set from code; sliderMoved comes only
    // while the handle is dragged.
    connect(m_blobs, &QScrollBar::valueChanged, this, [z] { z->BlobsChange(); });
    connect(m_blobs, &QScrollBar::sliderMoved, this, [z] { z->BlobsScroll(); });
    connect(m_blobs, &ZScrollBar::gotFocus, this, [z] { z->BlobsGotFocus(); });
    connect(m_blobs, &ZScrollBar::lostFocus, this, [z] { z->BlobsLostFocus(); });
    connect(m_bytes, &QScrollBar::valueChanged, this, [z] { z->BytesChange(); });
    connect(m_bytes, &QScrollBar::sliderMoved, this, [z] { z->BytesScroll(); });
    connect(m_bytes, &ZScrollBar::gotFocus, this, [z] { z->BytesGotFocus(); });
    connect(m_bytes, &ZScrollBar::lostFocus, this, [z] { z->BytesLostFocus(); });
}

// Cuts every connection from these senders to this window, whoever made it. A sender added to
// attach() must be added here too, or it would go on calling the old viewer.
void frmEditor::detach() {
    for (QObject* sender : std::initializer_list<QObject*>{
             m_blobs, m_bytes, action("mnuAscii"), action("mnuHex"), action("mnuNext"), action("mnuStop")})
        QObject::disconnect(sender, nullptr, this, nullptr);
}

// Items 3, 4 and 5 map to entries 0, 1 and 2. Item 2 would wrap round to a huge index, which at()
// refuses with an exception before the menu is touched.
void frmEditor::setRecentCaption(int item, const std::string& caption) {
    m_recent.at(static_cast<std::size_t>(item - 3)) = caption;
    fileItem(item)->setText(asCaption(caption));
}

// Returns the path as it was given, without the doubled "&" of the menu text.
std::string frmEditor::recentCaption(int item) const {
    return m_recent.at(static_cast<std::size_t>(item - 3));
}

void frmEditor::closeEvent(QCloseEvent* e) {
    const int mode = e->spontaneous() ? 0 : 1;
    if (!onClose || onClose(mode))
        e->accept();
    else
        e->ignore();
}

// Only the first of several dragged items is looked at, here and in dropEvent().
void frmEditor::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls() && e->mimeData()->urls().first().isLocalFile()) e->acceptProposedAction();
}

void frmEditor::dropEvent(QDropEvent* e) {
    // value(0) gives an empty URL for an empty list, which the next test turns away, where first()
    // would need an entry.
    const QUrl url = e->mimeData()->urls().value(0);
    if (!url.isLocalFile() || !onDropFile) return;
    e->acceptProposedAction();
    onDropFile(QFile::encodeName(url.toLocalFile()).toStdString());
}

bool frmEditor::eventFilter(QObject* watched, QEvent* e) {
    // The wheel over the rows works the Blobs bar as the wheel over the bar itself does.
    if (e->type() == QEvent::Wheel && watched != m_locate && qobject_cast<QLineEdit*>(watched)) {
        // angleDelta() counts eighths of a degree, so a usual wheel notch is 120 or -120.
        // Returning true keeps the row from handling the wheel as well.
        m_blobs->wheelSteps(static_cast<QWheelEvent*>(e)->angleDelta().y());
        return true;
    }
    // While the search box still holds its start text, focus by mouse or Tab selects it, so that
    // typing replaces it.
    if (e->type() == QEvent::FocusIn && watched == m_locate && m_locate->text() == kLocateStart) {
        // A mouse click places the cursor after the focus arrives and would undo a selection made
        // now, so it waits for the event loop. By then the focus or the text may have changed,
        // hence the second test.
        QTimer::singleShot(0, m_locate, [locate = m_locate] {
            if (locate->hasFocus() && locate->text() == kLocateStart) locate->selectAll();
        });
    }
    return QMainWindow::eventFilter(watched, e);
}

}  // namespace zpeek
