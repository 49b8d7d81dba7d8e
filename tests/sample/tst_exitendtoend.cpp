// Exit chosen while a new QM5T data set's opening reset waits on the meter, with
// the application wired as at start-up (the system's serial port, the event-loop
// waiter, the steady clock, the main window's own quit) against
// ferrodex-meter-sim. SI at range 0.1: the reset's job waits 16.1 s while the
// application's event loop runs, and Exit comes at its start.

#include "SimulatedMeter.h"

#include "Wiring.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "platform/Clock.h"
#include "sample/QM5TSetupDialog.h"
#include "support/FakePlatform.h"
#include "support/Fakes.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

class ExitEndToEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exitDuringOpeningReset();
};

void ExitEndToEndTest::exitDuringOpeningReset()
{
    SimulatedMeter sim({ QStringLiteral("--verbose") });
    QVERIFY(sim.started());
    FakePlatform fakes;
    AppState &state = fakes.state;
    MemorySettingsStore &settings = fakes.settings;
    ScriptedPrompter &prompter = fakes.prompter;
    settings.values.insert(QStringLiteral("Com"), QStringLiteral("1"));
    settings.values.insert(QStringLiteral("ComDevice1"), sim.device());
    StartUp(state, settings, QLocale::c());
    SteadyClock clock;
    // The application's real clock: the waits are real.
    AppContext context = fakes.appContext();
    context.clock = &clock;
    MainWindow window(context);
    wireApplication(window);
    window.show();

    // Ends the loop with another code if the application went on after Exit.
    QTimer wentOn;
    wentOn.setSingleShot(true);
    connect(&wentOn, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
    // Exit as soon as the reset has been sent and its wait is running.
    QTimer exitDuringReset;
    connect(&exitDuringReset, &QTimer::timeout, &window, [&] {
        if (window.portOut() != QLatin1String("TR"))
            return;
        exitDuringReset.stop();
        window.menuItem(QStringLiteral("mnuExit"))->trigger();
        wentOn.start(0);
    });
    QElapsedTimer elapsed;
    QTimer::singleShot(0, &window, [&] {
        prompter.answer(PromptAnswer::Ok); // connect the meter
        window.menuItem(QStringLiteral("mnuQM5T"))->trigger();
        auto *setup = window.findChild<QM5TSetupDialog *>();
        setup->findChild<QRadioButton *>(QStringLiteral("OptionU1"))->click();
        setup->findChild<QRadioButton *>(QStringLiteral("OptionR1"))->click();
        prompter.answer(PromptAnswer::Ok); // remove any sample
        exitDuringReset.start(20);
        elapsed.start();
        // Returns once the reset has been sent: its wait runs from this loop.
        setup->findChild<QPushButton *>(QStringLiteral("Command5"))->click();
    });

    const int code = QCoreApplication::exec();
    wentOn.stop();
    exitDuringReset.stop();

    QCOMPARE(code, 0);
    // The reset's wait (16.1 s) was given up at once, without a message, and the
    // zero never started; the port is closed.
    QVERIFY2(elapsed.elapsed() < 1500, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(prompter.pending(), 0);
    QCOMPARE(prompter.asked.size(), 2);
    QCOMPARE(window.portOut(), QStringLiteral("closed"));
    QCOMPARE(fakes.busy.depth, 0);
    QCOMPARE(window.progressLevel(), 0);
    QTRY_VERIFY(sim.log().contains(QStringLiteral("command TR")));
    QVERIFY(!sim.log().contains(QStringLiteral("command ZR")));
}

QTEST_MAIN(ExitEndToEndTest)
#include "tst_exitendtoend.moc"
