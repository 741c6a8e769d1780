/*
 * Parses the file on view on a worker thread and keeps the panel, the tinted bytes of the page and
 * the selection in step with the result. apply ends the parse before it, drops the old tree,
 * reopens m_own and starts the new parse; m_poll then calls parsed, which hands the finished tree
 * to the panel. The panel holds no tree while a parse runs, so export, tinting and field lookup
 * find nothing to do meanwhile. m_picking stops a pick in the tree and a change of the selection
 * from setting each other off.
 */
#include "StructureController.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <algorithm>

#include "Offset.h"
#include "Services.h"
#include "StatusLine.h"
#include "StructTree.h"
#include "StructurePanel.h"
#include "ToolContext.h"
#include "ToolTarget.h"
#include "WholeFile.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

namespace {

const char* const kExportOverViewed = "The structure cannot be exported over the file on view.";

// The digits are upper-cased before the prefix is joined on, so that its x stays small: 500 gives
// 0x1F4.
QString hex(std::int64_t v) {
    return "0x" + QString::number(v, 16).toUpper();
}

}  // namespace

StructureController::StructureController(const ToolContext& tools, std::vector<std::string> folders)
    : m_tools(tools),
      m_library(std::move(folders), true),
      m_panel(new StructurePanel(&tools.window)),
      m_folder(tools) {
    // markPage looks at the panel's visibility, so hiding the panel clears the tints and showing
    // it brings them back.
    connect(m_panel, &QDockWidget::visibilityChanged, this, [this] { markPage(); });
    // The result is fetched by a timer on the controller's own thread, as widgets may not be
    // touched from the worker.
    m_poll.setInterval(20);
    connect(&m_poll, &QTimer::timeout, this, [this] { parsed(); });
    frmEditor& window = tools.window;
    window.addPanel(m_panel);
    m_panel->hide();
    connect(window.action("mnuStructure"), &QAction::triggered, this, [this] { show(); });
    QStringList names;
    for (const auto& e : m_library.list()) names << QString::fromStdString(e.name);
    m_panel->setFormats(names);
    m_panel->onFormatChosen = [this] { apply(0); };
    // askOffset is looked up at the click, so a host may put another function in its place at any
    // time; an empty one counts as cancelled.
    m_panel->onApplyAt = [this] {
        if (const auto at = askOffset ? askOffset() : std::nullopt) apply(*at);
    };
    m_panel->onOpenFormat = [this] {
        if (const auto path = askFormatFile ? askFormatFile() : std::nullopt) {
            // The path itself becomes the format's name in the panel, and apply hands it to the
            // library just as it does a listed name.
            m_panel->setFormat(QFile::decodeName(path->c_str()));
            apply(0);
        }
    };
    m_panel->onExport = [this] {
        if (const auto path = askExportPath ? askExportPath() : std::nullopt) exportJson(*path);
    };
    m_panel->onPick = [this](ks::StructTree::Node& node) {
        if (m_picking) return;
        // A negative start means the field has no place in the file, and an empty span leaves
        // nothing to select. A span from 16 to 20 passes and is reported as offset 16, length 4.
        if (node.span.start < 0 || node.span.end <= node.span.start) {
            m_tools.status.say("The field's bytes are not the file's own (they were unpacked or converted)");
            return;
        }
        // The host may change the selection in answer, which can come back through
        // selectionChanged; the flag makes that return at once.
        m_picking = true;
        if (onPicked) onPicked(node.span.start, node.span.end - node.span.start);
        m_picking = false;
        m_tools.status.say(QString::fromStdString(ks::StructTree::pathOf(node)) + " at " +
                           hex(node.span.start));
    };
    askOffset = [this, &window]() -> std::optional<std::int64_t> {
        bool ok = false;
        const QString text = QInputDialog::getText(
            &window, "Apply At", "Offset to read the format from (0x for hex):", QLineEdit::Normal, hex(m_at),
            &ok);
        if (!ok) return std::nullopt;
        // Base 0 goes by the prefix as in C: 500 and 0x1F4 both give 500, and 010 gives 8. 1F4
        // without its prefix fails, as does a number too large for 64 bits.
        const qlonglong v = text.trimmed().toLongLong(&ok, 0);
        if (!ok || v < 0) {
            m_tools.messages.show("Not an offset: " + text.toStdString(), MessageIcon::Exclamation,
                                  "Apply At");
            return std::nullopt;
        }
        return v;
    };
    askFormatFile = [&window]() -> std::optional<std::string> {
        const QString path =
            QFileDialog::getOpenFileName(&window, "Open Format", {}, "Kaitai Struct formats (*.ksy)");
        if (path.isEmpty()) return std::nullopt;
        return QFile::encodeName(path).toStdString();
    };
    askExportPath = [this, &window]() -> std::optional<std::string> {
        const QString folder = QFile::decodeName(m_folder.start().c_str());
        const QString path = QFileDialog::getSaveFileName(
            &window, "Export Structure", folder.isEmpty() ? "structure.jsonl" : folder + "/structure.jsonl",
            "JSON lines (*.jsonl *.json)");
        if (path.isEmpty()) return std::nullopt;
        return QFile::encodeName(path).toStdString();
    };
}

