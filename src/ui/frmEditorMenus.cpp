#include <QCloseEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QWheelEvent>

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

QAction* frmEditor::addItem(QMenu* menu, const char* name, const char* caption, const char* shortcut) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    if (shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    return a;
}

void frmEditor::buildMenus() {
    auto call = [](const std::function<void()>& f) {
        return [&f] {
            if (f) f();
        };
    };
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("mnuFile");
    const char* fileCaptions[] = {"&Open...",      "P&rint",        "-", "Recent File 1",
                                  "Recent File 2", "Recent File 3", "-", "E&xit"};
    for (int i = 0; i < 8; ++i) {
        QAction* a = addItem(file, "mnuFileItem", fileCaptions[i], i == 1 ? "Ctrl+R" : nullptr);
        a->setSeparator(i == 2 || i == 6);
        connect(a, &QAction::triggered, this, [this, i] {
            if (onFileItem) onFileItem(i);
        });
        m_fileItems.push_back(a);
    }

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

    QMenu* locate = menuBar()->addMenu("&Locate");
    locate->setObjectName("mnuLocate");
    addItem(locate, "mnuAscii", "&Ascii");
    addItem(locate, "mnuHex", "&Hex");
    addItem(locate, "mnuNext", "&Next", "F3");
    addItem(locate, "mnuStop", "&Stop");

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
    connect(addItem(help, "mnuXhelp", "&Zpeek Help"), &QAction::triggered, this, call(onHelp));
}

QAction* frmEditor::action(const char* name) const {
    return findChild<QAction*>(name);
}

void frmEditor::attach(zPeek& viewer) {
    zPeek* z = &viewer;
    connect(action("mnuAscii"), &QAction::triggered, this, [z] { z->mnuAscii(); });
    connect(action("mnuHex"), &QAction::triggered, this, [z] { z->mnuHex(); });
    connect(action("mnuNext"), &QAction::triggered, this, [z] { z->mnuNext(); });
    connect(action("mnuStop"), &QAction::triggered, this, [z] { z->mnuStop(); });
    connect(m_blobs, &QScrollBar::valueChanged, this, [z] { z->BlobsChange(); });
    connect(m_blobs, &QScrollBar::sliderMoved, this, [z] { z->BlobsScroll(); });
    connect(m_blobs, &ZScrollBar::gotFocus, this, [z] { z->BlobsGotFocus(); });
    connect(m_blobs, &ZScrollBar::lostFocus, this, [z] { z->BlobsLostFocus(); });
    connect(m_bytes, &QScrollBar::valueChanged, this, [z] { z->BytesChange(); });
    connect(m_bytes, &QScrollBar::sliderMoved, this, [z] { z->BytesScroll(); });
    connect(m_bytes, &ZScrollBar::gotFocus, this, [z] { z->BytesGotFocus(); });
    connect(m_bytes, &ZScrollBar::lostFocus, this, [z] { z->BytesLostFocus(); });
}

void frmEditor::detach() {
    for (QObject* sender : std::initializer_list<QObject*>{
             m_blobs, m_bytes, action("mnuAscii"), action("mnuHex"), action("mnuNext"), action("mnuStop")})
        QObject::disconnect(sender, nullptr, this, nullptr);
}

void frmEditor::setRecentCaption(int item, const std::string& caption) {
    m_recent.at(static_cast<std::size_t>(item - 3)) = caption;
    fileItem(item)->setText(asCaption(caption));
}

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

void frmEditor::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls() && e->mimeData()->urls().first().isLocalFile()) e->acceptProposedAction();
}

void frmEditor::dropEvent(QDropEvent* e) {
    const QUrl url = e->mimeData()->urls().value(0);
    if (!url.isLocalFile() || !onDropFile) return;
    e->acceptProposedAction();
    onDropFile(QFile::encodeName(url.toLocalFile()).toStdString());
}

bool frmEditor::eventFilter(QObject* watched, QEvent* e) {
    // The wheel over the rows works the Blobs bar as the user would: it takes the focus, then moves.
    if (e->type() == QEvent::Wheel && qobject_cast<QLineEdit*>(watched)) {
        const int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
        if (delta == 0) return true;
        // A fine-grained wheel or touchpad sends less than a notch at a time; each still moves one step.
        const int notches = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : -1);
        m_blobs->setFocus(Qt::MouseFocusReason);
        const auto step =
            notches > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
        for (int i = 0; i < std::abs(notches); ++i) m_blobs->triggerAction(step);
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

}  // namespace zpeek
