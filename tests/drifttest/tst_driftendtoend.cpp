// A drift test from Check Drift to a saved file with the application wired as it
// is at start-up (the meter protocol on the system's serial port, the event-loop
// waiter and the steady clock), talking through QSerialPort to ferrodex-meter-sim
// on a pseudo-terminal. The simulated zero drifts by 60 a minute, so every
// reading is the time since the opening zero: the Value column runs a constant
// distance ahead of the Time column, which ties the two together. Real waits:
// CGS and range 1.0 keep the opening reset and zero at 2.2 s each, and the run
// itself lasts about two seconds.

#include "SimulatedApplication.h"
#include "SimulatedMeter.h"

#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "drifttest/DriftTestSetupDialog.h"
#include "drifttest/DriftTestWindow.h"
#include "sample/DataGrid.h"
#include "support/FakePlatform.h"
#include "support/Fakes.h"

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList SimulatorOptions { QStringLiteral("--pattern"), QStringLiteral("a"),
    QStringLiteral("--drift"), QStringLiteral("60"), QStringLiteral("--delay"),
    QStringLiteral("0.02"), QStringLiteral("--verbose") };

template <typename T> T *in(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

QStringList meterCommands(const QString &log)
{
    QStringList commands;
    const QString marker = QStringLiteral("command ");
    for (const QString &line : log.split(QLatin1Char('\n')))
        if (line.startsWith(marker))
            commands << line.mid(marker.size());
    return commands;
}

// The fields of each CR LF line of a data file.
QList<QStringList> fileLines(const QByteArray &bytes)
{
    QList<QStringList> lines;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        QByteArray text = line;
        if (text.endsWith('\r'))
            text.chop(1);
        QStringList fields
            = QString::fromLatin1(text.mid(1, text.size() - 2)).split(QStringLiteral("\",\""));
        lines << fields;
    }
    return lines;
}

} // namespace

class DriftEndToEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runThroughSimulatedMeter();
};

void DriftEndToEndTest::runThroughSimulatedMeter()
{
    SimulatedMeter sim(SimulatorOptions);
    QVERIFY(sim.started());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    SimulatedApplication app(sim.device());
    FakePlatform &fakes = app.fakes;
    AppState &state = fakes.state;
    QVERIFY(app.showWindow());
    MainWindow &window = *app.window;

    // Check Drift > QM5S, then the setup dialog with CGS and range 1.0.
    fakes.prompter.answer(PromptAnswer::Ok);
    window.menuItem(QStringLiteral("mnuDriftQM5S"))->trigger();
    auto *setup = window.findChild<DriftTestSetupDialog *>();
    QVERIFY(setup);
    in<QRadioButton>(setup, "OptionU2")->click();
    in<QRadioButton>(setup, "OptionR2")->click();
    fakes.prompter.answer(PromptAnswer::Ok);
    in<QPushButton>(setup, "Command5")->click();
    QPointer<DriftTestWindow> test = window.findChild<DriftTestWindow *>();
    QVERIFY(test);
    // The opening reset and zero run from the event loop, 2.2 s each.
    QTRY_VERIFY_WITH_TIMEOUT(test->phase() != DriftTest::Phase::Zeroing, 20000);
    QVERIFY(test->isEnabled());
    QCOMPARE(test->phase(), DriftTest::Phase::Ready);

    // About two seconds of readings, then Stop.
    QSignalSpy ended(test.data(), &DriftTestWindow::runEnded);
    in<QPushButton>(test, "Command2")->click();
    QTest::qWait(2000);
    QCOMPARE(test->phase(), DriftTest::Phase::Running);
    in<QPushButton>(test, "Command1")->click();
    QVERIFY(ended.wait(5000));
    QCOMPARE(test->phase(), DriftTest::Phase::Stopped);
    QCOMPARE(window.instructions(), QStringLiteral("Drift test completed"));
    const int count = state.MeasurementCount;
    qInfo("%d readings in about two seconds", count);
    // A reading takes 20 ms plus the simulator's 20 ms and the exchange: some
    // forty of them, fewer on a busy machine.
    QVERIFY2(count >= 10, qPrintable(QString::number(count)));
    QCOMPARE(fakes.prompter.asked.size(), 2);

    const QString path = dir.filePath(QStringLiteral("drift.sus"));
    fakes.files.saveAnswers.enqueue(path);
    window.menuItem(QStringLiteral("mnuSave"))->trigger();
    QVERIFY(state.DataSaved);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QList<QStringList> lines = fileLines(saved.readAll());
    QCOMPARE(lines.size(), 11 + count);
    QCOMPARE(lines.at(4), QStringList { QStringLiteral("Standard Drift Test") });
    QCOMPARE(lines.at(6), (QStringList { "Sensor", "DriftTest - QM5S" }));
    QCOMPARE(lines.at(7), (QStringList { "Range", "1" }));
    QCOMPARE(lines.at(8), (QStringList { "Units", "CGS" }));
    QCOMPARE(lines.at(10), (QStringList { "Reference", "Time", "Value" }));
    double previousTime = -1;
    double firstLead = 0;
    for (int i = 1; i <= count; ++i) {
        const QStringList &row = lines.at(10 + i);
        QCOMPARE(row.size(), 3);
        QCOMPARE(row.at(0), QString::number(i));
        // The file holds what the table shows.
        QCOMPARE(row.at(1), test->table()->text(i, 1));
        QCOMPARE(row.at(2), test->table()->text(i, 2));
        bool timeOk = false;
        bool valueOk = false;
        const double time = row.at(1).toDouble(&timeOk);
        const double value = row.at(2).toDouble(&valueOk);
        QVERIFY2(timeOk && valueOk, qPrintable(row.join(QLatin1Char(' '))));
        QVERIFY2(time >= previousTime, qPrintable(row.join(QLatin1Char(' '))));
        previousTime = time;
        // The zero drifts one unit a second: the reading leads the elapsed time
        // by the time between the zero and the start (2.2 s of its wait and
        // more), the same for every reading give or take the roundings and the
        // moment within the exchange when the simulator reads its clock.
        const double lead = value - time;
        if (i == 1) {
            firstLead = lead;
            QVERIFY2(lead > 1.0 && lead < 5.0, qPrintable(QString::number(lead)));
        }
        QVERIFY2(qAbs(lead - firstLead) <= 0.25, qPrintable(row.join(QLatin1Char(' '))));
    }
    QVERIFY2(previousTime >= 1.5, qPrintable(QString::number(previousTime)));

    // The meter received the opening reset and zero, then "T" and "MR" for each
    // reading, and nothing else.
    QStringList commands { QStringLiteral("TR"), QStringLiteral("ZR") };
    for (int i = 0; i < count; ++i)
        commands << QStringLiteral("T") << QStringLiteral("MR");
    QTRY_COMPARE(meterCommands(sim.log()), commands);

    // Saved, so Close asks nothing; the menus are back at their start.
    in<QPushButton>(test, "Command3")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!test);
    QVERIFY(window.openWindows().isEmpty());
    QVERIFY(window.menuItem(QStringLiteral("mnuCheck"))->isEnabled());
    QCOMPARE(fakes.busy.depth, 0);
    QCOMPARE(fakes.prompter.pending(), 0);
}

QTEST_MAIN(DriftEndToEndTest)
#include "tst_driftendtoend.moc"
