// A search's pauses: every event runs at each one, the view is painted at most once an interval, and
// nothing it was asked to paint is lost.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <thread>

#include "QtServices.h"

namespace zpeek::test {
namespace {

class CountedView : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class EventPumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(120, 60);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
    }

    // One pause of a search: the page changed, and a handler was waiting. The platform paints an update
    // a few milliseconds after it is asked for, so the pause comes after that.
    void pause(QtEventPump& pump, int& ran) {
        view.update();
        QTimer::singleShot(0, &view, [&] { ++ran; });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pump.processEvents();
    }

    // Lets the event loop run until the view has been painted more than before times, or a second passes.
    bool paintedAfter(int before) {
        QElapsedTimer clock;
        clock.start();
        while (view.paints <= before && clock.elapsed() < 1000) QTest::qWait(5);
        return view.paints > before;
    }

    CountedView view;
};

TEST_F(EventPumpTest, EveryPauseRunsItsEventsButPaintingWaitsUntilThePausesEnd) {
    struct Case {
        std::chrono::milliseconds interval;
        bool paintsInPauses;
    };
    for (const Case c : {Case{std::chrono::milliseconds(0), true}, Case{std::chrono::hours(1), false}}) {
        SCOPED_TRACE(c.interval.count());
        QtEventPump pump;
        pump.setView(&view, c.interval);
        const int before = view.paints;
        int ran = 0;
        for (int i = 0; i < 3; ++i) {
            pause(pump, ran);
            EXPECT_EQ(ran, i + 1);
            EXPECT_TRUE(view.updatesEnabled());
        }
        EXPECT_EQ(view.paints > before, c.paintsInPauses);
        // The event loop, once the search is over, paints what the pauses held back.
        view.update();
        EXPECT_TRUE(paintedAfter(view.paints));
    }
}

TEST_F(EventPumpTest, ARunOfPausesPaintsOnceItHasLastedTheInterval) {
    QtEventPump pump;
    pump.setView(&view, std::chrono::milliseconds(100));
    int ran = 0;
    const int before = view.paints;
    pause(pump, ran);
    EXPECT_EQ(view.paints, before);  // the first pause of a run does not paint
    QElapsedTimer clock;
    clock.start();
    while (view.paints == before && clock.elapsed() < 2000) pause(pump, ran);
    EXPECT_GT(view.paints, before);
}

TEST_F(EventPumpTest, AWindowAPauseOpensLetsTheViewPaintWhileItIsOpen) {
    QtEventPump pump;
    pump.setView(&view, std::chrono::hours(1));
    int paintsBefore = 0, paintsInside = 0;
    QTimer::singleShot(0, &view, [&] {
        // A modal dialog runs an event loop of its own until it is closed; meanwhile the view is
        // uncovered and has to be painted.
        QEventLoop dialog;
        QTimer::singleShot(20, &dialog, [&] {
            paintsBefore = view.paints;
            view.update();
        });
        QTimer::singleShot(200, &dialog, [&] {
            paintsInside = view.paints;
            dialog.quit();
        });
        dialog.exec();
    });
    pump.processEvents();
    EXPECT_GT(paintsInside, paintsBefore);
}

}  // namespace
}  // namespace zpeek::test
