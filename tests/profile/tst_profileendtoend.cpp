// A short QM5L core logged from New Data File to Close with the application
// wired as it is at start-up (the meter protocol on the system's serial port,
// the event-loop waiter and the steady clock), talking through QSerialPort to
// ferrodex-meter-sim on a pseudo-terminal. The simulated zero drifts, so the
// raw readings climb as the core is logged; the correction pass must take off
// the air interpolated to each reading's own time and then divide by the
// diameter factor. Real waits: CGS at range 1.0 keeps the opening reset and
// zero at 1.9 s each.

#include "SimulatedApplication.h"
#include "SimulatedMeter.h"

#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "profile/ProfileMath.h"
#include "profile/ProfileSetupDialog.h"
#include "profile/ProfileWindow.h"
#include "sample/DataGrid.h"
#include "support/FakePlatform.h"
#include "support/Fakes.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The core reads 30 above the air; the zero drifts by 30 a minute (0.5 a
// second) from the moment the meter is zeroed; no noise, so every figure can
// be worked out from the readings shown. Four core readings, then the air.
const QStringList SimulatorOptions { QStringLiteral("--sample"), QStringLiteral("30"),
    QStringLiteral("--pattern"), QStringLiteral("ssssa"), QStringLiteral("--drift"),
    QStringLiteral("30"), QStringLiteral("--verbose") };
constexpr double CoreSus = 30.0;
constexpr int Readings = 4;
// Between the readings, so the drift grows from one to the next.
constexpr int PauseMs = 400;

template <typename T> T *in(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

double number(const QString &text)
{
    return QLocale::c().toDouble(text);
}

} // namespace

class ProfileEndToEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void coreLoggedThroughSimulatedMeter();
};

