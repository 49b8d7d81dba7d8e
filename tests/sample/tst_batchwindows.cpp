// What the three batch windows (QM5T, QM5D, QM5F) do alike, run for each of
// them: opening, the zero that a window never reports when it failed, the table's
// growth and scrolling, the overwrite question, cancelled measurements, the
// 1500-sample limit, the range options and Close with its unsaved-data question;
// the window's zeros run as meter jobs.

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "dataset/DataSetModel.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/BatchMeasureWindow.h"
#include "sample/BatchSetupDialog.h"
#include "sample/DataGrid.h"
#include "support/BatchBench.h"
#include "support/FileContent.h"
#include "support/WindowChecks.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

const QString StartState = QStringLiteral("111100000");
const QString DataState = QStringLiteral("000011110");

// A sensor's window as these tests see it.
struct Sensor {
    QString code;
    int columns;
    // The column of a new reading (QM5D: LF, where every window starts).
    int readingColumn;
    // The line breaks of the two messages the sensors word differently.
    QString maximumText;
};

Sensor sensor(const QString &code)
{
    const QString twins = QStringLiteral(
        "Maximum number of samples (1500) reached.\r\nSave your data and start a new file to "
        "continue.");
    if (code == SensorCode::QM5T)
        return { code, 2, 1,
            QStringLiteral("Maximum number of samples (1500) reached.\r\rSave your data and start "
                           "a new file to continue.") };
    if (code == SensorCode::QM5D)
        return { code, 5, 2, twins };
    return { code, 3, 2, twins };
}

void sensors()
{
    QTest::addColumn<QString>("code");
    for (const QString &code : { SensorCode::QM5T, SensorCode::QM5D, SensorCode::QM5F })
        QTest::newRow(qPrintable(code)) << code;
}

// The batch windows of one sensor on the fakes, measured values taken without
// confirmation: volume-specific QM5D with a 10 ml bottle (values unchanged),
// QM5F at a full 25 mm (factor 0.99998), no container corrections.
struct Bench : BatchBench {
    Sensor s;

    explicit Bench(const QString &code)
        : s(sensor(code))
    {
        state.AvgConfirm = false;
        state.Com = 3;
        state.ContainerVolume = 10;
        makeWindow();
    }
    ~Bench()
    {
        QCOMPARE(prompter.pending(), 0);
        QCOMPARE(busy.depth, 0);
    }

    // New Data File through the setup dialog (and the QM5D volume dialog) to an
    // open measurement window.
    BatchMeasureWindow *openBatch(const QString &reference = QStringLiteral("B1"))
    {
        BatchSetupDialog *dialog = newDataFile(s.code);
        in<QLineEdit>(dialog, "Refer")->setText(reference);
        if (s.code == SensorCode::QM5D)
            onCorrectionDialogs({ [](QDialog &d) {
                d.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
            } });
        prompter.answer(PromptAnswer::Ok); // remove any sample
        in<QPushButton>(dialog, "Command5")->click();
        return measure();
    }

    // Opens a batch, the meter's jobs held from the zero that `command` starts
    // on: "open" (the opening reset and zero), "offer" (Start Measurement
    // while the meter is not zeroed, the zero accepted), "OptionR2" (range 1.0)
    // or "OptionF1" (QM5D: HF). Returns once the command has returned.
    BatchMeasureWindow *startHeldZero(const QString &command)
    {
        if (command == QLatin1String("open")) {
            meter.holdJobs = true;
            return openBatch();
        }
        range() = 0.1f;
        BatchMeasureWindow *m = openBatch();
        meter.calls.clear();
        meter.holdJobs = true;
        if (command == QLatin1String("offer")) {
            state.MeterZeroed = false;
            prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
                QVERIFY(p.text.startsWith(QStringLiteral(
                    "The meter should be reset to zero before taking further measurements.")));
            });
            start(QStringLiteral("S1"));
        } else {
            prompter.answer(PromptAnswer::Ok); // the switch turned
            in<QRadioButton>(qPrintable(command))->click();
        }
        return m;
    }

    // A data set of `count` measured rows read from a file.
    BatchMeasureWindow *openFile(int count)
    {
        state.ActiveSensor = s.code;
        state.MeasurementCount = qint16(count);
        std::vector<std::array<QString, 5>> rows(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i) {
            auto &row = rows[size_t(i - 1)];
            row[0] = QStringLiteral("R%1").arg(i);
            row[size_t(s.readingColumn)] = QStringLiteral("1.0");
        }
        window->session().load(fileContent(s.code, rows));
        return measure();
    }

    QString reading(int row) const { return table()->text(row, s.readingColumn); }

    // The sensor's range setting.
    float &range()
    {
        if (s.code == SensorCode::QM5T)
            return state.QM5TRange;
        return s.code == SensorCode::QM5D ? state.QM5DRange : state.QM5FRange;
    }
};

} // namespace

class BatchWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowOpens_data() { sensors(); }
    void windowOpens();
    void failedZeroIsNeverReported_data();
    void failedZeroIsNeverReported();
    void tableGrowsAndScrolls_data() { sensors(); }
    void tableGrowsAndScrolls();
    void overwriteQuestion_data() { sensors(); }
    void overwriteQuestion();
    void cancelledMeasurementKeepsReference_data() { sensors(); }
    void cancelledMeasurementKeepsReference();
    void emptyReference_data() { sensors(); }
    void emptyReference();
    void rangeChange_data();
    void rangeChange();
    void closeAsksAboutUnsavedData_data() { sensors(); }
    void closeAsksAboutUnsavedData();
    void maximumOfSamples_data() { sensors(); }
    void maximumOfSamples();
    void fullFileMeasuresOnlyKnownReferences_data() { sensors(); }
    void fullFileMeasuresOnlyKnownReferences();
    void openedFromFile_data();
    void openedFromFile();
    void deletedDuringOpeningZero_data() { sensors(); }
    void deletedDuringOpeningZero();
    void zeroRunsAsJob_data();
    void zeroRunsAsJob();
    void goneWhileZeroRuns_data();
    void goneWhileZeroRuns();
};

void BatchWindowsTest::windowOpens()
{
    QFETCH(QString, code);
    Bench b(code);
    b.meter.secondsPerCall = 3;
    b.clock.set(100);
    b.state.ContainerMode = true;
    b.state.DataSaved = false;
    BatchMeasureWindow *m = b.openBatch(QStringLiteral("Core 7"));
    QVERIFY(m && m->isVisible() && m->isEnabled());
    QCOMPARE(m->objectName(), QStringLiteral("frm") + code + QStringLiteral("Measure"));
    QCOMPARE(m->windowTitle(), code + QStringLiteral(" Batch Core 7"));
    BatchSetupDialog *setup = b.setup();
    QCOMPARE(setup->objectName(), QStringLiteral("frm") + code + QStringLiteral("Setup"));
    QVERIFY(!setup->isVisible());
    QCOMPARE(b.window->openWindows(), (QList<QWidget *> { setup, m }));
    QCOMPARE(b.window->dataSetWindow(), static_cast<DataSetWindow *>(m));
    verifyDataSetWindow(*setup, *b.window);
    verifyDataSetWindow(*m, *b.window);
    QCOMPARE(b.menus(), DataState);
    QCOMPARE(b.meter.calls, (QStringList { "reset", "zero" }));
    QCOMPARE(b.state.BaselineAir, 0.0f);
    QCOMPARE(b.state.BaselineTime, 106.0);
    QVERIFY(b.state.MeterZeroed);
    QVERIFY(!b.state.ContainerMode);
    QVERIFY(b.state.DataSaved);
    QCOMPARE(b.state.ActiveSensor, code);
    QCOMPARE(b.window->instructions(), QString());
    // All settings were saved as the window opened.
    QCOMPARE(b.settings.values.value(code + QStringLiteral("DriftLimit")), QStringLiteral("5"));
    QCOMPARE(b.table()->rows(), 8);
    QCOMPARE(b.table()->columnCount(), b.s.columns);
    QCOMPARE(b.table()->text(0, 0), QStringLiteral("Sample"));
    QCOMPARE(b.in<QLabel>("Label9")->text(), QStringLiteral("SI"));
    QVERIFY(b.in<QRadioButton>("OptionR2")->isChecked());
    QCOMPARE(b.in<QLineEdit>("Reference")->maxLength(), 25);
    QCOMPARE(m->focusWidget(), b.in<QLineEdit>("Reference"));
    auto *start = b.in<QPushButton>("Command2");
    QCOMPARE(start->text(), QStringLiteral("Start &Measurement (F9)"));
    QVERIFY(start->isDefault());
    QCOMPARE(b.in<QPushButton>("Command3")->text(), QStringLiteral("&Close"));

    // F9 from any box of the window starts a measurement.
    b.onAverageDialog(b.measuring(4.0));
    auto *reference = b.in<QLineEdit>("Reference");
    reference->setText(QStringLiteral("S1"));
    QTest::keyClick(reference, Qt::Key_F9);
    QCOMPARE(b.reading(1), QStringLiteral("4.0"));
    QCOMPARE(m->model().numberForm(1, b.s.readingColumn), QStringLiteral("4.0"));
    QVERIFY(!b.state.DataSaved);
    QCOMPARE(reference->text(), QString());
}