// The worker uses m_own and m_stop through this, so it has to end before the members are
// destroyed.
StructureController::~StructureController() {
    stopParse();
}

void StructureController::show() {
    m_panel->show();
    m_panel->raise();
    apply(0);
}

// Raises the flag and blocks until the worker has returned. Its result is dropped unread, an
// exception included.
void StructureController::stopParse() {
    m_poll.stop();
    if (!m_parse.valid()) return;
    m_stop = true;
    m_parse.wait();
    m_parse = {};
}

void StructureController::applyHere(std::int64_t at, const std::string& format) {
    m_panel->show();
    m_panel->raise();
    // The format is set before apply, which reads it back from the panel.
    m_panel->setFormat(QString::fromStdString(format));
    apply(at);
}

void StructureController::apply(std::int64_t at) {
    // The worker reads through m_own, so it must have ended before openOwn touches that table. The
    // old tree reads through it too and goes for the same reason.
    stopParse();
    m_panel->showTree(nullptr);
    markPage();
    if (!openOwn(m_own, m_tools.files, m_tools.viewer)) {
        m_panel->showMessage("No file is open.");
        return;
    }
    m_at = at;
    // Notes which file the result is of, so that pageShown can tell when another one is on view.
    // This is done before the parse, so a failure counts as a result as well and is not tried
    // again on every page.
    m_result.own(viewedFile(m_tools.viewer));
    try {
        std::string name = QFile::encodeName(m_panel->format()).toStdString();
        // An empty name is the panel's first entry: the format is then detected from the bytes at
        // the same offset the parse will start from.
        if (name.empty()) {
            const auto found = m_library.detect(m_own, 1, at);
            if (!found) {
                m_panel->showMessage("No format applies itself here: pick one above, or open a .ksy file.");
                return;
            }
            name = found->path;
        }
        const auto format = m_library.load(name);
        // A large table takes a while to read: the window goes on meanwhile, and the tree comes when done.
        m_panel->showMessage("Reading the structure...");
        // Cleared only now that no worker is left to see it; a flag still raised from the last
        // stop would end the new parse too.
        m_stop = false;
        // The format and the offset are copied into the task, which outlives this call. What the
        // parse throws is kept in the future and comes out in parsed, not in the handlers below.
        m_parse = std::async(std::launch::async, [this, format, at] {
            return std::make_unique<ks::StructTree>(format, m_own, 1, at, &m_stop);
        });
        m_poll.start();
    } catch (const ks::KsError& e) {
        m_panel->showMessage(QString("The format cannot be used: ") + e.what());
    } catch (const FileError& e) {
        m_panel->showMessage(QString("The file could not be read: ") + e.what());
    }
}

