// A QM5D batch at LF and then HF, and a QM5F batch with its container and fill
// height corrections, each from New Data File to Save and Close, with the
// application wired as it is at start-up (the meter protocol on the system's
// serial port, the event-loop waiter, the steady clock) talking through
// QSerialPort to ferrodex-meter-sim on a pseudo-terminal. The simulated zero
// drifts and its readings are noisy, so each value is checked against the
// corrections applied to the simulated sample, and the saved file is checked
// whole against the values the windows showed. Real waits: CGS at range 1.0
// keeps them short (1.2 s for each QM5D reset and zero, 0.7 s for the QM5F).

#include "SimulatedMeter.h"

#include "Wiring.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "app/Startup.h"
#include "platform/Clock.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/BatchMeasureWindow.h"
#include "sample/BatchSetupDialog.h"
#include "sample/DataGrid.h"
#include "sample/SampleCorrections.h"
#include "support/FakePlatform.h"
#include "support/Fakes.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The simulated sample reads this much above the air; the zero drifts by 30 a
// minute and every reading carries noise of standard deviation 0.1.
constexpr double SampleSus = 40.0;
const QStringList SimulatorOptions { QStringLiteral("--sample"), QStringLiteral("40"),
    QStringLiteral("--pattern"), QStringLiteral("asa"), QStringLiteral("--drift"),
    QStringLiteral("30"), QStringLiteral("--noise"), QStringLiteral("0.1"),
    QStringLiteral("--verbose") };
// A corrected value carries the noise of three readings and its rounding, both
// scaled by the corrections (at most 1.4 here).
constexpr double Plausible = 1.2;

const QString StartState = QStringLiteral("111100000");
const QString DataState = QStringLiteral("000011110");

template <typename T> T *in(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

double number(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : qQNaN();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The commands the simulated meter received, in order, from its verbose log.
QStringList meterCommands(const QString &log)
{
    QStringList commands;
    for (const QString &line : log.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("command ")))
            commands << line.mid(8);
    return commands;
}

// The application with its own wiring on the simulated meter, and the fakes of
// the user's side: prompts, file dialogs and the settings store.
struct Application {
    SimulatedMeter &sim;
    FakePlatform fakes;
    SteadyClock clock;
    std::unique_ptr<MainWindow> window;
    QTemporaryDir dir;

    explicit Application(SimulatedMeter &meter)
        : sim(meter)
    {
        // COM1 names the simulator's terminal; everything else is at its
        // default, but for CGS, which keeps the waits short.
        fakes.settings.values.insert(QStringLiteral("Com"), QStringLiteral("1"));
        fakes.settings.values.insert(QStringLiteral("ComDevice1"), sim.device());
        StartUp(fakes.state, fakes.settings, QLocale::c());
        AppContext context = fakes.appContext();
        context.clock = &clock;
        window = std::make_unique<MainWindow>(context);
        window->setQuitFunction([] {});
        wireApplication(*window);
        window->show();
    }

    AppState &state() { return fakes.state; }
    ScriptedPrompter &prompter() { return fakes.prompter; }

    QString menus() const
    {
        QString s;
        for (const char *name : { "mnuOpen", "mnuNew", "mnuSerialPort", "mnuCheck", "mnuClose",
                 "mnuSave", "mnuSaveAs", "mnuPrint", "mnuPrintPlot" })
            s += window->menuItem(QString::fromLatin1(name))->isEnabled() ? QLatin1Char('1')
                                                                          : QLatin1Char('0');
        return s;
    }

    BatchSetupDialog *newDataFile(const QString &code)
    {
        prompter().answer(PromptAnswer::Ok); // connect the meter
        window->menuItem(QStringLiteral("mnu") + code)->trigger();
        return window->findChild<BatchSetupDialog *>();
    }

    BatchMeasureWindow *measure() const { return window->findChild<BatchMeasureWindow *>(); }

    // One sample: its reference typed and F9 in the batch window, then First
    // Air, Sample, Last Air and Save Value by their keys in the averaged
    // measurement (the simulator has the sample in the sensor for the second of
    // every three readings). Returns the corrected value the dialog offered
    // for confirmation; empty when the cycle failed.
    QString measureSample(const QString &reference)
    {
        QString confirmed;
        BatchMeasureWindow *m = measure();
        m->setAverageDialogHook([&](AveragedMeasurementDialog &d) {
            QTimer::singleShot(0, &d, [&] {
                [&] {
                    QCOMPARE(
                        d.windowTitle(), QStringLiteral("Measurement for Sample ") + reference);
                    // Each key starts a meter command and returns; the step ends
                    // when the command does.
                    QTest::keyClick(&d, Qt::Key_F8);
                    QTRY_VERIFY_WITH_TIMEOUT(!d.meterBusy(), 30000);
                    QCOMPARE(window->instructions(), QStringLiteral("Air measurement completed"));
                    QTest::keyClick(&d, Qt::Key_F9);
                    QTRY_VERIFY_WITH_TIMEOUT(!d.meterBusy(), 30000);
                    prompter().answer(PromptAnswer::Ok, [&](const Prompt &p) {
                        QCOMPARE(p.title, QStringLiteral("Confirm"));
                        const QRegularExpressionMatch match = QRegularExpression(
                            QStringLiteral("^The corrected reading is (-?\\d+\\.\\d)\r\rClick OK"))
                                                                  .match(p.text);
                        QVERIFY2(match.hasMatch(), qPrintable(p.text));
                        confirmed = match.captured(1);
                    });
                    QTest::keyClick(&d, Qt::Key_F10);
                    QTRY_VERIFY_WITH_TIMEOUT(!d.meterBusy(), 30000);
                    QCOMPARE(window->instructions(),
                        QStringLiteral("Air reading completed, drift and other corrections "
                                       "applied"));
                    QTest::keyClick(&d, Qt::Key_F11);
                }();
                if (d.isVisible())
                    in<QPushButton>(&d, "Command7")->click();
            });
        });
        auto *box = in<QLineEdit>(m, "Reference");
        QTest::keyClicks(box, reference);
        QTest::keyClick(box, Qt::Key_F9);
        m->setAverageDialogHook({});
        return confirmed;
    }

    // Save under `name`; the saved bytes.
    QByteArray save(const QString &name)
    {
        const QString path = dir.filePath(name);
        fakes.files.saveAnswers.enqueue(path);
        window->menuItem(QStringLiteral("mnuSave"))->trigger();
        return fileBytes(path);
    }

    void close()
    {
        QPointer<BatchMeasureWindow> m = measure();
        in<QPushButton>(m, "Command3")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m);
        QVERIFY(window->openWindows().isEmpty());
        QCOMPARE(menus(), StartState);
    }
};