void BatchWindowsTest::failedZeroIsNeverReported_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("resetFails");
    for (const QString &code : { SensorCode::QM5T, SensorCode::QM5D, SensorCode::QM5F }) {
        QTest::newRow(qPrintable(code + QStringLiteral(", reset fails"))) << code << true;
        QTest::newRow(qPrintable(code + QStringLiteral(", zero fails"))) << code << false;
    }
}

// A reset or zero that failed has been reported by the meter. The window goes
// on, but it never sets a zero baseline, MeterZeroed or a "Range now set" status
// after it, so the next Start Measurement offers the zero again.
void BatchWindowsTest::failedZeroIsNeverReported()
{
    QFETCH(QString, code);
    QFETCH(bool, resetFails);
    Bench b(code);
    b.state.BaselineAir = 7;
    b.state.BaselineTime = 20;
    b.clock.set(100);
    b.meter.resetFails = resetFails;
    b.meter.zeroFails = !resetFails;
    const QStringList failedCalls
        = resetFails ? QStringList { "reset" } : QStringList { "reset", "zero" };

    BatchMeasureWindow *m = b.openBatch();
    QVERIFY(m && m->isEnabled());
    QCOMPARE(b.meter.calls, failedCalls);
    QVERIFY(!b.state.MeterZeroed);
    QCOMPARE(b.state.BaselineAir, 7.0f);
    QCOMPARE(b.state.BaselineTime, 20.0);
    QCOMPARE(b.menus(), DataState);
    // The status line is not cleared over the meter's report.
    QCOMPARE(b.window->instructions(), code + QStringLiteral(" sensor set up"));

    // A range change whose zero fails: the switch was turned, so the range
    // holds, but nothing says the meter was zeroed.
    b.meter.calls.clear();
    b.meter.resetFails = false;
    b.meter.zeroFails = true;
    b.window->setInstructions(QString());
    b.prompter.answer(PromptAnswer::Ok);
    b.in<QRadioButton>("OptionR1")->click();
    QCOMPARE(b.meter.calls, QStringList { "zero" });
    QCOMPARE(b.range(), 0.1f);
    QVERIFY(b.in<QRadioButton>("OptionR1")->isChecked());
    QVERIFY(!b.state.MeterZeroed);
    QCOMPARE(b.state.BaselineAir, 7.0f);
    QCOMPARE(b.window->instructions(), QString());
    QVERIFY(m->isEnabled());

    // Start Measurement offers the zero; when it fails again nothing is
    // measured and the offer stands.
    b.meter.calls.clear();
    const QString offer = b.s.code == SensorCode::QM5T
        ? QStringLiteral("The meter should be reset to zero before taking further "
                         "measurements.\r\rPlease remove any sample and select OK to zero the "
                         "meter\r\ror Cancel to continue without resetting zero.")
        : QStringLiteral("The meter should be reset to zero before taking further "
                         "measurements.\r\n\r\nPlease remove any sample and select OK to zero "
                         "the meter\r\n\r\nor Cancel to continue without resetting zero.");
    b.prompter.answer(PromptAnswer::Ok, [&](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text, offer);
    });
    b.onAverageDialog([](AveragedMeasurementDialog &) { QFAIL("no measurement expected"); });
    b.start(QStringLiteral("S1"));
    QCOMPARE(b.meter.calls, (QStringList { "reset", "zero" }));
    QVERIFY(!b.state.MeterZeroed);
    QCOMPARE(b.state.BaselineTime, 20.0);
    QCOMPARE(b.state.MeasurementCount, qint16(0));
    QVERIFY(m->isEnabled());

    // Once the meter answers, the same offer zeroes it.
    b.meter.zeroFails = false;
    b.clock.set(130);
    b.prompter.answer(PromptAnswer::Ok, [&](const Prompt &p) { QCOMPARE(p.text, offer); });
    b.start(QStringLiteral("S1"));
    QVERIFY(b.state.MeterZeroed);
    QCOMPARE(b.state.BaselineAir, 0.0f);
    QCOMPARE(b.state.BaselineTime, 130.0);
    b.measureSample(QStringLiteral("S1"), 2.0);
    QCOMPARE(b.reading(1), QStringLiteral("2.0"));
}

