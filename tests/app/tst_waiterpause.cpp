// The event-loop waiter's pause: clicks and key presses made meanwhile are held
// back and arrive, in order, once the pause is over; a window asked to close by
// anyone other than the program stays open and says so, so that whoever asked
// (the window system, or Qt closing every window when the session ends) does not
// take it for closed.

#include "platform/Waiter.h"
#include "support/Fakes.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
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
    void inputDuringPauseArrivesAfterIt();
    void shortcutsDuringPauseAreDropped();
    void closeRequestDuringPauseIsRefused();
};

void WaiterPauseTest::inputDuringPauseArrivesAfterIt()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QPushButton(QStringLiteral("First"));
    auto *edit = new QLineEdit;
    auto *second = new QPushButton(QStringLiteral("Second"));
    auto *doomed = new QPushButton(QStringLiteral("Deleted"));
    for (QWidget *w : std::initializer_list<QWidget *> { first, edit, second, doomed })
        layout->addWidget(w);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList arrived;
    connect(first, &QPushButton::clicked, &window, [&] { arrived << QStringLiteral("first"); });
    connect(second, &QPushButton::clicked, &window, [&] { arrived << QStringLiteral("second"); });
    connect(doomed, &QPushButton::clicked, &window, [&] { arrived << QStringLiteral("deleted"); });
    connect(edit, &QLineEdit::textEdited, &window, [&](const QString &text) { arrived << text; });
    FakeClock clock;
    QtWaiter waiter(clock);

    // Inside the pause the user clicks, types and clicks again, and a window
    // goes away after being clicked; then the pause's time is up.
    QStringList duringPause;
    QTimer::singleShot(0, &window, [&] {
        QTest::mouseClick(first, Qt::LeftButton);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("12"));
        QTest::mouseClick(doomed, Qt::LeftButton);
        delete doomed;
        QTest::mouseClick(second, Qt::LeftButton);
        QCoreApplication::processEvents();
        duringPause = arrived;
        clock.advance(1.0);
    });
    waiter.pauseUntil(clock.now() + 0.002);
    QCOMPARE(duringPause, QStringList());
    QCOMPARE(edit->text(), QString());

    // Once it is over: each click once and the keys, in the order they were made.
    QCoreApplication::processEvents();
    QCOMPARE(arrived, (QStringList { "first", "1", "12", "second" }));
    QCOMPARE(edit->text(), QStringLiteral("12"));
    // Nothing more is held: input after the pause acts at once.
    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(arrived.size(), 5);
}

void WaiterPauseTest::shortcutsDuringPauseAreDropped()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int triggered = 0;
    auto *action = new QAction(&window);
    action->setShortcut(Qt::Key_F9);
    window.addAction(action);
    connect(action, &QAction::triggered, &window, [&] { ++triggered; });
    FakeClock clock;
    QtWaiter waiter(clock);
    QTimer::singleShot(0, &window, [&] {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F9);
        clock.advance(1.0);
    });
    waiter.pauseUntil(clock.now() + 0.002);
    QCoreApplication::processEvents();
    // A shortcut acts on its own and would act long after it was typed.
    QCOMPARE(triggered, 0);
    QTest::keyClick(edit, Qt::Key_F9);
    QCOMPARE(triggered, 1);
}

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