// The saved file after its line 3 (date, path and version), which is checked
// on its own: the date is the moment of saving.
QByteArray withoutLine3(const QByteArray &bytes, const QString &path)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 4)
        return bytes;
    const QRegularExpression line3(
        QStringLiteral("^\"\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d\",\"%1\",\"Ferrodex 32/2.44\"\r$")
            .arg(QRegularExpression::escape(path)));
    if (!line3.match(QString::fromUtf8(lines.at(2))).hasMatch())
        return "line 3 is " + lines.at(2);
    QByteArray rest = bytes;
    rest.remove(lines.at(0).size() + lines.at(1).size() + 2, lines.at(2).size() + 1);
    return rest;
}

const QByteArray Header = "\"Kestrand Instruments Ferrodex File\"\r\n"
                          "\"--------------------------------------------------------------\"\r\n"
                          "\"--------------------------------------------------------------\"\r\n";
const QByteArray Hyphens = "\"--------------------------------------------------------------\"\r\n";

} // namespace

class BatchEndToEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void qm5dAtBothFrequencies();
    void qm5fWithContainerAndFillHeights();
};

void BatchEndToEndTest::qm5dAtBothFrequencies()
{
    SimulatedMeter sim(SimulatorOptions);
    QVERIFY(sim.started());
    Application app(sim);
    QCOMPARE(app.menus(), StartState);

    // Setup: CGS at range 1.0, volume-specific in a 23 mm box (7.18 ml).
    BatchSetupDialog *setup = app.newDataFile(SensorCode::QM5D);
    QTest::keyClicks(in<QLineEdit>(setup, "Refer"), QStringLiteral("Sim QM5D"));
    in<QRadioButton>(setup, "OptionU2")->click();
    in<QRadioButton>(setup, "OptionR2")->click();
    in<QRadioButton>(setup, "OptionW1")->click();
    in<QRadioButton>(setup, "OptionC1")->click();
    setup->setCorrectionDialogHook([](QDialog &d) {
        QTimer::singleShot(0, &d, [&d] {
            QCOMPARE(d.objectName(), QStringLiteral("frmQM5DVolume"));
            in<QRadioButton>(&d, "Option2")->click();
            in<QPushButton>(&d, "Command1")->click();
            if (d.isVisible())
                d.done(QDialog::Rejected);
        });
    });
    app.prompter().answer(PromptAnswer::Ok); // remove any sample
    in<QPushButton>(setup, "Command5")->click();
    BatchMeasureWindow *m = app.measure();
    QVERIFY(m);
    // The opening reset and zero run as a job from the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(m->phase() == BatchCommand::Phase::Idle, 30000);
    QVERIFY(m->isVisible() && m->isEnabled());
    QVERIFY(app.state().MeterZeroed);
    QCOMPARE(app.menus(), DataState);
    QCOMPARE(app.window->instructions(), QString());
    QCOMPARE(in<QLabel>(m, "Label1")->text(),
        QStringLiteral("Volume specific (Container volume is 7.18 ml)"));

    // Two samples at LF, the switch to HF (a zero), the same two at HF.
    const QStringList samples { QStringLiteral("S1"), QStringLiteral("S2") };
    QStringList lf;
    QStringList hf;
    for (const QString &s : samples)
        lf << app.measureSample(s);
    app.prompter().answer(PromptAnswer::Ok, [](const Prompt &p) {
        QVERIFY(p.text.startsWith(QStringLiteral("Remove sample from sensor and set LF/HF switch "
                                                 "on sensor to HF.")));
    });
    in<QRadioButton>(m, "OptionF1")->click();
    QTRY_VERIFY_WITH_TIMEOUT(m->phase() == BatchCommand::Phase::Idle, 30000);
    QCOMPARE(app.window->instructions(), QStringLiteral("HF now set"));
    for (const QString &s : samples)
        hf << app.measureSample(s);
    if (QTest::currentTestFailed())
        return;

    // Each value is the simulated sample per 10 ml; the fd% is worked out from
    // the two values shown.
    const double expected = SampleSus * 10 / double(7.18f);
    QByteArray rows;
    for (int i = 0; i < samples.size(); ++i) {
        const QString shown = QStringLiteral("%1: LF %2, HF %3").arg(samples[i], lf[i], hf[i]);
        qInfo("%s", qPrintable(shown));
        QVERIFY2(qAbs(number(lf[i]) - expected) <= Plausible, qPrintable(shown));
        QVERIFY2(qAbs(number(hf[i]) - expected) <= Plausible, qPrintable(shown));
        const auto fd = SampleCorrections::frequencyDependence(number(lf[i]), number(hf[i]));
        QVERIFY(fd);
        const QString fdText
            = NumberText::format(*fd, FrequencyDependenceFormat, QStringLiteral("."));
        QCOMPARE(m->table()->text(i + 1, 2), lf[i]);
        QCOMPARE(m->table()->text(i + 1, 3), hf[i]);
        QCOMPARE(m->table()->text(i + 1, 4), fdText);
        rows += "\"" + samples[i].toLatin1() + "\",\"7.18\",\"" + lf[i].toLatin1() + "\",\""
            + hf[i].toLatin1() + "\",\"" + fdText.toLatin1() + "\"\r\n";
    }

    const QByteArray bytes = app.save(QStringLiteral("qm5d.sus"));
    QCOMPARE(app.window->instructions(), QStringLiteral("Data saved"));
    const QByteArray expectedFile = Header + "\"Sim QM5D\"\r\n" + Hyphens
        + "\"Sensor\",\"QM5D\"\r\n\"Range\",\"1\"\r\n\"Units\",\"CGS\"\r\n"
          "\"Frequency\",\"HF\"\r\n\"Drift Limit\",\"5\"\r\n\"Volume Correction\",\"0\"\r\n"
          "\"Container volume\",\"7.18\"\r\n\"Container Correction\",\"0\"\r\n"
          "\"Container sus SI\",\"0\"\r\n\"Container sus CGS\",\"0\"\r\n"
        + Hyphens + "\"Sample\",\"Volume\",\"LF Sus\",\"HF Sus\",\"Freq.Dep.%\"\r\n" + rows;
    QCOMPARE(withoutLine3(bytes, app.dir.filePath(QStringLiteral("qm5d.sus"))), expectedFile);
    app.close();

    // The opening reset and zero, three readings for each of the four values
    // and the zero of the switch: nothing else reached the meter.
    QStringList commands { QStringLiteral("TR"), QStringLiteral("ZR") };
    for (int i = 0; i < 3 * samples.size(); ++i)
        commands << QStringLiteral("T") << QStringLiteral("MR");
    commands << QStringLiteral("ZR");
    for (int i = 0; i < 3 * samples.size(); ++i)
        commands << QStringLiteral("T") << QStringLiteral("MR");
    QTRY_COMPARE(meterCommands(sim.log()), commands);
    QCOMPARE(app.fakes.busy.depth, 0);
    QCOMPARE(app.prompter().pending(), 0);
}