void BatchWindowsTest::tableGrowsAndScrolls()
{
    QFETCH(QString, code);
    Bench b(code);
    b.openBatch();
    for (int i = 1; i <= 6; ++i)
        b.measureSample(QStringLiteral("S%1").arg(i), i);
    QCOMPARE(b.table()->rows(), 8);
    QCOMPARE(b.table()->topRow(), 1);
    b.measureSample(QStringLiteral("S7"), 7);
    QCOMPARE(b.state.MeasurementCount, qint16(7));
    QCOMPARE(b.table()->rows(), 9);
    QCOMPARE(b.table()->topRow(), 2);
    b.measureSample(QStringLiteral("S8"), 8);
    QCOMPARE(b.table()->rows(), 10);
    QCOMPARE(b.table()->topRow(), 3);
    QCOMPARE(b.reading(8), QStringLiteral("8.0"));
    QCOMPARE(b.table()->text(9, 0), QString());

    // A sample listed already: the QM5T and QM5D scroll it to the top before
    // the question, the QM5F leaves the table where it is.
    const int expectedTop = code == SensorCode::QM5F ? 3 : 2;
    b.prompter.answer(PromptAnswer::Cancel,
        [&b, expectedTop](const Prompt &) { QCOMPARE(b.table()->topRow(), expectedTop); });
    b.start(QStringLiteral("S2"));
    QCOMPARE(b.state.MeasurementCount, qint16(8));
}

void BatchWindowsTest::overwriteQuestion()
{
    QFETCH(QString, code);
    Bench b(code);
    b.openBatch();
    b.measureSample(QStringLiteral("A"), 1.0);
    b.measureSample(QStringLiteral("B"), 2.0);
    const QString question = code == SensorCode::QM5D
        ? QStringLiteral("Overwrite existing LF measurement for A?")
        : QStringLiteral("Overwrite existing measurement for A?");
    auto check = [&question](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text, question);
        QCOMPARE(p.buttons, PromptButtons::OkCancel);
        QCOMPARE(p.defaultButton, PromptAnswer::Cancel);
    };
    // Cancel keeps the row and the reference.
    b.prompter.answer(PromptAnswer::Cancel, check);
    b.onAverageDialog([](AveragedMeasurementDialog &) { QFAIL("no measurement expected"); });
    b.start(QStringLiteral("A"));
    QCOMPARE(b.reading(1), QStringLiteral("1.0"));
    QCOMPARE(b.in<QLineEdit>("Reference")->text(), QStringLiteral("A"));
    QCOMPARE(b.measure()->focusWidget(), b.in<QLineEdit>("Reference"));
    QVERIFY(b.measure()->isEnabled());
    QVERIFY(b.in<QPushButton>("Command2")->isEnabled());

    // OK replaces the value in the same row.
    b.prompter.answer(PromptAnswer::Ok, check);
    b.measureSample(QStringLiteral("A"), 3.0);
    QCOMPARE(b.state.MeasurementCount, qint16(2));
    QCOMPARE(b.reading(1), QStringLiteral("3.0"));
    QCOMPARE(b.reading(2), QStringLiteral("2.0"));
    // A reference in other letter case is a new sample.
    b.measureSample(QStringLiteral("a"), 4.0);
    QCOMPARE(b.state.MeasurementCount, qint16(3));
}

