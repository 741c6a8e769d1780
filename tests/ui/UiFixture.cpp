#include "UiFixture.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

namespace zpeek::test {

void ModalWatcher::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    Seen s{modal->windowTitle(), {}};
    if (auto* box = qobject_cast<QMessageBox*>(modal)) s.text = box->text();
    if (auto* label = modal->findChild<QLabel*>("lblAbout")) s.text = label->text();
    seen.push_back(s);
    if (onModal && !onModal(modal)) return;
    if (auto* d = qobject_cast<QDialog*>(modal)) d->accept();
}

AppTest::AppTest() {
    // Every test starts with no recent files.
    QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + "/ZPEEK").removeRecursively();
    launch();
}

void AppTest::relaunch() {
    app.reset();
    QApplication::processEvents();
    launch();
}

void AppTest::launch() {
    auto fake = std::make_unique<FakeDialog>();
    dialog = fake.get();
    app = std::make_unique<ZpeekApp>(std::move(fake));
    app->quit = [this] { ++quits; };
    // A screen with room for the whole client (the test platform's is smaller); tests of other screens
    // give theirs.
    app->window().screenRoom = [] { return QRect(0, 0, 1280, 1024); };
    app->load();
    app->show();
    app->window().activateWindow();
    QApplication::setActiveWindow(&app->window());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&app->window()));
}

AppTest::~AppTest() {
    app.reset();
    QApplication::processEvents();
}

}  // namespace zpeek::test