void BatchEndToEndTest::qm5fWithContainerAndFillHeights()
{
    SimulatedMeter sim(SimulatorOptions);
    QVERIFY(sim.started());
    Application app(sim);

    // Setup: CGS at range 1.0, the container correction with the standard
    // container's value proposed by its dialog (-0.55 CGS).
    BatchSetupDialog *setup = app.newDataFile(SensorCode::QM5F);
    QTest::keyClicks(in<QLineEdit>(setup, "Refer"), QStringLiteral("Sim QM5F"));
    in<QRadioButton>(setup, "OptionU2")->click();
    in<QRadioButton>(setup, "OptionR2")->click();
    in<QRadioButton>(setup, "OptionC2")->click();
    setup->setCorrectionDialogHook([](QDialog &d) {
        QTimer::singleShot(0, &d, [&d] {
            QCOMPARE(d.objectName(), QStringLiteral("frmQM5FContainer"));
            QCOMPARE(in<QLineEdit>(&d, "Container")->text(), QStringLiteral("-0.55"));
            in<QPushButton>(&d, "Command5")->click();
            if (d.isVisible())
                d.done(QDialog::Rejected);
        });
    });
    app.prompter().answer(PromptAnswer::Ok); // remove any sample
    in<QPushButton>(setup, "Command5")->click();
    BatchMeasureWindow *m = app.measure();
    QVERIFY(m);
    QTRY_VERIFY_WITH_TIMEOUT(m->phase() == BatchCommand::Phase::Idle, 30000);
    QVERIFY(m->isEnabled());
    QCOMPARE(in<QLabel>(m, "Label1")->text(),
        QStringLiteral("Automatic container correction (Container K is -0.55)"));

    // A full container and one filled to 10 mm.
    const QList<std::pair<QString, QString>> samples { { QStringLiteral("F1"),
                                                           QStringLiteral("25") },
        { QStringLiteral("F2"), QStringLiteral("10") } };
    QByteArray rows;
    for (const auto &[reference, fill] : samples) {
        auto *box = in<QLineEdit>(m, "SFill");
        box->selectAll();
        QTest::keyClicks(box, fill);
        const QString value = app.measureSample(reference);
        if (QTest::currentTestFailed())
            return;
        const double factor = SampleCorrections::fillFactor(number(fill));
        const QString shown = QStringLiteral("%1 at %2 mm: %3").arg(reference, fill, value);
        qInfo("%s", qPrintable(shown));
        QVERIFY2(qAbs(number(value) - (SampleSus + 0.55) * factor) <= Plausible, qPrintable(shown));
        rows += "\"" + reference.toLatin1() + "\",\"" + fill.toLatin1() + ".0\",\""
            + value.toLatin1() + "\"\r\n";
    }
    QCOMPARE(m->table()->text(2, 1), QStringLiteral("10"));

    const QByteArray bytes = app.save(QStringLiteral("qm5f.sus"));
    const QByteArray expectedFile = Header + "\"Sim QM5F\"\r\n" + Hyphens
        + "\"Sensor\",\"QM5F\"\r\n\"Range\",\"1\"\r\n\"Units\",\"CGS\"\r\n"
          "\"Drift Limit\",\"5\"\r\n\"Container Correction\",\"1\"\r\n"
          "\"Container sus SI\",\"-0.6908\"\r\n\"Container sus CGS\",\"-0.55\"\r\n"
        + Hyphens + "\"Sample\",\"Fill Height\",\"Sus\"\r\n" + rows;
    QCOMPARE(withoutLine3(bytes, app.dir.filePath(QStringLiteral("qm5f.sus"))), expectedFile);
    app.close();

    QStringList commands { QStringLiteral("TR"), QStringLiteral("ZR") };
    for (int i = 0; i < 3 * int(samples.size()); ++i)
        commands << QStringLiteral("T") << QStringLiteral("MR");
    QTRY_COMPARE(meterCommands(sim.log()), commands);
    QCOMPARE(app.fakes.busy.depth, 0);
    QCOMPARE(app.prompter().pending(), 0);
}

QTEST_MAIN(BatchEndToEndTest)
#include "tst_batchendtoend.moc"