void BatchWindowsTest::cancelledMeasurementKeepsReference()
{
    QFETCH(QString, code);
    Bench b(code);
    BatchMeasureWindow *m = b.openBatch();
    b.measureSample(QStringLiteral("C 1"), std::nullopt);
    QCOMPARE(b.window->instructions(), QStringLiteral("No measurement made"));
    QCOMPARE(b.state.MeasurementCount, qint16(1));
    QCOMPARE(b.table()->text(1, 0), QStringLiteral("C 1"));
    QCOMPARE(b.reading(1), QString());
    QVERIFY(b.state.DataSaved);
    QVERIFY(m->isEnabled());
    QCOMPARE(m->focusWidget(), b.in<QPushButton>("Command2"));
    QCOMPARE(b.in<QLineEdit>("Reference")->text(), QStringLiteral("C 1"));

    // The same reference again fills the same row; the QM5T asks first, the
    // twins only when the row holds a value.
    if (code == SensorCode::QM5T)
        b.prompter.answer(PromptAnswer::Ok);
    b.measureSample(QStringLiteral("C 1"), 4.0);
    QCOMPARE(b.state.MeasurementCount, qint16(1));
    QCOMPARE(b.reading(1), QStringLiteral("4.0"));
    QVERIFY(!b.state.DataSaved);
}

void BatchWindowsTest::emptyReference()
{
    QFETCH(QString, code);
    Bench b(code);
    BatchMeasureWindow *m = b.openBatch();
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QCOMPARE(p.text, QStringLiteral("Enter sample reference before starting measurements"));
    });
    b.in<QPushButton>("Command2")->click();
    QVERIFY(m->isEnabled());
    QCOMPARE(m->focusWidget(), b.in<QLineEdit>("Reference"));
    QCOMPARE(b.state.MeasurementCount, qint16(0));
}

void BatchWindowsTest::rangeChange_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("one"); // "1.0" as the range texts show it
    QTest::addColumn<QString>("tenth");
    QTest::newRow("QM5T, comma screen: the period stays") << "QM5T"
                                                          << ","
                                                          << "1.0"
                                                          << "0.1";
    QTest::newRow("QM5D") << "QM5D"
                          << "."
                          << "1.0"
                          << "0.1";
    QTest::newRow("QM5D, comma screen") << "QM5D"
                                        << ","
                                        << "1,0"
                                        << "0,1";
    QTest::newRow("QM5F, comma screen") << "QM5F"
                                        << ","
                                        << "1,0"
                                        << "0,1";
}

void BatchWindowsTest::rangeChange()
{
    QFETCH(QString, code);
    QFETCH(QString, screen);
    QFETCH(QString, one);
    QFETCH(QString, tenth);
    Bench b(code);
    b.state.DecimalSeparatorScreen = screen;
    float &range = b.range();
    range = 0.1f;
    BatchMeasureWindow *m = b.openBatch();
    auto *r1 = b.in<QRadioButton>("OptionR1");
    auto *r2 = b.in<QRadioButton>("OptionR2");
    QVERIFY(r1->isChecked());
    QCOMPARE(r1->text(), QStringLiteral("0") + screen + QStringLiteral("1"));
    QCOMPARE(r2->text(), QStringLiteral("1") + screen + QStringLiteral("0"));
    b.measureSample(QStringLiteral("S1"), 5.0);
    b.meter.calls.clear();
    b.clock.set(50);

    // The current range: nothing happens.
    r1->click();
    QVERIFY(b.meter.calls.isEmpty());

    const QString prompt = QStringLiteral("Remove sample from sensor and set Range switch on meter "
                                          "to ")
        + one + QStringLiteral("\r\nThen press OK.  Zero will be reset.");
    b.prompter.answer(PromptAnswer::Cancel, [&](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text, prompt);
        QVERIFY(!m->isEnabled());
    });
    r2->click();
    QVERIFY(r1->isChecked() && !r2->isChecked());
    QCOMPARE(range, 0.1f);
    QCOMPARE(b.window->instructions(), QStringLiteral("Range still x") + tenth);
    QVERIFY(b.meter.calls.isEmpty());
    QVERIFY(m->isEnabled());

    b.prompter.answer(PromptAnswer::Ok, [&](const Prompt &p) { QCOMPARE(p.text, prompt); });
    r2->click();
    QVERIFY(r2->isChecked());
    QCOMPARE(range, 1.0f);
    QCOMPARE(b.meter.calls, QStringList { "zero" });
    QCOMPARE(b.state.BaselineTime, 50.0);
    QVERIFY(b.state.MeterZeroed);
    QCOMPARE(b.window->instructions(), QStringLiteral("Range now set to x") + one);
    QCOMPARE(m->focusWidget(), b.in<QLineEdit>("Reference"));
    // Readings already listed stay as they are.
    QCOMPARE(b.reading(1), QStringLiteral("5") + screen + QStringLiteral("0"));

    b.prompter.answer(PromptAnswer::Ok, [&](const Prompt &p) {
        QVERIFY(p.text.contains(QStringLiteral("meter to ") + tenth + QStringLiteral("\r\n")));
    });
    r1->click();
    QCOMPARE(range, 0.1f);
    QCOMPARE(b.window->instructions(), QStringLiteral("Range now set to x") + tenth);
    QCOMPARE(b.menus(), DataState);
}

