// Edge cases of the sample windows where a command meets the application's own
// ends: Exit in the middle of a meter command, and the 1500-value limits.

#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/StatusLine.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/DataGrid.h"
#include "sample/QM5TMeasureWindow.h"
#include "sample/QM5TSetupDialog.h"
#include "sample/SampleWiring.h"
#include "support/FakeMeter.h"
#include "support/FakePlatform.h"
#include "support/Fakes.h"
#include "support/FileContent.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The main window with the sample windows and its own quit function, so Exit
// really ends the application's event loop.
struct Application : FakePlatform {
    FakeMeter meter { &clock };
    std::unique_ptr<MainWindow> window;

    Application()
    {
        state.AvgConfirm = false;
        window = std::make_unique<MainWindow>(appContext());
        installSampleWindows(*window);
        window->setMeter(&meter);
        // The batch windows run every meter command as a job, never in a
        // nested event loop.
        meter.blockingCallsFail = true;
        window->show();
    }

    QM5TMeasureWindow *measure() const { return window->findChild<QM5TMeasureWindow *>(); }

    // New Data File, QM5T, and OK in its setup dialog.
    void openBatch()
    {
        prompter.answer(PromptAnswer::Ok); // connect the meter
        window->menuItem(QStringLiteral("mnuQM5T"))->trigger();
        auto *setup = window->findChild<QM5TSetupDialog *>();
        prompter.answer(PromptAnswer::Ok); // remove any sample
        setup->findChild<QPushButton *>(QStringLiteral("Command5"))->click();
    }

    // A QM5T data set read from a file, with `count` measured rows.
    QM5TMeasureWindow *openFile(int count)
    {
        state.ActiveSensor = SensorCode::QM5T;
        state.MeasurementCount = qint16(count);
        std::vector<std::array<QString, 5>> rows(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i)
            rows[size_t(i - 1)] = { QStringLiteral("R%1").arg(i), QStringLiteral("1.0") };
        window->session().load(fileContent(SensorCode::QM5T, rows));
        return measure();
    }

    void start(const QString &reference)
    {
        measure()->findChild<QLineEdit *>(QStringLiteral("Reference"))->setText(reference);
        measure()->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    }
};

} // namespace

class SampleEdgesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exitDuringMeterCommandEndsApplication();
    void firstAirAfterLastValueKeepsSampleDisabled();
    void newReferenceWhenEveryRowIsTaken();
};

void SampleEdgesTest::exitDuringMeterCommandEndsApplication()
{
    // The reset of a new data set takes seconds and handles events meanwhile;
    // the measurement window refuses to close during it. Exit must still end
    // the application at once rather than close the main window alone and
    // leave the data set's window running without menus.
    Application app;
    bool exitedDuringReset = false;
    app.meter.duringCall = [&](const QString &call) {
        if (call != QLatin1String("reset") || exitedDuringReset)
            return;
        exitedDuringReset = true;
        app.window->menuItem(QStringLiteral("mnuExit"))->trigger();
    };
    // Ends the loop with another code if the application went on after Exit.
    QTimer wentOn;
    wentOn.setSingleShot(true);
    connect(&wentOn, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
    QTimer::singleShot(0, qApp, [&] {
        app.openBatch();
        wentOn.start(0);
    });

    const int code = QCoreApplication::exec();
    wentOn.stop();

    QVERIFY(exitedDuringReset);
    QCOMPARE(code, 0);
    // Exit saved the settings and asked nothing.
    QVERIFY(!app.settings.values.isEmpty());
    QCOMPARE(app.prompter.pending(), 0);
    QCOMPARE(app.prompter.asked.size(), 2);
}

void SampleEdgesTest::firstAirAfterLastValueKeepsSampleDisabled()
{
    FakePlatform fakes;
    AppState &state = fakes.state;
    ScriptedPrompter &prompter = fakes.prompter;
    state.ActiveSensor = SensorCode::QM5T;
    state.AvgConfirm = false;
    RecordingStatusLine status;
    FakeMeter meter { &fakes.clock };
    meter.defaultReading = 1.0;
    meter.secondsPerCall = 1.0;
    AppContext context = fakes.appContext();
    context.status = &status;
    context.meter = &meter;
    AveragedMeasurementDialog dialog(context, { QStringLiteral("S1"), {}, {} });
    dialog.show();
    auto button = [&](const char *name) {
        return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
    };

    for (int i = 0; i < MaxRows; ++i) {
        if (i == MaxRows - 1)
            prompter.answer(PromptAnswer::Ok); // the maximum is reached
        button("Command2")->click();
        button("Command4")->click();
    }
    QCOMPARE(dialog.sampleCount(), MaxRows);
    QVERIFY(!button("Command2")->isEnabled());

    // First Air is still offered, but it must not open a 1501st cycle: the
    // dialog keeps the times of at most 1500 sample readings.
    QVERIFY(button("Command6")->isEnabled());
    button("Command6")->click();
    QVERIFY(!button("Command2")->isEnabled());
    const int calls = meter.calls.size();
    QTest::keyClick(&dialog, Qt::Key_F9);
    dialog.measureSample();
    QCOMPARE(meter.calls.size(), calls);
    QCOMPARE(dialog.sampleCount(), MaxRows);
    QVERIFY(button("Command7")->isEnabled());
    QVERIFY(button("Command3")->isEnabled());
    button("Command3")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.savedValue(), std::optional<float>(0.0f));
    QCOMPARE(prompter.pending(), 0);
}