// Runs on each tick of the poll and returns at once, without waiting, until the result is ready.
void StructureController::parsed() {
    if (!m_parse.valid() || m_parse.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    m_poll.stop();
    std::unique_ptr<ks::StructTree> tree;
    try {
        tree = m_parse.get();
    } catch (const std::exception& e) {
        m_parse = {};
        m_panel->showMessage(QString("The structure could not be read: ") + e.what());
        return;
    }
    m_parse = {};
    QString said =
        QString::fromStdString(tree->format().title.empty() ? tree->format().id : tree->format().title) +
        " at " + hex(m_at);
    // A parse that failed part way still gives a tree, which is shown along with the reason. The
    // three texts go into one arg call, so a percent sign in a path or an error is not taken for a
    // placeholder.
    if (const auto& failure = tree->failure())
        said += QString(": the parse failed at %1 (offset %2): %3")
                    .arg(QString::fromStdString(failure->path),
                         failure->error.offset() < 0 ? QString("-") : hex(failure->error.offset()),
                         QString::fromStdString(failure->error.what()));
    m_panel->showMessage(said);
    m_panel->showTree(std::move(tree));
    markPage();
}

void StructureController::pageShown(const ViewedFile& now) {
    if (m_result.lostTo(now)) {
        // A panel in sight parses the new file from its start; a hidden one only lets go of the
        // old result, and show parses when it is next wanted.
        if (m_panel->isVisible()) {
            apply(0);
        } else {
            stopParse();
            m_panel->showTree(nullptr);
            m_panel->showMessage({});
        }
    }
    markPage();
}

// Sends the window one flag for each byte of the page, or an empty list to clear the tints when
// there is no tree, no visible panel or no page.
void StructureController::markPage() {
    ks::StructTree* tree = m_panel->tree();
    const auto start = m_tools.viewer.offsetOf(0);
    if (!tree || !m_panel->isVisible() || !start) {
        m_tools.window.markFields({});
        return;
    }
    constexpr std::int64_t kPage = 800;
    std::vector<bool> tinted(kPage, false);
    const auto leaves = tree->leavesIn(*start, *start + kPage);
    // Every second leaf is tinted, so that neighbouring fields can be told apart. Leaves may reach
    // past the page and are cut to it: with the page at 1600, a leaf from 1590 to 1604 sets flags
    // 0 to 3.
    for (std::size_t i = 1; i < leaves.size(); i += 2)
        for (std::int64_t o = std::max(*start, leaves[i].start); o < std::min(*start + kPage, leaves[i].end);
             ++o)
            tinted[static_cast<std::size_t>(o - *start)] = true;
    m_tools.window.markFields(tinted);
}

std::optional<std::string> StructureController::fieldAt(std::int64_t offset) {
    ks::StructTree* tree = m_panel->tree();
    if (!tree || !m_panel->isVisible()) return std::nullopt;
    const ks::StructTree::Node* n = tree->fieldAt(offset);
    if (!n) return std::nullopt;
    return ks::StructTree::pathOf(*n);
}

void StructureController::selectionChanged(std::optional<std::int64_t> offset) {
    ks::StructTree* tree = m_panel->tree();
    // A change that came from a pick in the tree is ignored here, or the two would answer each
    // other.
    if (m_picking || !offset || !tree || !m_panel->isVisible()) return;
    if (ks::StructTree::Node* node = tree->fieldAt(*offset)) {
        // Picking the row makes the panel call onPick; the flag keeps that from replacing the
        // user's selection with the whole field.
        m_picking = true;
        m_panel->pick(node);
        m_picking = false;
    }
}

void StructureController::exportJson(const std::string& path) {
    ks::StructTree* tree = m_panel->tree();  // nothing while a parse is under way
    if (!tree) return;
    // The folder is noted before the write, so it is noted even when the write fails.
    m_folder.used(path);
    try {
        saveWhole(m_target, m_tools.files, m_tools.viewer.state().FileNo, path, tree->jsonLines(),
                  kExportOverViewed, m_tools.alsoRead());
    } catch (const SaveRefused& e) {
        m_tools.messages.show(e.what(), MessageIcon::Exclamation, "Export Structure");
        return;
    } catch (const FileError&) {
        m_tools.messages.show("The structure could not be written to " + path + ".", MessageIcon::Exclamation,
                              "Export Structure");
        return;
    }
    m_tools.status.say("The structure was exported to " + QFile::decodeName(path.c_str()));
}

}  // namespace zpeek
