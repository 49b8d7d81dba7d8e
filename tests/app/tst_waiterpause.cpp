// The event-loop waiter's pause: user input made meanwhile is thrown away, and
// a window asked to close by anyone other than the program stays open and says
// so, so that whoever asked (the window system, or Qt closing every window when
// the session ends) does not take it for closed.

#include "platform/Waiter.h"
#include "support/Fakes.h"

#include <QCloseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace {
class CountingWindow : public QWidget {
public:
    int closeEvents = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closeEvents;
        QWidget::closeEvent(event);
    }
};
} // namespace

class WaiterPauseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closeRequestDuringPauseIsRefused();
};

void WaiterPauseTest::closeRequestDuringPauseIsRefused()
{
    CountingWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FakeClock clock;
    QtWaiter waiter(clock);

    // Inside the pause the request arrives, then the pause's time is up.
    std::optional<bool> closed;
    QTimer::singleShot(0, &window, [&] {
        closed = window.windowHandle()->close();
        clock.advance(1.0);
    });
    waiter.pauseUntil(clock.now() + 0.002);

    QVERIFY(closed);
    QVERIFY2(!*closed, "the request was answered as if the window had closed");
    QVERIFY(window.isVisible());
    QCOMPARE(window.closeEvents, 0);

    // Outside a pause the window closes as usual.
    QVERIFY(window.windowHandle()->close());
    QCOMPARE(window.closeEvents, 1);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(WaiterPauseTest)
#include "tst_waiterpause.moc"
