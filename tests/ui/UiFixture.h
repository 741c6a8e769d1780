#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <fstream>
#include <functional>

#include "BookmarksPanel.h"
#include "ChecksumsPanel.h"
#include "CommonDialog.h"
#include "FindAllPanel.h"
#include "OverviewPanel.h"
#include "StatsPanel.h"
#include "StringsPanel.h"
#include "ValuesPanel.h"
#include "ZpeekApp.h"

namespace zpeek::test {

// Scripted choices for the open, font and colour dialogs; an empty script cancels.
class FakeDialog : public CommonDialog {
public:
    std::deque<std::string> files;
    std::deque<std::pair<std::string, double>> fonts;
    std::deque<Rgb> colors;
    std::vector<Rgb> colorShownOn;  // the colour each colour dialog opened on
    std::vector<std::string> filtersShown;
    std::vector<std::string> foldersShown;                    // the folder each open dialog started in
    std::vector<std::string> titlesShown;                     // the title each open dialog had
    std::vector<std::pair<std::string, double>> fontShownOn;  // the font each font dialog opened on

    bool ShowOpen() override {
        filtersShown.push_back(Filter + "#" + std::to_string(FilterIndex));
        foldersShown.push_back(InitDir);
        titlesShown.push_back(DialogTitle);
        return take(files, FileName);
    }
    bool ShowFont() override {
        fontShownOn.emplace_back(FontName, FontSize);
        if (fonts.empty()) return false;
        FontName = fonts.front().first;
        FontSize = fonts.front().second;
        fonts.pop_front();
        return true;
    }
    bool ShowColor() override {
        colorShownOn.push_back(Color);
        return take(colors, Color);
    }

private:
    template <typename T>
    static bool take(std::deque<T>& q, T& into) {
        if (q.empty()) return false;
        into = q.front();
        q.pop_front();
        return true;
    }
};

// Answers every modal box that opens (message boxes, the About window) after recording its text.
class ModalWatcher {
public:
    struct Seen {
        QString title, text;
    };
    std::vector<Seen> seen;
    // Runs on each modal window before it is closed; return false to leave it open.
    std::function<bool(QWidget*)> onModal;

    ModalWatcher() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

private:
    void poll();
    QTimer m_timer;
};

// About the middle of column col of row r: where the text box's nearest character boundary turns from
// the column's left edge to its right one.
inline QPoint columnPoint(QLineEdit* r, int col) {
    const int y = r->height() / 2;
    for (int x = 0; x < r->width(); ++x)
        if (r->cursorPositionAt(QPoint(x, y)) == col + 1) return {x + 1, y};
    ADD_FAILURE() << "no column " << col;
    return {};
}

// The whole program on Qt's offscreen platform, with fakes for the dialogs and an observed end.
class AppTest : public ::testing::Test {
protected:
    AppTest();
    ~AppTest() override;
    // Ends the program and starts it again over the same settings, as a restart would.
    void relaunch();

    std::string makeFile(const std::string& name, const std::string& bytes) {
        // The name's bytes are used as they are, so names that are not UTF-8 can be made too.
        const std::string path = QFile::encodeName(dir.path()).toStdString() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    QLineEdit* row(int line) { return app->window().row(line); }
    std::string label(Element e) { return app->window().text(e); }
    void setLocate(const QString& text) {
        qobject_cast<QLineEdit*>(app->window().element(Element::Locate))->setText(text);
    }
    QAction* action(const char* name) { return app->window().action(name); }

    QTemporaryDir dir;
    FakeDialog* dialog = nullptr;
    std::unique_ptr<ZpeekApp> app;
    int quits = 0;
    ModalWatcher modals;

private:
    void launch();
};

}  // namespace zpeek::test
