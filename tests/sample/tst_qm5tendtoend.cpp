// A QM5T batch from New Data File to Close with the application wired as it is
// at start-up (the meter protocol on the system's serial port, the event-loop
// waiter and the steady clock), talking through QSerialPort to ferrodex-meter-sim
// on a pseudo-terminal. The simulated meter's zero drifts and its readings are
// noisy, so values are checked for plausibility and for the arithmetic that ties
// them together, not for exact figures. Real waits: units and range are chosen
// to keep them short (CGS, range 1.0: 2.2 s for each of the opening reset and
// zero).

#include "SimulatedApplication.h"
#include "SimulatedMeter.h"

#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/DataGrid.h"
#include "sample/QM5TMeasureWindow.h"
#include "sample/QM5TSetupDialog.h"
#include "support/FakePlatform.h"
#include "support/Fakes.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The simulated sample reads this much above the air; the zero drifts by 60 a
// minute (1 a second: the air has drifted by more than 2 when the first sample
// is read, so a value left uncorrected is not plausible) and every reading
// carries noise of standard deviation 0.2.
constexpr double SampleSus = 87.5;
const QStringList SimulatorOptions { QStringLiteral("--sample"), QStringLiteral("87.5"),
    QStringLiteral("--pattern"), QStringLiteral("asa"), QStringLiteral("--drift"),
    QStringLiteral("60"), QStringLiteral("--noise"), QStringLiteral("0.2"),
    QStringLiteral("--verbose") };
// A corrected value carries the noise of three readings and their rounding to
// 0.1: about 0.25 of standard deviation, so 1.5 leaves six of them.
constexpr double Plausible = 1.5;
// Far beyond the drift of one cycle (a fraction of a second: about 0.2, plus
// the noise of two readings), so no drift warning is expected.
const QString DriftLevel = QStringLiteral("7.5");

// Open..., New Data File, Serial Port, Check Drift, Close, Save, Save As...,
// Print Data, Print Plot, as 1 and 0.
const QString StartState = QStringLiteral("111100000");
const QString SetupState = QStringLiteral("000010000");
const QString DataState = QStringLiteral("000011110");

template <typename T> T *in(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// The status texts written while the test ran, oldest first, from the
// activity log (one line per text: "<time> status: <text>").
QStringList statusTexts(const QString &logPath)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList texts;
    const QString marker = QStringLiteral(" status: ");
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const int at = line.indexOf(marker);
        if (at >= 0)
            texts << line.mid(at + marker.size());
    }
    return texts;
}

// The commands the simulated meter received, in order, from its verbose log.
QStringList meterCommands(const QString &log)
{
    QStringList commands;
    const QString marker = QStringLiteral("command ");
    for (const QString &line : log.split(QLatin1Char('\n')))
        if (line.startsWith(marker))
            commands << line.mid(marker.size());
    return commands;
}

double number(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        qWarning("not a number: \"%s\"", qPrintable(text));
    return ok ? value : qQNaN();
}

// What one averaged measurement showed while its value was offered for
// confirmation.
struct Cycle {
    QString firstAir; // LabelV1
    QString sample; // LabelV2, the reading before any correction
    QString lastAir; // LabelV3
    QString confirmed; // the corrected reading in the Confirm box
    QString statusAfterSample;
};

} // namespace

class QM5TEndToEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void batchThroughSimulatedMeter();
};