void SampleEdgesTest::newReferenceWhenEveryRowIsTaken()
{
    // The 1500th row was made for a measurement that was then cancelled: the
    // table is full, but nothing said so yet. A new reference has no row left.
    Application app;
    QM5TMeasureWindow *m = app.openFile(MaxRows - 1);
    app.state.MeterZeroed = true; // no zero offered first
    m->setAverageDialogHook([](AveragedMeasurementDialog &dialog) {
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.cancelMeasurement(); });
    });
    app.start(QStringLiteral("Cancelled"));
    QCOMPARE(app.state.MeasurementCount, qint16(MaxRows));
    QCOMPARE(app.window->instructions(), QStringLiteral("No measurement made"));

    m->setAverageDialogHook(
        [](AveragedMeasurementDialog &) { QFAIL("no row is left for a new sample"); });
    app.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text,
            QStringLiteral("Maximum number of samples (1500) reached.\r\rSave your data and "
                           "start a new file to continue."));
        QCOMPARE(p.buttons, PromptButtons::Ok);
    });
    app.start(QStringLiteral("New"));
    QCOMPARE(app.prompter.pending(), 0);
    QCOMPARE(app.window->instructions(), QStringLiteral("Maximum number of samples reached"));
    QCOMPARE(app.state.MeasurementCount, qint16(MaxRows));
    QCOMPARE(m->table()->text(MaxRows, 0), QStringLiteral("Cancelled"));
    QVERIFY(m->isEnabled());

    // The sample of the last row can still be measured.
    QVERIFY(m->findChild<QPushButton *>(QStringLiteral("Command2"))->isEnabled());
    m->setAverageDialogHook([&app](AveragedMeasurementDialog &dialog) {
        QTimer::singleShot(0, &dialog, [&app, &dialog] {
            app.meter.queue(4.0);
            app.meter.queue(0.0);
            dialog.measureSample();
            dialog.lastAir();
            dialog.saveValue();
        });
    });
    app.prompter.answer(PromptAnswer::Ok); // overwrite the cancelled row
    app.prompter.answer(PromptAnswer::Ok); // the maximum is reached
    app.start(QStringLiteral("Cancelled"));
    QCOMPARE(m->table()->text(MaxRows, 1), QStringLiteral("4.0"));
    QVERIFY(!m->findChild<QPushButton *>(QStringLiteral("Command2"))->isEnabled());
    QCOMPARE(app.prompter.pending(), 0);
}

QTEST_MAIN(SampleEdgesTest)
#include "tst_sampleedges.moc"