void BatchWindowsTest::closeAsksAboutUnsavedData()
{
    QFETCH(QString, code);
    Bench b(code);
    QPointer<BatchMeasureWindow> m = b.openBatch();
    QPointer<BatchSetupDialog> setup = b.setup();
    b.measureSample(QStringLiteral("A"), 1.0);

    b.prompter.answer(PromptAnswer::No, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text,
            QStringLiteral("You have unsaved data.\n\nAre you sure you want to close this and "
                           "lose all unsaved changes?"));
        QCOMPARE(p.buttons, PromptButtons::YesNo);
        QCOMPARE(p.defaultButton, PromptAnswer::No);
    });
    b.in<QPushButton>("Command3")->click();
    b.deleteClosed();
    QVERIFY(m && m->isVisible());
    QVERIFY(setup);
    QVERIFY(b.window->closeCancelled());
    QCOMPARE(b.menus(), DataState);

    // Escape is Close.
    b.prompter.answer(PromptAnswer::Yes);
    QTest::keyClick(b.in<QLineEdit>("Reference"), Qt::Key_Escape);
    b.deleteClosed();
    QVERIFY(!m);
    QVERIFY(!setup);
    QCOMPARE(b.menus(), StartState);
    QVERIFY(b.window->openWindows().isEmpty());
    QVERIFY(!b.window->dataSetWindow());
    QCOMPARE(b.state.ActiveSensor, QString());
}

void BatchWindowsTest::maximumOfSamples()
{
    QFETCH(QString, code);
    Bench b(code);
    BatchMeasureWindow *m = b.openFile(MaxRows - 1);
    QCOMPARE(b.table()->rows(), MaxRows + 1);
    b.state.MeterZeroed = true;
    b.prompter.answer(PromptAnswer::Ok, [&b](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text, b.s.maximumText);
        QCOMPARE(p.buttons, PromptButtons::Ok);
    });
    b.measureSample(QStringLiteral("Last"), 9.0);
    QCOMPARE(b.state.MeasurementCount, qint16(MaxRows));
    QCOMPARE(b.table()->rows(), MaxRows + 2);
    QCOMPARE(b.table()->topRow(), MaxRows - 5);
    QCOMPARE(b.reading(MaxRows), QStringLiteral("9.0"));
    QVERIFY(!b.in<QPushButton>("Command2")->isEnabled());
    QCOMPARE(b.window->instructions(), QStringLiteral("Maximum number of samples reached"));
    // Start Measurement and F9 do nothing more.
    const int calls = b.meter.calls.size();
    QTest::keyClick(b.in<QLineEdit>("Reference"), Qt::Key_F9);
    m->startMeasurement();
    QCOMPARE(b.meter.calls.size(), calls);
    QCOMPARE(b.menus(), DataState);
}