void QM5TEndToEndTest::batchThroughSimulatedMeter()
{
    SimulatedMeter sim(SimulatorOptions);
    QVERIFY(sim.started());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // COM1 names the simulator's terminal, as `ferrodex-cli meter device` leaves
    // it in the settings store; everything else is at its default.
    SimulatedApplication app(sim.device());
    FakePlatform &fakes = app.fakes;
    AppState &state = fakes.state;
    ScriptedPrompter &prompter = fakes.prompter;
    QVERIFY(state.AvgConfirm);

    QVERIFY(app.showWindow(dir.filePath(QStringLiteral("ferrodex.log"))));
    MainWindow &window = *app.window;
    const ActivityLog &log = *app.log;

    auto menus = [&window] {
        QString s;
        for (const char *name : { "mnuOpen", "mnuNew", "mnuSerialPort", "mnuCheck", "mnuClose",
                 "mnuSave", "mnuSaveAs", "mnuPrint", "mnuPrintPlot" })
            s += window.menuItem(QString::fromLatin1(name))->isEnabled() ? QLatin1Char('1')
                                                                         : QLatin1Char('0');
        return s;
    };
    QCOMPARE(menus(), StartState);

    // File > New Data File > QM5T, with the meter connected.
    // COM1 stands for the simulator's device, which the prompt names.
    prompter.answer(PromptAnswer::Ok, [&sim](const Prompt &p) {
        QCOMPARE(p.text,
            QStringLiteral("Connect QM5 meter to port ") + sim.device()
                + QStringLiteral(" and switch meter on."));
    });
    window.menuItem(QStringLiteral("mnuQM5T"))->trigger();
    auto *setup = window.findChild<QM5TSetupDialog *>();
    QVERIFY(setup);
    QCOMPARE(menus(), SetupState);

    // The setup dialog: CGS and range 1.0 keep the opening waits short.
    QTest::keyClicks(in<QLineEdit>(setup, "Refer"), QStringLiteral("Sim batch"));
    auto *dwl = in<QLineEdit>(setup, "dwl");
    dwl->selectAll();
    QTest::keyClicks(dwl, DriftLevel);
    in<QRadioButton>(setup, "OptionU2")->click();
    in<QRadioButton>(setup, "OptionR2")->click();
    prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QVERIFY(p.text.startsWith(QStringLiteral("Please remove any sample from the sensor")));
    });
    QElapsedTimer elapsed;
    elapsed.start();
    in<QPushButton>(setup, "Command5")->click();
    QPointer<QM5TMeasureWindow> measure = window.findChild<QM5TMeasureWindow *>();
    QVERIFY(measure);
    // The opening reset and zero run as a job from the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(measure && measure->phase() == BatchCommand::Phase::Idle, 30000);

    // The window opened on a reset and zeroed meter; each of the two commands
    // lasted its wait of 1.2 s and the second more.
    const qint64 openingMs = elapsed.elapsed();
    QVERIFY2(openingMs >= 4400, qPrintable(QString::number(openingMs)));
    QVERIFY(measure);
    QVERIFY(measure->isVisible());
    QVERIFY(measure->isEnabled());
    QVERIFY(!setup->isVisible());
    QCOMPARE(measure->windowTitle(), QStringLiteral("QM5T Batch Sim batch"));
    QCOMPARE(in<QLabel>(measure, "Label8")->text(),
        QStringLiteral("Drift warning level set to ") + DriftLevel);
    QCOMPARE(in<QLabel>(measure, "Label9")->text(), QStringLiteral("CGS"));
    QVERIFY(in<QRadioButton>(measure, "OptionR2")->isChecked());
    QVERIFY(state.MeterZeroed);
    QCOMPARE(state.BaselineAir, 0.0f);
    QCOMPARE(menus(), DataState);
    QCOMPARE(window.instructions(), QString());
    QCOMPARE(window.progressLevel(), 0);
    QCOMPARE(window.portOut(), QStringLiteral("closed"));

    // Each sample: F9 in the batch window, then First Air, Sample, Last Air and
    // Save Value by their keys in the averaged-measurement dialog. The simulator
    // has the sample in the sensor for the second of every three readings.
    const QStringList references { QStringLiteral("S1"), QStringLiteral("S2"),
        QStringLiteral("S3") };
    QList<Cycle> cycles;
    for (const QString &reference : references) {
        Cycle cycle;
        bool dialogRan = false;
        measure->setAverageDialogHook([&](AveragedMeasurementDialog &d) {
            // Runs once the dialog's modal loop is up; a dialog the steps leave
            // open is cancelled, so a failed step cannot hang the test.
            QTimer::singleShot(0, &d, [&] {
                dialogRan = true;
                [&] {
                    QCOMPARE(
                        d.windowTitle(), QStringLiteral("Measurement for Sample ") + reference);
                    QCOMPARE(in<QLabel>(&d, "LabelS1V")->text(), QStringLiteral("CGS / 1"));
                    QCOMPARE(in<QLabel>(&d, "Setting1")->text(),
                        QStringLiteral("Drift warning level set to ") + DriftLevel);
                    // Each key starts a meter command and returns; the step ends
                    // when the command does.
                    QTest::keyClick(&d, Qt::Key_F8);
                    QTRY_VERIFY_WITH_TIMEOUT(!d.meterBusy(), 30000);
                    QCOMPARE(window.instructions(), QStringLiteral("Air measurement completed"));
                    QTest::keyClick(&d, Qt::Key_F9);
                    QTRY_VERIFY_WITH_TIMEOUT(!d.meterBusy(), 30000);
                    cycle.statusAfterSample = window.instructions();
                    prompter.answer(PromptAnswer::Ok, [&](const Prompt &p) {
                        QCOMPARE(p.title, QStringLiteral("Confirm"));
                        cycle.firstAir = in<QLabel>(&d, "LabelV1")->text();
                        cycle.sample = in<QLabel>(&d, "LabelV2")->text();
                        cycle.lastAir = in<QLabel>(&d, "LabelV3")->text();
                        const QRegularExpression shape(QStringLiteral(
                            "^The corrected reading is (-?\\d+\\.\\d)\r\rClick OK to accept "
                            "this value\\.$"));
                        const QRegularExpressionMatch m = shape.match(p.text);
                        QVERIFY2(m.hasMatch(), qPrintable(p.text));
                        cycle.confirmed = m.captured(1);
                    });
                    QTest::keyClick(&d, Qt::Key_F10);
                    QTRY_VERIFY_WITH_TIMEOUT(!d.meterBusy(), 30000);
                    QCOMPARE(window.instructions(),
                        QStringLiteral("Air reading completed and drift correction applied"));
                    QCOMPARE(in<QLabel>(&d, "NoMeasurements")->text(), QStringLiteral("1"));
                    QCOMPARE(in<QLabel>(&d, "Average")->text(), cycle.confirmed);
                    QVERIFY(in<QPushButton>(&d, "Command3")->isEnabled());
                    QTest::keyClick(&d, Qt::Key_F11);
                }();
                if (d.isVisible())
                    in<QPushButton>(&d, "Command7")->click();
            });
        });
        auto *box = in<QLineEdit>(measure, "Reference");
        QTest::keyClicks(box, reference);
        QTest::keyClick(box, Qt::Key_F9);
        QVERIFY(dialogRan);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!cycle.confirmed.isEmpty(), qPrintable(reference));
        QVERIFY(measure->isEnabled());
        QCOMPARE(box->text(), QString());
        cycles << cycle;
    }
    // The hook refers to this loop's locals.
    measure->setAverageDialogHook({});

    QCOMPARE(state.MeasurementCount, qint16(3));
    QCOMPARE(measure->table()->rows(), 8);
    QVERIFY(!state.DataSaved);
    QCOMPARE(menus(), DataState);
    for (int i = 0; i < cycles.size(); ++i) {
        const Cycle &c = cycles.at(i);
        const QString row = references.at(i);
        QCOMPARE(measure->table()->text(i + 1, 0), row);
        // The window lists the value the dialog had offered.
        QCOMPARE(measure->table()->text(i + 1, 1), c.confirmed);
        QCOMPARE(c.statusAfterSample,
            QStringLiteral("Measurement completed (Meter value ") + c.sample + QLatin1Char(')'));
        const double firstAir = number(c.firstAir);
        const double sample = number(c.sample);
        const double lastAir = number(c.lastAir);
        const double corrected = number(c.confirmed);
        const QString shown = QStringLiteral("%1: air %2, sample %3, air %4, corrected %5")
                                  .arg(row, c.firstAir, c.sample, c.lastAir, c.confirmed);
        qInfo("%s", qPrintable(shown));
        // Near the simulated sample's susceptibility.
        QVERIFY2(qAbs(corrected - SampleSus) <= Plausible, qPrintable(shown));
        // What was subtracted is the air interpolated between the two air
        // readings (give or take the rounding of the shown value) ...
        const double subtracted = sample - corrected;
        QVERIFY2(subtracted >= qMin(firstAir, lastAir) - 0.051
                && subtracted <= qMax(firstAir, lastAir) + 0.051,
            qPrintable(shown));
        // ... and the zero had drifted well away from 0 since the opening zero
        // (by 2.2 at least, give or take the noise).
        QVERIFY2(subtracted > 1.0, qPrintable(shown));
    }

    // Every status text of the batch, in order: the meter's own texts and the
    // windows' texts around them.
    const QStringList written = statusTexts(log.path());
    QStringList expected { QStringLiteral("Set to reflect the meter settings and other options as "
                                          "required"),
        QStringLiteral("QM5T sensor set up"), QStringLiteral("Sending 'reset' signal to QM5 meter"),
        QStringLiteral("Waiting 1.2 s for QM5 meter to reset"), QString(),
        QStringLiteral("Sending 'zero' signal to QM5 meter"),
        QStringLiteral("Waiting 1.2 s for QM5 meter to zero"), QString(), QString() };
    for (const Cycle &c : cycles) {
        expected << QString() // the dialog opens
                 << QStringLiteral("Sending 'measure' signal to QM5 meter")
                 << QStringLiteral("Measurement completed (Meter value ") + c.firstAir
                + QLatin1Char(')')
                 << QStringLiteral("Air measurement completed")
                 << QStringLiteral("Sending 'measure' signal to QM5 meter") << c.statusAfterSample
                 << QStringLiteral("Sending 'measure' signal to QM5 meter")
                 << QStringLiteral("Measurement completed (Meter value ") + c.lastAir
                + QLatin1Char(')')
                 << QStringLiteral("Air reading completed and drift correction applied");
    }
    QCOMPARE(written, expected);

    // File > Save, then Close: nothing is asked, every window goes, the menus
    // are back at their start.
    const QString path = dir.filePath(QStringLiteral("sim batch.sus"));
    fakes.files.saveAnswers.enqueue(path);
    window.menuItem(QStringLiteral("mnuSave"))->trigger();
    QVERIFY(state.DataSaved);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    for (int i = 0; i < cycles.size(); ++i) {
        const QByteArray line
            = '"' + references.at(i).toLatin1() + "\",\"" + cycles.at(i).confirmed.toLatin1() + '"';
        QVERIFY2(bytes.contains(line), line.constData());
    }

    in<QPushButton>(measure, "Command3")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!measure);
    QVERIFY(window.openWindows().isEmpty());
    QCOMPARE(menus(), StartState);
    QCOMPARE(window.instructions(), QString());

    // The meter received the opening reset and zero, then "T" and "MR" for each
    // of the nine readings, and nothing else.
    QStringList commands { QStringLiteral("TR"), QStringLiteral("ZR") };
    for (int i = 0; i < 3 * cycles.size(); ++i)
        commands << QStringLiteral("T") << QStringLiteral("MR");
    QTRY_COMPARE(meterCommands(sim.log()), commands);

    // The port ended closed: another program can open it (Qt locks an open one).
    QCOMPARE(window.portOut(), QStringLiteral("closed"));
    QSerialPort other;
    other.setPortName(sim.device());
    QVERIFY2(other.open(QIODevice::ReadWrite), qPrintable(other.errorString()));
    other.close();

    QCOMPARE(fakes.busy.depth, 0);
    QCOMPARE(prompter.pending(), 0);
    QCOMPARE(prompter.asked.size(), 2 + cycles.size());
    qInfo("batch of %lld samples took %.1f s", qint64(cycles.size()), elapsed.elapsed() / 1000.0);
}

QTEST_MAIN(QM5TEndToEndTest)
#include "tst_qm5tendtoend.moc"