void ProfileEndToEndTest::coreLoggedThroughSimulatedMeter()
{
    SimulatedMeter sim(SimulatorOptions);
    QVERIFY(sim.started());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    SimulatedApplication app(sim.device());
    FakePlatform &fakes = app.fakes;
    AppState &state = fakes.state;
    ScriptedPrompter &prompter = fakes.prompter;
    QVERIFY(app.showWindow());
    MainWindow &window = *app.window;

    // File > New Data File > QM5L; the setup: CGS, range 1.0, the diameter
    // correction on, a drift level far above the drift of the run.
    prompter.answer(PromptAnswer::Ok);
    window.menuItem(QStringLiteral("mnuQM5L"))->trigger();
    auto *setup = window.findChild<ProfileSetupDialog *>();
    QVERIFY(setup);
    QTest::keyClicks(in<QLineEdit>(setup, "Refer"), QStringLiteral("Sim core"));
    in<QLineEdit>(setup, "dwl")->setText(QStringLiteral("50"));
    in<QRadioButton>(setup, "OptionU2")->click();
    in<QRadioButton>(setup, "OptionR2")->click();
    in<QRadioButton>(setup, "OptionD2")->click();
    prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QVERIFY(p.text.startsWith(QStringLiteral("Please remove any core from the sensor")));
    });
    in<QPushButton>(setup, "Command5")->click();
    QPointer<ProfileWindow> profile = window.findChild<ProfileWindow *>();
    QVERIFY(profile);
    // The reset and zero run from the event loop: the click has returned with
    // the meter still at work.
    QVERIFY(profile->commandRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!profile->commandsBlocked(), 10000);
    QVERIFY(state.MeterZeroed);
    QCOMPARE(window.portOut(), QStringLiteral("closed"));

    // Four readings at stepping depths, by F9 in the depth box.
    auto *depth = in<QLineEdit>(profile, "Reference");
    QStringList raw;
    for (int i = 0; i < Readings; ++i) {
        QTest::qWait(PauseMs);
        QTest::keyClick(depth, Qt::Key_F9);
        QVERIFY(profile->commandRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!profile->commandsBlocked(), 25000);
        raw << profile->table()->text(i + 1, 1);
        QCOMPARE(window.instructions(),
            QStringLiteral("Measurement completed (Meter value ") + raw.last() + QLatin1Char(')'));
    }
    QCOMPARE(depth->text(), QStringLiteral("100"));
    // The readings carry the drift: each above the core's own value, climbing.
    for (int i = 0; i < Readings; ++i) {
        QVERIFY2(number(raw.at(i)) > CoreSus, qPrintable(raw.join(' ')));
        if (i > 0)
            QVERIFY2(number(raw.at(i)) > number(raw.at(i - 1)), qPrintable(raw.join(' ')));
    }
    QVERIFY(state.UncorrectedReadings);

    // Apply Corrections by F10: one air reading, every row corrected.
    const double baseline = state.BaselineTime;
    QTest::qWait(PauseMs);
    prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.text, QStringLiteral("Remove core from sensor and click OK."));
    });
    QTest::keyClick(depth, Qt::Key_F10);
    QVERIFY(profile->commandRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!profile->commandsBlocked(), 25000);
    QCOMPARE(window.instructions(),
        QStringLiteral("Air reading completed, drift and diameter correction applied"));
    const double air = double(state.NewAir);
    QVERIFY2(air > 1.0, qPrintable(QString::number(air))); // the zero has drifted
    QCOMPARE(state.BaselineTime, state.NewAirTime);
    const double k = ProfileMath::diameterFactor(100, 125);
    QStringList corrected;
    for (int i = 0; i < Readings; ++i) {
        // The interpolation by hand: the air at the reading's own time, on the
        // line from 0 at the zero to the air reading.
        const double t = profile->model().readingTime(i + 1);
        const float c = float(air * (t - baseline) / (state.NewAirTime - baseline));
        const double drifted
            = number(NumberText::format(number(raw.at(i)) - double(c), ReadingFormat, "."));
        const QString expected = NumberText::format(drifted / k, ReadingFormat, ".");
        corrected << profile->table()->text(i + 1, 1);
        QCOMPARE(corrected.last(), expected);
        QCOMPARE(profile->rowMark(i + 1), ProfileMath::RowMark::Corrected);
        // Near the core's own value: only the drift between the meter's zero
        // and the end of its wait (1.9 s at most, 0.95) is not in the line.
        QVERIFY2(qAbs(drifted - CoreSus) <= 1.0, qPrintable(raw.at(i) + " " + expected));
    }

    // File > Save, checked whole.
    const QString path = dir.filePath(QStringLiteral("sim core.sus"));
    fakes.files.saveAnswers.enqueue(path);
    const QDateTime before = QDateTime::currentDateTime();
    window.menuItem(QStringLiteral("mnuSave"))->trigger();
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(state.DataSaved);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const QRegularExpressionMatch stamp
        = QRegularExpression(QStringLiteral("\r\n\"(\\d\\d-\\d\\d-\\d\\d\\d\\d \\d\\d:\\d\\d)\""))
              .match(QString::fromLatin1(bytes));
    QVERIFY(stamp.hasMatch());
    const QString written = stamp.captured(1);
    QVERIFY(written == before.toString(QStringLiteral("dd-MM-yyyy hh:mm"))
        || written == after.toString(QStringLiteral("dd-MM-yyyy hh:mm")));
    const QByteArray hyphens
        = "\"--------------------------------------------------------------\"\r\n";
    QByteArray expected = "\"Kestrand Instruments Ferrodex File\"\r\n" + hyphens + "\""
        + written.toLatin1() + "\",\"" + path.toUtf8() + "\",\"Ferrodex 32/2.44\"\r\n" + hyphens
        + "\"Sim core\"\r\n" + hyphens
        + "\"Sensor\",\"QM5L\"\r\n\"Range\",\"1\"\r\n\"Units\",\"CGS\"\r\n\"Drift "
          "Limit\",\"50\"\r\n"
          "\"DiameterCorrection\",\"1\"\r\n\"Core Diameter\",\"100\"\r\n"
          "\"Sensor Diameter\",\"125\"\r\n\"Interval\",\"25\"\r\n\"IntervalUnits\",\"mm\"\r\n"
        + hyphens + "\"Depth\",\"Value\"\r\n";
    for (int i = 0; i < Readings; ++i)
        expected
            += "\"" + QByteArray::number(25 * i) + "\",\"" + corrected.at(i).toLatin1() + "\"\r\n";
    QCOMPARE(bytes, expected);

    // Close: every window goes, the menus are back at their start.
    in<QPushButton>(profile, "Command3")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!profile);
    QVERIFY(window.openWindows().isEmpty());
    QVERIFY(!window.dataSetWindow());

    // The meter received the opening reset and zero, then "T" and "MR" for each
    // reading and the air reading, and nothing else.
    QStringList commands { QStringLiteral("TR"), QStringLiteral("ZR") };
    for (int i = 0; i <= Readings; ++i)
        commands << QStringLiteral("T") << QStringLiteral("MR");
    QStringList received;
    const QString marker = QStringLiteral("command ");
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            received.clear();
            for (const QString &line : sim.log().split(QLatin1Char('\n')))
                if (line.startsWith(marker))
                    received << line.mid(marker.size());
            return received == commands;
        }(),
        5000);
    QCOMPARE(fakes.busy.depth, 0);
    QCOMPARE(prompter.pending(), 0);
    qInfo("raw %s, air %.1f, corrected %s", qPrintable(raw.join(' ')), air,
        qPrintable(corrected.join(' ')));
}

QTEST_MAIN(ProfileEndToEndTest)
#include "tst_profileendtoend.moc"