void BatchWindowsTest::fullFileMeasuresOnlyKnownReferences()
{
    // A file that already holds 1500 samples: each of them can be measured
    // again (a QM5D batch still needs its other frequency), a new reference has
    // no row left.
    QFETCH(QString, code);
    Bench b(code);
    b.openFile(MaxRows);
    b.state.MeterZeroed = true;
    QVERIFY(b.in<QPushButton>("Command2")->isEnabled());
    QCOMPARE(b.window->instructions(), QStringLiteral("Maximum number of samples reached"));

    b.prompter.answer(PromptAnswer::Ok, [&b](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text, b.s.maximumText);
    });
    const int calls = b.meter.calls.size();
    b.onAverageDialog(
        [](AveragedMeasurementDialog &) { QFAIL("no row is left for a new sample"); });
    b.start(QStringLiteral("New"));
    QCOMPARE(b.meter.calls.size(), calls);
    QCOMPARE(b.state.MeasurementCount, qint16(MaxRows));

    b.prompter.answer(PromptAnswer::Ok); // overwrite the reading of R7
    b.onAverageDialog(b.measuring(9.0));
    b.in<QLineEdit>("Reference")->setText(QStringLiteral("R7"));
    // The file's rows hold no fill height.
    if (code == SensorCode::QM5F)
        b.in<QLineEdit>("SFill")->setText(QStringLiteral("25"));
    b.in<QPushButton>("Command2")->click();
    QCOMPARE(b.reading(7), QStringLiteral("9.0"));
    QCOMPARE(b.state.MeasurementCount, qint16(MaxRows));
}

void BatchWindowsTest::openedFromFile_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    for (const QString &code : { SensorCode::QM5T, SensorCode::QM5D, SensorCode::QM5F }) {
        QTest::newRow(qPrintable(code + QStringLiteral(", 3 samples"))) << code << 3 << 8;
        QTest::newRow(qPrintable(code + QStringLiteral(", 10 samples"))) << code << 10 << 12;
    }
}

void BatchWindowsTest::openedFromFile()
{
    QFETCH(QString, code);
    QFETCH(int, count);
    QFETCH(int, rows);
    Bench b(code);
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    b.state.BatchReference = QStringLiteral("From file");
    b.state.MeterZeroed = true;
    BatchMeasureWindow *m = b.openFile(count);
    QVERIFY(m && m->isVisible());
    QVERIFY(b.setup() && !b.setup()->isVisible());
    QCOMPARE(b.window->openWindows(), (QList<QWidget *> { b.setup(), m }));
    QCOMPARE(b.table()->rows(), rows);
    QCOMPARE(b.table()->text(1, 0), QStringLiteral("R1"));
    QCOMPARE(b.reading(1), QStringLiteral("1,0"));
    QCOMPARE(m->model().numberForm(1, b.s.readingColumn), QStringLiteral("1.0"));
    QCOMPARE(b.table()->text(count, 0), QStringLiteral("R%1").arg(count));
    QCOMPARE(b.table()->text(count + 1, 0), QString());
    QVERIFY(!b.state.MeterZeroed);
    QVERIFY(b.state.DataSaved);
    QVERIFY(b.meter.calls.isEmpty());
    QVERIFY(b.settings.values.isEmpty());
    QCOMPARE(m->windowTitle(), code + QStringLiteral(" Batch From file"));
    QCOMPARE(b.menus(), DataState);
}

void BatchWindowsTest::deletedDuringOpeningZero()
{
    // The meter's waits handle events: the window may be gone when the zero
    // returns.
    QFETCH(QString, code);
    Bench b(code);
    b.meter.duringCall = [&b](const QString &call) {
        if (call == QLatin1String("zero"))
            delete b.measure();
    };
    b.openBatch();
    QVERIFY(!b.measure());
    QVERIFY(!b.window->dataSetWindow());
}

void BatchWindowsTest::zeroRunsAsJob_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<QStringList>("calls");
    // The status line once the zero has ended.
    QTest::addColumn<QString>("status");
    const QStringList resetZero { "reset", "zero" };
    const QString refused
        = QStringLiteral("The data set cannot be closed until the meter has finished.");
    for (const QString &code : { SensorCode::QM5T, SensorCode::QM5D, SensorCode::QM5F })
        QTest::addRow("%s opening reset and zero", qPrintable(code))
            << code << "open"
            << "OpeningZero" << resetZero << "";
    QTest::newRow("QM5T zero offered by Start Measurement")
        << "QM5T"
        << "offer"
        << "OfferedZero" << resetZero << refused;
    QTest::newRow("QM5F range change")
        << "QM5F"
        << "OptionR2"
        << "RangeZero" << QStringList { "zero" } << "Range now set to x1.0";
    QTest::newRow("QM5D frequency change")
        << "QM5D"
        << "OptionF1"
        << "FrequencyZero" << QStringList { "zero" } << "HF now set";
}

void BatchWindowsTest::zeroRunsAsJob()
{
    // Each zero starts a job and returns at once: the command has returned
    // while the meter has not answered (a blocking call would have answered
    // inside it, and the bench's meter refuses blocking calls). Meanwhile the
    // window is in the zero's phase, disabled, Start Measurement does nothing
    // and Close is refused, saying why; the job's end carries the command on.
    QFETCH(QString, code);
    QFETCH(QString, command);
    QFETCH(QString, phase);
    QFETCH(QStringList, calls);
    QFETCH(QString, status);
    Bench b(code);
    b.clock.set(40);
    BatchMeasureWindow *m = b.startHeldZero(command);
    QVERIFY(m);
    QVERIFY(b.meter.calls.isEmpty());
    const qsizetype prompts = b.prompter.asked.size();
    QStringList seen;
    while (b.meter.heldJobs() > 0) {
        seen << BatchCommand::phaseName(m->phase());
        QVERIFY(m->commandRunning());
        QVERIFY(!m->isEnabled());
        m->startMeasurement();
        QCOMPARE(b.prompter.asked.size(), prompts);
        QCloseEvent frameClose;
        QCoreApplication::sendEvent(m, &frameClose);
        QVERIFY(!frameClose.isAccepted());
        b.window->menuItem(QStringLiteral("mnuClose"))->trigger();
        b.deleteClosed();
        QVERIFY(b.window->instructions().endsWith(
            QStringLiteral("The data set cannot be closed until the meter has finished.")));
        QVERIFY(b.window->closeCancelled());
        QCOMPARE(b.measure(), m);
        QCOMPARE(b.meter.heldJobs(), 1);
        b.clock.set(b.clock.now() + 10);
        b.meter.finishJob();
    }
    QCOMPARE(seen, QStringList(calls.size(), phase));
    QCOMPARE(b.meter.calls, calls);
    QCOMPARE(m->phase(), BatchCommand::Phase::Idle);
    QVERIFY(!m->commandRunning());
    QVERIFY(m->isEnabled());
    QVERIFY(b.state.MeterZeroed);
    // The baseline starts when the zero ended.
    QCOMPARE(b.state.BaselineTime, b.clock.now());
    QCOMPARE(b.window->instructions(), status);
    QCOMPARE(b.menus(), DataState);
}

void BatchWindowsTest::goneWhileZeroRuns_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("exit"); // Exit chosen, else the window deleted
    QTest::newRow("QM5T opening, window deleted") << "QM5T"
                                                  << "open" << false;
    QTest::newRow("QM5D opening, Exit") << "QM5D"
                                        << "open" << true;
    QTest::newRow("QM5T offered zero, Exit") << "QM5T"
                                             << "offer" << true;
    QTest::newRow("QM5F range change, window deleted") << "QM5F"
                                                       << "OptionR2" << false;
    QTest::newRow("QM5D frequency change, window deleted") << "QM5D"
                                                           << "OptionF1" << false;
}

void BatchWindowsTest::goneWhileZeroRuns()
{
    // A window that goes while its zero job waits is never called back when
    // the job ends (the sanitizer build sees a touch); the job ends with the
    // meter alone, and the busy pointer is off (the bench checks).
    QFETCH(QString, code);
    QFETCH(QString, command);
    QFETCH(bool, exit);
    Bench b(code);
    QPointer<BatchMeasureWindow> m = b.startHeldZero(command);
    QVERIFY(m && m->commandRunning());
    QCOMPARE(b.meter.heldJobs(), 1);
    if (exit) {
        b.trigger("mnuExit");
        // The application's event loop ends and the main window goes with it.
        b.window.reset();
    } else {
        delete m.data();
        QVERIFY(!b.window->dataSetWindow());
    }
    QVERIFY(!m);
    const qsizetype prompts = b.prompter.asked.size();
    while (b.meter.heldJobs() > 0)
        b.meter.finishJob();
    QCOMPARE(b.meter.calls.size(),
        command == QLatin1String("OptionR2") || command == QLatin1String("OptionF1") ? 1 : 2);
    QCOMPARE(b.prompter.asked.size(), prompts);
}

QTEST_MAIN(BatchWindowsTest)
#include "tst_batchwindows.moc"
