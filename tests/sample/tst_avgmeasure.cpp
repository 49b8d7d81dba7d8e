/*
 * Drives the averaged-measurement dialog through its air, sample and air cycle, and checks the
 * values, labels, button states, prompts and shared state it leaves behind. Bench builds one
 * dialog on the members it inherits from FakePlatform (state, clock, prompter, settings, busy) and
 * on its own fake meter and status line. Each test first queues meter readings, as value and time,
 * and prompt answers in the order the dialog will use them, then clicks buttons by object name and
 * compares the results. Some tests hold the meter's job open to look at the dialog in the middle
 * of a command, or delete it there. One test runs the dialog on the real meter protocol over a
 * scripted serial port.
 */
#include "app/AppState.h"
#include "app/StatusLine.h"
#include "meter/MeterProtocol.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/AvgMeasurePhase.h"
#include "sample/DataGrid.h"
#include "support/FakeMeter.h"
#include "support/FakePlatform.h"
#include "support/FakeTimeline.h"
#include "support/ScriptedSerialPort.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// One averaged-measurement dialog with a scripted meter, prompts and clock.
struct Bench : FakePlatform {
    // Keeps the last instruction text the dialog wrote, so tests can read it back with
    // instructions() and compare it.
    RecordingStatusLine status;
    // Hands out queued readings in order. A reading given a time carries that time, and the meter
    // also moves the shared clock by secondsPerCall on each call, as resetZero shows.
    FakeMeter meter { &clock };
    // Copied from the platform once. The constructor then points its status and meter at this
    // Bench's own members, which are declared, and so built, before it.
    AppContext context = appContext();
    // Held by pointer so that a test can reset it and delete the dialog while a command or prompt
    // is still in progress.
    std::unique_ptr<AveragedMeasurementDialog> dialog;

    // QM5T is the default sensor. The QM5D and QM5F tests pass their own code, which changes the
    // formula, the labels and the error checks.
    explicit Bench(const QString &sensor = SensorCode::QM5T)
    {
        state.ActiveSensor = sensor;
        // Off, so that a cycle is accepted without a confirmation prompt. confirmBox and a few
        // other tests turn it on themselves.
        state.AvgConfirm = false;
        // Readings queued without a time are taken at the clock's time, so a run of such readings
        // has no interval between them.
        clock.set(0);
        context.status = &status;
        context.meter = &meter;
    }

    // The input is the sample name, a weight text and a fill-height text. The tests show the
    // second on the weight label and the third on the fill-height label. An empty name, as in
    // containerMode, gives the container captions.
    AveragedMeasurementDialog &open(const AvgMeasureInput &input = { QStringLiteral("S1"), {}, {} })
    {
        // Replaces any earlier dialog, which destroys it. The dialog reads the context and input
        // while it is being built, so the state must be set before open.
        dialog = std::make_unique<AveragedMeasurementDialog>(context, input);
        // Shown, so that the visibility checks, key clicks and close events act on a real
        // top-level window.
        dialog->show();
        return *dialog;
    }

    // findChild gives null for a name that is not there. Every caller uses a name the dialog
    // defines and does not check the result.
    QPushButton *button(const char *name) const
    {
        return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    QString label(const char *name) const
    {
        // Reads the text straight from the widget, which is the formatted text with the screen
        // decimal separator and one decimal place.
        return dialog->findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    bool labelEnabled(const char *name) const
    {
        return dialog->findChild<QLabel *>(QString::fromLatin1(name))->isEnabled();
    }
    // Row 0 holds the "Values" heading, so the n-th value is at row n.
    DataGrid *table() const { return dialog->findChild<DataGrid *>(QStringLiteral("DataTable")); }
    // The value Save handed back; NaN, equal to no number, when there is none.
    float saved() const { return dialog->savedValue().value_or(qQNaN()); }

    // Each helper clicks a button by its object name. A click on a disabled button does nothing,
    // so a helper used at the wrong moment leaves no trace, and the button strings show why.
    void firstAir() { button("Command6")->click(); }
    void sample() { button("Command2")->click(); }
    void lastAir() { button("Command4")->click(); }
    void save() { button("Command3")->click(); }

    // One accepted cycle: sample `value` on an air of 0 that does not drift.
    void cycle(double value)
    {
        // Consumed in queue order: first by the Sample click, then by Last Air. Queuing them in
        // the other order would swap sample and air.
        meter.queue(value);
        meter.queue(0.0);
        sample();
        lastAir();
    }

    // What a step may change, in one line: the buttons, the three values shown,
    // the table's first value, the status line, the shared cycle fields and the
    // cycle's value.
    QString cycleState() const
    {
        // QString::arg fills the lowest-numbered marker that is left. The six-string call
        // therefore fills %1 to %6, and each later arg must follow in the order %7 to %15, or the
        // fields come out swapped.
        return QStringLiteral("%1 | %2 %3 %4 | %5 | %6 | air %7 at %8, new air %9 at %10, "
                              "drift %11, sample %12 at %13, values %14, enabled %15")
            .arg(buttons(), label("LabelV1"), label("LabelV2"), label("LabelV3"),
                table()->text(1, 0), status.instructions())
            .arg(state.BaselineAir)
            .arg(state.BaselineTime)
            .arg(state.NewAir)
            .arg(state.NewAirTime)
            .arg(state.AirDrift)
            .arg(dialog->cycleValue())
            .arg(state.ReadingTimes[0][0])
            .arg(dialog->sampleCount())
            .arg(dialog->isEnabled());
    }

    // First Air, Sample, Last Air, Save, Reset Zero, Clear All, as 1 and 0.
    QString buttons() const
    {
        QString s;
        // The same order as the column comment in buttonStatesRowByRow, so an expected string such
        // as "110010" reads left to right as First Air through Clear All.
        for (const char *name :
            { "Command6", "Command2", "Command4", "Command3", "Command1", "Command5" })
            s += button(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // The same, as the buttons are set while the whole dialog is disabled.
    QString ownButtons() const
    {
        QString s;
        for (const char *name :
            { "Command6", "Command2", "Command4", "Command3", "Command1", "Command5" })
            s += button(name)->isEnabledTo(dialog.get()) ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
};

} // namespace

// Needed so that QTest::addColumn<Phase> and QFETCH can store and read the enum in the data table.
Q_DECLARE_METATYPE(AvgMeasure::Phase)

class AvgMeasureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openingShowsControls();
    void workedExample();
    void zeroIntervalGivesFiniteValue();
    void singleValueSavesFullPrecision();
    void statisticsFromDisplayedValues();
    void confirmBox();
    // Each _data slot fills a table, and QtTest runs the slot of the same name once per row, with
    // the row's name as the data tag.
    void driftAtLevel_data();
    void driftAtLevel();
    void driftRejectedOnceThenWithinLevel();
    void buttonStatesRowByRow();
    void keysPressButtonsOnlyWhenEnabled();
    void cancelAndEscapeHandBackNoValue();
    void failedReadingIsNotTaken_data();
    void failedReadingIsNotTaken();
    void resetZero();
    void clearAll();
    void failedZeroChangesNothing_data();
    void failedZeroChangesNothing();
    void seventhValueGrowsAndScrollsTable();
    void maximumOfValues();
    void commandsDoNotReenter();
    void frameCloseDuringReadingIsAnswered();
    void deletedDuringCommand();
    void phaseControls_data();
    void phaseControls();
    void stepsReturnWhileTheMeterWorks();
    void noEventLoopForMeterCommands();
    void deletedDuringPrompt();
    void containerMode();
    void qm5dVolumeAndMassSpecific();
    void qm5dWithoutDivisorRefusesValue();
    void qm5fFillFactor();
    void qm5fFillHeightOutsideRange();
    void otherSensor();
    void closesOnlyBySaveOrCancel();
};

void AvgMeasureTest::openingShowsControls()
{
    // The dialog is opened on non-default state, so the checks below show that it reads the
    // baseline and the confirm choice and that it clears the status text left over from before.
    Bench b;
    b.state.BaselineAir = 1.25f;
    b.state.AvgConfirm = true;
    b.status.setInstructions(QStringLiteral("old text"));
    AveragedMeasurementDialog &d = b.open();
    QCOMPARE(d.windowTitle(), QStringLiteral("Measurement for Sample S1"));
    QCOMPARE(b.button("Command6")->text(), QStringLiteral("&First Air (F8)"));
    QCOMPARE(b.button("Command2")->text(), QStringLiteral("&Sample (F9)"));
    QCOMPARE(b.button("Command4")->text(), QStringLiteral("&Last Air (F10)"));
    QCOMPARE(b.button("Command3")->text(), QStringLiteral("Sa&ve Value (F11)"));
    QVERIFY(b.button("Command3")->isDefault());
    QCOMPARE(b.button("Command1")->text(), QStringLiteral("Reset &Zero"));
    QCOMPARE(b.button("Command5")->text(), QStringLiteral("Clear &All"));
    QCOMPARE(b.button("Command7")->text(), QStringLiteral("&Cancel"));
    // On opening only First Air, Sample and Reset Zero are on. No air reading to correct with and
    // no value exist yet.
    QCOMPARE(b.buttons(), QStringLiteral("110010"));
    // A baseline of 1.25 is shown to one decimal as 1.3.
    QCOMPARE(b.label("LabelV1"), QStringLiteral("1.3"));
    QCOMPARE(b.label("LabelV2"), QStringLiteral("-"));
    QCOMPARE(b.label("LabelV3"), QStringLiteral("-"));
    QVERIFY(d.findChild<QCheckBox *>(QStringLiteral("Confirm"))->isChecked());
    // The heading plus room for six values, seven rows, and one more;
    // seventhValueGrowsAndScrollsTable adds rows from there.
    QCOMPARE(b.table()->rows(), 8);
    QCOMPARE(b.table()->text(0, 0), QStringLiteral("Values"));
    for (const char *name : { "NoMeasurements", "Average", "StdDev" }) {
        QCOMPARE(b.label(name), QStringLiteral("-"));
        QVERIFY(!b.labelEnabled(name));
    }
    QCOMPARE(b.label("LabelValue"), QStringLiteral("Value"));
    QCOMPARE(b.label("LabelS1V"), QStringLiteral("SI / 1"));
    QCOMPARE(b.label("LabelS2V"), QStringLiteral("S1"));
    QCOMPARE(b.label("Setting1"), QStringLiteral("Drift warning level set to 5"));
    QCOMPARE(b.status.instructions(), QString());
}

void AvgMeasureTest::workedExample()
{
    // Air 0 at 0 s, sample 50.0 at 10 s, last air 2.0 at 20 s.
    Bench b;
    b.open();
    // The three queued readings are consumed by First Air, Sample and Last Air in this order.
    b.meter.queue(0.0, 0.0);
    b.meter.queue(50.0, 10.0);
    b.meter.queue(2.0, 20.0);
    b.firstAir();
    QCOMPARE(b.status.instructions(), QStringLiteral("Air measurement completed"));
    b.sample();
    QCOMPARE(b.label("LabelV2"), QStringLiteral("50.0"));
    QCOMPARE(b.state.ReadingTimes[0][0], 10.0);
    // The drift of 2.0 over 20 s is interpolated at the sample's 10 s: 0 + 2.0 * 10 / 20 = 1.0,
    // and 50.0 - 1.0 = 49.0.
    b.lastAir();
    QCOMPARE(b.table()->text(1, 0), QStringLiteral("49.0"));
    QCOMPARE(b.dialog->cycleValue(), 49.0f);
    QCOMPARE(b.state.AirDrift, 2.0f);
    QCOMPARE(b.state.DriftInterval, 20.0);
    // The last air is the next baseline.
    QCOMPARE(b.state.BaselineAir, 2.0f);
    QCOMPARE(b.state.BaselineTime, 20.0);
    QCOMPARE(b.label("LabelV1"), QStringLiteral("2.0"));
    QCOMPARE(b.label("NoMeasurements"), QStringLiteral("1"));
    QCOMPARE(b.status.instructions(),
        QStringLiteral("Air reading completed and drift correction applied"));
    QCOMPARE(b.meter.calls, QStringList({ "measure", "measure", "measure" }));
    b.save();
    // Save hands back the cycle value, hides the dialog and accepts it. It also clears the reading
    // times and writes the confirm setting as the text "False".
    QCOMPARE(b.saved(), 49.0f);
    QVERIFY(!b.dialog->isVisible());
    QCOMPARE(b.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(b.state.ReadingTimes[0][0], 0.0);
    QCOMPARE(b.settings.values.value(QStringLiteral("AvgConfirm")), QStringLiteral("False"));
}

void AvgMeasureTest::zeroIntervalGivesFiniteValue()
{
    // The clock does not move between the readings: no slope to interpolate on.
    Bench b;
    // The baseline and both readings fall at 500 s, so the interval the drift would be divided by
    // is 0.
    b.clock.set(500);
    b.state.BaselineTime = 500;
    b.open();
    b.meter.queue(50.0);
    b.meter.queue(2.0);
    b.sample();
    b.lastAir();
    QCOMPARE(b.state.DriftInterval, 0.0);
    QCOMPARE(b.table()->text(1, 0), QStringLiteral("49.0"));
    // Shows that the zero interval does not give a NaN or infinite value, although the drift
    // cannot be spread over any time.
    QVERIFY(std::isfinite(b.dialog->cycleValue()));
}

void AvgMeasureTest::singleValueSavesFullPrecision()
{
    Bench b;
    b.open();
    b.cycle(12.34);
    // The table rounds to one decimal for display, but the saved value below is the full 12.34.
    QCOMPARE(b.table()->text(1, 0), QStringLiteral("12.3"));
    QCOMPARE(b.label("Average"), QStringLiteral("12.3"));
    QVERIFY(b.labelEnabled("Average"));
    QVERIFY(b.labelEnabled("LabelValue"));
    // With one value there is no spread, so the standard deviation stays disabled while the
    // average is on.
    QVERIFY(!b.labelEnabled("StdDev"));
    QCOMPARE(b.label("LabelValue"), QStringLiteral("Value"));
    b.save();
    QCOMPARE(b.saved(), 12.34f);
}

void AvgMeasureTest::statisticsFromDisplayedValues()
{
    Bench b;
    // A comma as the screen separator, so the checks also show that every shown value uses it.
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    b.open();
    // The geometries are taken before any value exists, to compare them after the Save caption
    // grows.
    const QRect resetZero = b.button("Command1")->geometry();
    const QRect clearAll = b.button("Command5")->geometry();
    b.cycle(12.34);
    b.cycle(12.46);
    QCOMPARE(b.table()->text(1, 0), QStringLiteral("12,3"));
    QCOMPARE(b.table()->text(2, 0), QStringLiteral("12,5"));
    QCOMPARE(b.label("Average"), QStringLiteral("12,4"));
    // The expected 0.1 is the spread of the shown 12.3 and 12.5 about 12.4: sqrt((0.1² + 0.1²) /
    // 2) = 0.1. The full values 12.34 and 12.46 would give 0.06 this way.
    QCOMPARE(b.label("StdDev"), QStringLiteral("0,1"));
    QCOMPARE(b.label("LabelValue"), QStringLiteral("Average"));
    QCOMPARE(b.label("NoMeasurements"), QStringLiteral("2"));
    for (const char *name :
        { "LabelMeasurements", "NoMeasurements", "LabelValue", "Average", "LabelStdDev", "StdDev" })
        QVERIFY2(b.labelEnabled(name), name);
    // From the second value on, the Save caption and the value label speak of the average.
    QCOMPARE(b.button("Command3")->text(), QStringLiteral("Sa&ve Average (F11)"));
    // The longer caption moves neither of the buttons beside Save.
    QCoreApplication::sendPostedEvents(); // the layout's pending update
    QCOMPARE(b.button("Command1")->geometry(), resetZero);
    QCOMPARE(b.button("Command5")->geometry(), clearAll);
    QVERIFY(std::fabs(b.dialog->sampleStdDev() - 0.1) < 1e-6);
    b.save();
    QCOMPARE(b.saved(), 12.4f);
}

void AvgMeasureTest::confirmBox()
{
    Bench b;
    b.state.AvgConfirm = true;
    b.open();
    // Kept so that the test can click it later and see the state follow at once.
    auto *box = b.dialog->findChild<QCheckBox *>(QStringLiteral("Confirm"));

    // Cancel rejects the value; the last air still becomes the baseline.
    b.meter.queue(50.0, 10.0);
    b.meter.queue(2.0, 20.0);
    // Answers are queued before the click that raises the prompt. The callback checks the prompt's
    // title, text and buttons when it is asked.
    b.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Confirm"));
        QCOMPARE(p.text,
            QStringLiteral("The corrected reading is 49.0\r\rClick OK to accept "
                           "this value."));
        QCOMPARE(p.buttons, PromptButtons::OkCancel);
    });
    b.sample();
    b.lastAir();
    // Cancel keeps the value out of the table and the count, while the last air still moves the
    // baseline, as the next checks show.
    QCOMPARE(b.dialog->sampleCount(), 0);
    QCOMPARE(b.table()->text(1, 0), QString());
    QCOMPARE(b.state.BaselineAir, 2.0f);
    QCOMPARE(b.state.BaselineTime, 20.0);
    QCOMPARE(b.label("LabelV1"), QStringLiteral("2.0"));
    QCOMPARE(b.label("LabelV2"), QStringLiteral("-"));
    QCOMPARE(b.label("LabelV3"), QStringLiteral("-"));

    // OK accepts it.
    b.meter.queue(7.0);
    b.meter.queue(2.0);
    b.prompter.answer(PromptAnswer::Ok);
    b.sample();
    b.lastAir();
    QCOMPARE(b.table()->text(1, 0), QStringLiteral("5.0"));

    // Clearing the box stores the choice at once; the next value needs no answer.
    box->click();
    QVERIFY(!b.state.AvgConfirm);
    b.cycle(3.0);
    QCOMPARE(b.dialog->sampleCount(), 2);
    QCOMPARE(b.prompter.pending(), 0);
    box->click();
    QVERIFY(b.state.AvgConfirm);
}

void AvgMeasureTest::driftAtLevel_data()
{
    // The last air is also the drift, since the baseline air is 0.
    QTest::addColumn<double>("lastAir");
    QTest::addColumn<bool>("warned");
    // A drift equal to the level, plus or minus, is not warned about. Only a drift beyond it is.
    QTest::newRow("exactly at the level") << 5.0 << false;
    QTest::newRow("exactly at minus the level") << -5.0 << false;
    QTest::newRow("just above") << 5.1 << true;
    QTest::newRow("just below minus the level") << -5.1 << true;
}

void AvgMeasureTest::driftAtLevel()
{
    QFETCH(double, lastAir);
    QFETCH(bool, warned);
    Bench b;
    // The level is set here so the rows do not depend on the state's default.
    b.state.QM5TDriftLimit = 5;
    b.open();
    b.meter.queue(20.0, 10.0);
    b.meter.queue(lastAir, 20.0);
    if (warned)
        b.prompter.answer(PromptAnswer::Ok, [lastAir](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Warning"));
            // QString::arg(double) prints the shortest form, so the text shows 5.1 or -5.1 as they
            // were queued.
            QCOMPARE(p.text,
                QStringLiteral("Drift Limit exceeded (%1)\n\nSelect OK to continue, "
                               "or Cancel to reject air reading and take another.")
                    .arg(lastAir));
        });
    b.sample();
    b.lastAir();
    QCOMPARE(b.prompter.asked.size(), warned ? 1 : 0);
    // OK keeps the reading: the value is corrected with it and accepted.
    QCOMPARE(b.dialog->sampleCount(), 1);
    // Sample 20.0 at 10 s, air lastAir at 20 s. For 5.1: 20.0 - 5.1 * 10 / 20 = 17.45.
    QCOMPARE(b.dialog->cycleValue(), float(20.0 - lastAir / 20 * 10));
}

void AvgMeasureTest::driftRejectedOnceThenWithinLevel()
{
    Bench b;
    // With a level of 1, the 3.0 air drifts beyond it and the 1.0 air does not.
    b.state.QM5TDriftLimit = 1;
    b.open();
    b.meter.queue(10.0, 10.0);
    b.meter.queue(3.0, 20.0);
    b.meter.queue(1.0, 40.0);
    // Only one answer is queued. A second warning would find no answer queued.
    b.prompter.answer(PromptAnswer::Cancel);
    b.sample();
    b.lastAir();
    // The second air reading is inside the level: no second warning, and it is
    // the one used, with its own time.
    QCOMPARE(b.prompter.asked.size(), 1);
    QCOMPARE(b.meter.calls.size(), 3);
    QCOMPARE(b.state.NewAir, 1.0f);
    QCOMPARE(b.state.NewAirTime, 40.0);
    // Sample 10.0 at 10 s, air 1.0 at 40 s: 10.0 - 1.0 * 10 / 40 = 9.75.
    QCOMPARE(b.dialog->cycleValue(), float(10.0 - 1.0 / 40 * 10));
    QCOMPARE(b.dialog->sampleCount(), 1);
}

void AvgMeasureTest::buttonStatesRowByRow()
{
    Bench b;
    // A level of 1, so that the 3.0 airs near the end are rejected for drift.
    b.state.QM5TDriftLimit = 1;
    b.open();
    // Columns: First Air, Sample, Last Air, Save, Reset Zero, Clear All.
    QCOMPARE(b.buttons(), QStringLiteral("110010")); // opening

    b.meter.queue(0.0);
    b.firstAir();
    QCOMPARE(b.buttons(), QStringLiteral("110011")); // First Air

    b.meter.queue(5.0);
    b.sample();
    // While a sample waits for its last air, Sample and Reset Zero are off and Last Air is on.
    // Clear All stays on.
    QCOMPARE(b.buttons(), QStringLiteral("101001")); // Sample

    b.meter.queue(0.0);
    b.lastAir();
    // An accepted value turns Save on, and Sample is open again for the next cycle.
    QCOMPARE(b.buttons(), QStringLiteral("110111")); // Last Air, value accepted

    b.meter.queue(5.0);
    b.sample();
    QCOMPARE(b.buttons(), QStringLiteral("101101")); // Sample (Save unchanged)

    // Both the state and the box are set, so that the next Last Air asks for confirmation.
    b.state.AvgConfirm = true;
    b.dialog->findChild<QCheckBox *>(QStringLiteral("Confirm"))->setChecked(true);
    b.meter.queue(0.0);
    b.prompter.answer(PromptAnswer::Cancel);
    b.lastAir();
    // Refusing the confirmation keeps the buttons as after an accepted value. Save stays on for
    // the value already listed.
    QCOMPARE(b.buttons(), QStringLiteral("110111")); // Last Air, value not confirmed

    b.prompter.answer(PromptAnswer::Ok);
    // No reading is queued. Reset Zero calls the meter's zero, not a measure.
    b.button("Command1")->click();
    QCOMPARE(b.buttons(), QStringLiteral("110111")); // Reset Zero

    b.meter.queue(0.0);
    b.firstAir();
    // A new First Air starts a cycle and turns Save off until its value is accepted.
    QCOMPARE(b.buttons(), QStringLiteral("110011")); // First Air turns Save off

    b.meter.queue(5.0);
    b.sample();
    QCOMPARE(b.buttons(), QStringLiteral("101001"));

    // Two drifting airs are queued: the first for Last Air and the second for the air taken in its
    // place.
    b.meter.queue(3.0);
    b.meter.queue(3.0);
    b.prompter.answer(PromptAnswer::Cancel);
    // The second warning ends with "stop applying corrections", not with "take another".
    b.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
        QVERIFY(p.text.endsWith(QStringLiteral(
            "\n\nSelect OK to continue, or Cancel to reject air reading and stop applying "
            "corrections.")));
    });
    b.lastAir();
    // After two rejections only Reset Zero and Clear All are on, and the sample shown is cleared.
    QCOMPARE(b.buttons(), QStringLiteral("000011")); // rejected twice for drift
    QCOMPARE(b.status.instructions(),
        QStringLiteral("Air measurement rejected - no corrections applied"));
    QCOMPARE(b.label("LabelV2"), QStringLiteral("-"));
    QVERIFY(b.dialog->isEnabled());

    b.prompter.answer(PromptAnswer::Ok);
    b.button("Command1")->click();
    // Reset Zero does not end the stopped state. Only Clear All brings back the opening buttons.
    QCOMPARE(b.buttons(), QStringLiteral("000011")); // Reset Zero brings nothing back

    b.prompter.answer(PromptAnswer::Ok);
    b.button("Command5")->click();
    QCOMPARE(b.buttons(), QStringLiteral("110010")); // Clear All
}

void AvgMeasureTest::keysPressButtonsOnlyWhenEnabled()
{
    Bench b;
    b.open();
    // Keys go to a child, the table or the dialog, to show that F8 to F11 work wherever the focus
    // is.
    QWidget *inside = b.dialog->findChild<QCheckBox *>(QStringLiteral("Confirm"));
    // Last Air and Save are disabled: their keys do nothing.
    QTest::keyClick(inside, Qt::Key_F10);
    QTest::keyClick(inside, Qt::Key_F11);
    // Neither disabled key reached the meter or closed the dialog.
    QVERIFY(b.meter.calls.isEmpty());
    QVERIFY(b.dialog->isVisible());

    b.meter.queue(0.0);
    QTest::keyClick(inside, Qt::Key_F8);
    QCOMPARE(b.meter.calls.size(), 1);
    b.meter.queue(8.0);
    QTest::keyClick(b.table(), Qt::Key_F9);
    QCOMPARE(b.label("LabelV2"), QStringLiteral("8.0"));
    // Sample is off while a sample waits for its last air, so F9 does not reach the meter.
    QTest::keyClick(inside, Qt::Key_F9); // Sample is now disabled
    QCOMPARE(b.meter.calls.size(), 2);
    b.meter.queue(0.0);
    QTest::keyClick(b.dialog.get(), Qt::Key_F10);
    QCOMPARE(b.dialog->sampleCount(), 1);
    QTest::keyClick(inside, Qt::Key_F11);
    QVERIFY(!b.dialog->isVisible());
    QCOMPARE(b.saved(), 8.0f);
}

void AvgMeasureTest::cancelAndEscapeHandBackNoValue()
{
    // The same checks for the Cancel button and for Escape.
    for (bool escape : { false, true }) {
        Bench b;
        b.open();
        b.cycle(4.0);
        // A reading time set by hand, to show that leaving without a value still clears the times.
        b.state.ReadingTimes[3][0] = 99;
        if (escape)
            QTest::keyClick(b.dialog.get(), Qt::Key_Escape);
        else
            b.button("Command7")->click();
        QVERIFY(!b.dialog->isVisible());
        QVERIFY(!b.dialog->savedValue());
        QCOMPARE(b.state.ReadingTimes[3][0], 0.0);
        // The settings are written on the way out even when no value is handed back.
        QVERIFY(b.settings.values.contains(QStringLiteral("QM5TDriftLimit")));
    }
}

void AvgMeasureTest::failedReadingIsNotTaken_data()
{
    QTest::addColumn<QString>("step");
    // Each row's name starts with the button that fails. The test takes the first word.
    QTest::newRow("First Air") << "Command6";
    QTest::newRow("Sample") << "Command2";
    QTest::newRow("Last Air") << "Command4";
    // The first last air is rejected for its drift; the one taken in its place fails.
    QTest::newRow("Last Air taken again") << "Command4 again";
    // A value is listed already: the failed step keeps it, and Save, as they are.
    QTest::newRow("Sample after a value") << "Command2 after a value";
}

void AvgMeasureTest::failedReadingIsNotTaken()
{
    QFETCH(QString, step);
    Bench b;
    // A level of 1, so the 9.0 air in the "again" row is rejected for drift.
    b.state.QM5TDriftLimit = 1;
    b.open();
    if (step.endsWith(QLatin1String("after a value"))) {
        // One accepted value first, so the failed step can be seen to leave the table, the count
        // and Save as they were.
        b.cycle(5.0);
        b.status.setInstructions(QString());
    }
    // section(' ', 0, 0) keeps the text up to the first space, so "Command4 again" gives
    // "Command4".
    const QString failing = step.section(QLatin1Char(' '), 0, 0);

    // A cycle of air 1.0 at 10 s, sample 51.0 at 20 s and last air 1.5 at 30 s;
    // the failing step fails once first.
    struct Step {
        const char *button;
        double reading;
        double at;
    };
    for (const Step &s : { Step { "Command6", 1.0, 10 }, Step { "Command2", 51.0, 20 },
             Step { "Command4", 1.5, 30 } }) {
        if (failing == QLatin1String(s.button)) {
            const QString before = b.cycleState();
            if (step.contains(QLatin1String("again"))) {
                // A rejected air just before the failure: 9.0 against the 1.0 baseline drifts by
                // 8, beyond the level of 1. Cancelled, it leads to the air that fails.
                b.meter.queue(9.0, s.at - 2);
                b.prompter.answer(PromptAnswer::Cancel);
            }
            // The failure is queued after the rejected air, so it is the next reading the meter
            // gives.
            b.meter.queueFailure(s.at - 1);
            b.button(s.button)->click();
            QCOMPARE(b.meter.pending(), 0);
            // The whole cycle state, buttons included, is as it was before the failed click.
            QCOMPARE(b.cycleState(), before);
            // Focus goes back to the button that failed, so the step can be tried again from the
            // keyboard.
            QCOMPARE(b.dialog->focusWidget(), b.button(s.button));
        }
        b.meter.queue(s.reading, s.at);
        b.button(s.button)->click();
    }

    // Only the readings that worked count: 51.0 - (1.0 + 0.5 / 20 * 10).
    const int row = b.dialog->sampleCount();
    QCOMPARE(b.table()->text(row, 0), QStringLiteral("49.8"));
    QCOMPARE(b.dialog->cycleValue(), 49.75f);
    // 30 s - 10 s, the times of the two airs that worked. The failed reading times are not used.
    QCOMPARE(b.state.DriftInterval, 20.0);
    QCOMPARE(b.prompter.pending(), 0);
}

void AvgMeasureTest::resetZero()
{
    Bench b;
    b.open();
    b.meter.queue(3.0, 5.0);
    b.firstAir();
    // Cancel on the warning must not reach the meter's zero.
    b.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text,
            QStringLiteral("Please remove any sample from the sensor.  Then click "
                           "OK to zero."));
    });
    b.button("Command1")->click();
    QCOMPARE(b.meter.calls, QStringList { "measure" });
    QCOMPARE(b.state.BaselineAir, 3.0f);
    QVERIFY(b.dialog->isEnabled());

    // The zero call starts at 8 s and takes 2 s, so the new zero baseline is dated 10 s.
    b.clock.set(8);
    b.meter.secondsPerCall = 2;
    b.prompter.answer(PromptAnswer::Ok);
    b.button("Command1")->click();
    QCOMPARE(b.meter.calls, (QStringList { "measure", "zero" }));
    QCOMPARE(b.state.BaselineAir, 0.0f);
    QCOMPARE(b.state.BaselineTime, 10.0);
    QCOMPARE(b.label("LabelV1"), QStringLiteral("0.0"));
    QCOMPARE(b.status.instructions(), QStringLiteral("QM5 meter has been set to zero"));
    QVERIFY(b.dialog->isEnabled());
}

void AvgMeasureTest::clearAll()
{
    Bench b;
    b.open();
    for (double v : { 1.0, 2.0, 3.0 })
        b.cycle(v);
    b.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
        QCOMPARE(p.text,
            QStringLiteral("This operation will clear all data collected, resetting "
                           "all values and will zero the meter.  Please remove any "
                           "sample from the sensor."));
        // The clearing prompt defaults to Cancel, so pressing Enter keeps the data.
        QCOMPARE(p.defaultButton, PromptAnswer::Cancel);
    });
    b.button("Command5")->click();
    QCOMPARE(b.dialog->sampleCount(), 3);

    b.prompter.answer(PromptAnswer::Ok);
    b.button("Command5")->click();
    QCOMPARE(b.meter.calls.last(), QStringLiteral("zero"));
    QCOMPARE(b.dialog->sampleCount(), 0);
    // No average after clearing: sampleAverage is empty, not 0.
    QVERIFY(!b.dialog->sampleAverage());
    QCOMPARE(b.table()->rows(), 8);
    QCOMPARE(b.table()->text(1, 0), QString());
    QCOMPARE(b.table()->text(0, 0), QStringLiteral("Values"));
    // After clearing, the caption is "Sa&ve Value" with no "(F11)".
    QCOMPARE(b.button("Command3")->text(), QStringLiteral("Sa&ve Value"));
    QCOMPARE(b.label("LabelValue"), QStringLiteral("Value"));
    for (const char *name : { "NoMeasurements", "Average", "StdDev" }) {
        QCOMPARE(b.label(name), QStringLiteral("-"));
        QVERIFY(!b.labelEnabled(name));
    }
    // Values start again from the first row.
    b.cycle(6.0);
    QCOMPARE(b.table()->text(1, 0), QStringLiteral("6.0"));
    QCOMPARE(b.label("Average"), QStringLiteral("6.0"));
}

void AvgMeasureTest::failedZeroChangesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Reset Zero") << "Command1";
    QTest::newRow("Clear All") << "Command5";
}

void AvgMeasureTest::failedZeroChangesNothing()
{
    QFETCH(QString, button);
    Bench b;
    b.open();
    // The baseline of 3.0 at 5 s comes from First Air, so a zero that worked would change it and
    // show in the state.
    b.meter.queue(3.0, 5.0);
    b.firstAir();
    b.cycle(7.0);
    const QString before = b.cycleState();
    const QString average = b.label("Average");
    // The meter's zero now fails. The prompt is answered OK so that the zero is tried.
    b.meter.zeroFails = true;
    b.prompter.answer(PromptAnswer::Ok);
    b.button(button.toLatin1().constData())->click();
    // Shows that the zero was attempted, so the unchanged state below is the result of its
    // failure.
    QCOMPARE(b.meter.calls.last(), QStringLiteral("zero"));
    // No "set to zero", no zero baseline; Clear All keeps the values collected.
    QCOMPARE(b.cycleState(), before);
    QCOMPARE(b.dialog->sampleCount(), 1);
    QCOMPARE(b.label("Average"), average);
    QVERIFY(b.dialog->isEnabled());
}

void AvgMeasureTest::seventhValueGrowsAndScrollsTable()
{
    Bench b;
    b.open();
    // Six values fit the eight rows: the heading, six values and one row to spare.
    for (int i = 1; i <= 6; ++i)
        b.cycle(i);
    QCOMPARE(b.table()->rows(), 8);
    QCOMPARE(b.table()->topRow(), 1);
    b.cycle(7);
    // From the seventh value on there are two rows more than values, and the top row moves down
    // one per value so that the newest stays in view.
    QCOMPARE(b.table()->rows(), 9);
    QCOMPARE(b.table()->topRow(), 2);
    QCOMPARE(b.table()->text(7, 0), QStringLiteral("7.0"));
    b.cycle(8);
    QCOMPARE(b.table()->rows(), 10);
    QCOMPARE(b.table()->topRow(), 3);
}

void AvgMeasureTest::maximumOfValues()
{
    Bench b;
    // The baseline and every default reading are 1.0, so each cycle drifts by 0 and its value is
    // 0.0.
    b.state.BaselineAir = 1.0f;
    b.open();
    b.meter.defaultReading = 1.0;
    // One value short of the maximum, so the next accepted value is the last one allowed.
    for (int i = 0; i < MaxRows - 1; ++i) {
        b.sample();
        b.lastAir();
    }
    QCOMPARE(b.dialog->sampleCount(), MaxRows - 1);
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text,
            QStringLiteral("Maximum number of samples (1500) reached.\r\rApply "
                           "corrections, save your data and start a new file to "
                           "continue."));
        QCOMPARE(p.buttons, PromptButtons::Ok);
    });
    b.sample();
    b.lastAir();
    // The last value is still listed, and then Sample turns off.
    QCOMPARE(b.dialog->sampleCount(), MaxRows);
    QCOMPARE(b.table()->rows(), MaxRows + 2);
    QCOMPARE(b.table()->topRow(), MaxRows - 5);
    QVERIFY(!b.button("Command2")->isEnabled());
    QCOMPARE(b.status.instructions(), QStringLiteral("Maximum number of samples reached"));
    QTest::keyClick(b.dialog.get(), Qt::Key_F9);
    // Two meter calls per cycle and none for the F9 after the maximum.
    QCOMPARE(b.meter.calls.size(), 2 * MaxRows);
    QVERIFY(b.button("Command3")->isEnabled());
    b.save();
    QVERIFY(!b.dialog->isVisible());
    // Every value is 0.0, so the saved average is 0.0.
    QCOMPARE(b.saved(), 0.0f);
}

void AvgMeasureTest::commandsDoNotReenter()
{
    // The real meter runs pending events while it waits: keys and clicks that
    // arrive meanwhile must not start a second command.
    Bench b;
    b.open();
    int nested = 0;
    // Runs inside each meter call, while the dialog is disabled and marked busy. It tries every
    // command and a key, none of which may start.
    b.meter.duringCall = [&](const QString &) {
        QVERIFY(!b.dialog->isEnabled());
        QVERIFY(b.dialog->meterBusy());
        ++nested;
        b.dialog->firstAir();
        b.dialog->measureSample();
        b.dialog->lastAir();
        b.dialog->clearAll();
        b.dialog->resetZero();
        b.dialog->cancelMeasurement();
        QTest::keyClick(b.dialog.get(), Qt::Key_F9);
    };
    b.meter.queue(0.0);
    b.firstAir();
    b.meter.queue(5.0);
    b.sample();
    b.meter.queue(0.0);
    b.lastAir();
    // One nested run per meter call, and no nested command added a fourth call.
    QCOMPARE(nested, 3);
    QCOMPARE(b.meter.calls.size(), 3);
    QCOMPARE(b.dialog->sampleCount(), 1);
    QVERIFY(b.dialog->isVisible());
    QVERIFY(b.dialog->isEnabled());
    // The busy pointer set for Sample is restored after the nested attempts.
    QCOMPARE(b.busy.depth, 0);
}

void AvgMeasureTest::frameCloseDuringReadingIsAnswered()
{
    // The frame's close during a reading cannot cancel it; the status line says
    // so rather than nothing at all.
    Bench b;
    AveragedMeasurementDialog &d = b.open();
    QString shown;
    b.meter.duringCall = [&](const QString &) {
        // A close event like the one a window frame sends while the reading is still in progress.
        QCloseEvent close;
        QCoreApplication::sendEvent(&d, &close);
        shown = b.status.instructions();
    };
    b.meter.queue(0.5);
    b.firstAir();
    QCOMPARE(
        shown, QStringLiteral("The measurement cannot be cancelled until the meter has finished."));
    // The close was refused, and the reading finished with its value shown.
    QVERIFY(d.isVisible());
    QCOMPARE(b.label("LabelV1"), QStringLiteral("0.5"));
}

void AvgMeasureTest::deletedDuringCommand()
{
    // Whatever deletes the dialog while the meter works, the command's end
    // touches nothing of it and the busy pointer is restored.
    for (const char *command : { "Command6", "Command2", "Command4", "Command1", "Command5" }) {
        Bench b;
        b.open();
        // Every queued-free reading is 1.0, so the preparing steps do not need readings queued for
        // them.
        b.meter.defaultReading = 1.0;
        // Last Air needs a sample first, and Clear All is off until First Air has run.
        if (qstrcmp(command, "Command4") == 0)
            b.sample();
        if (qstrcmp(command, "Command5") == 0)
            b.firstAir();
        if (qstrcmp(command, "Command1") == 0 || qstrcmp(command, "Command5") == 0)
            b.prompter.answer(PromptAnswer::Ok);
        // The meter keeps the next command open until finishJob, so the dialog is deleted in the
        // middle of it.
        b.meter.holdJobs = true;
        b.button(command)->click();
        QCOMPARE(b.meter.heldJobs(), 1);
        QVERIFY2(b.dialog->meterBusy(), command);
        b.dialog.reset();
        // Deleting the dialog restores the busy pointer at once, without waiting for the command.
        QCOMPARE(b.busy.depth, 0);
        // Finishing the job after the dialog is gone must touch nothing of it.
        b.meter.finishJob();
        QVERIFY2(!b.dialog, command);
        QCOMPARE(b.busy.depth, 0);
        // One command before the one under test for Last Air and Clear All.
        const bool second = qstrcmp(command, "Command4") == 0 || qstrcmp(command, "Command5") == 0;
        QCOMPARE(b.meter.calls.size(), second ? 2 : 1);
    }
}

void AvgMeasureTest::phaseControls_data()
{
    using AvgMeasure::Phase;
    QTest::addColumn<Phase>("phase");
    // Dialog enabled, busy pointer, may be left, close explained.
    QTest::addColumn<QString>("controls");
    // Only Idle leaves the dialog enabled and can be left. Every other phase explains a refused
    // close, and only Sample shows the busy pointer.
    QTest::newRow("Idle") << Phase::Idle << "1010";
    QTest::newRow("FirstAir") << Phase::FirstAir << "0001";
    QTest::newRow("Sample") << Phase::Sample << "0101";
    QTest::newRow("LastAir") << Phase::LastAir << "0001";
    QTest::newRow("AnotherAir") << Phase::AnotherAir << "0001";
    QTest::newRow("ResetZero") << Phase::ResetZero << "0001";
    QTest::newRow("ClearAll") << Phase::ClearAll << "0001";
}

void AvgMeasureTest::phaseControls()
{
    QFETCH(AvgMeasure::Phase, phase);
    QFETCH(QString, controls);
    const AvgMeasure::Controls c = AvgMeasure::controlsFor(phase);
    QString shown;
    for (bool on : { c.dialogEnabled, c.busyPointer, c.canLeave, c.explainClose })
        shown += on ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(shown, controls);
    // The data tag is the phase's name, so each row also checks phaseName.
    QCOMPARE(AvgMeasure::phaseName(phase), QString::fromLatin1(QTest::currentDataTag()));
}

void AvgMeasureTest::stepsReturnWhileTheMeterWorks()
{
    // Each step starts its command and returns: the dialog waits in its phase,
    // refusing every other step and the ways out, until the command ends.
    using AvgMeasure::Phase;
    Bench b;
    AveragedMeasurementDialog &d = b.open();
    // Each click then leaves its command open until finishJob.
    b.meter.holdJobs = true;
    b.meter.queue(0.0, 5.0);
    b.meter.queue(10.0, 10.0);
    b.meter.queue(0.0, 20.0);
    const struct {
        const char *button;
        Phase phase;
        const char *buttonsDuring;
        int busyDuring;
        const char *buttonsAfter;
    } steps[] = {
        { "Command6", Phase::FirstAir, "000010", 0, "110011" },
        { "Command2", Phase::Sample, "000011", 1, "101001" },
        { "Command4", Phase::LastAir, "000001", 0, "110111" },
    };
    for (const auto &step : steps) {
        b.button(step.button)->click();
        QCOMPARE(d.phase(), step.phase);
        QVERIFY(!d.isEnabled());
        QCOMPARE(b.ownButtons(), QString::fromLatin1(step.buttonsDuring));
        // Only Sample keeps the busy pointer while it waits. The air and zero steps do not.
        QCOMPARE(b.busy.depth, step.busyDuring);
        // Nothing else starts, and the dialog does not close.
        d.firstAir();
        d.measureSample();
        d.lastAir();
        d.resetZero();
        d.clearAll();
        d.saveValue();
        d.cancelMeasurement();
        // Every step and every way out is tried, and none may start a command, ask a prompt or
        // close the dialog.
        d.reject();
        QCloseEvent close;
        QCoreApplication::sendEvent(&d, &close);
        // The close event is ignored, so a frame close leaves the dialog open, with the refusal
        // text on the status line.
        QVERIFY(!close.isAccepted());
        QCOMPARE(b.status.instructions(), AvgMeasure::CloseRefusedText);
        QVERIFY(d.isVisible());
        QCOMPARE(b.meter.heldJobs(), 1);
        QVERIFY(b.prompter.asked.isEmpty());

        // Ending the held command returns the dialog to Idle with the buttons of a finished step.
        b.meter.finishJob();
        QCOMPARE(d.phase(), Phase::Idle);
        QVERIFY(d.isEnabled());
        QCOMPARE(b.busy.depth, 0);
        QCOMPARE(b.buttons(), QString::fromLatin1(step.buttonsAfter));
    }
    QCOMPARE(b.meter.calls, QStringList({ "measure", "measure", "measure" }));
    // Air 0.0, sample 10.0, air 0.0: no drift, so 10.0 is listed.
    QCOMPARE(b.table()->text(1, 0), QStringLiteral("10.0"));
    QCOMPARE(b.status.instructions(),
        QStringLiteral("Air reading completed and drift correction applied"));
}

void AvgMeasureTest::noEventLoopForMeterCommands()
{
    // The dialog on the real meter protocol over a scripted port: every step's
    // command runs from the (fake) event loop on alarms and the port's signals.
    // The waiter, through which a blocking command would wait in a nested
    // event loop, is never called.
    Bench b;
    // Port 3 and its device name are the ones the protocol opens.
    b.state.Com = 3;
    b.state.ComDevice3 = QStringLiteral("/dev/ttyTEST3");
    FakeTimeline timeline { b.clock };
    ScriptedSerialPort port { timeline };
    MeterProtocol protocol(b.context, port, timeline, &timeline);
    b.context.meter = &protocol;
    AveragedMeasurementDialog &d = b.open();
    // Each "MR" gets this reply 0.3 s later on the timeline, so every measure reads 12.3.
    port.replyTo("MR", { { 0.3, "  12.3\r\n" } });
    const auto runToEnd = [&](const char *button) {
        b.button(button)->click();
        QVERIFY2(d.meterBusy(), button);
        QVERIFY2(!d.isEnabled(), button);
        // 30 s of timeline is enough for each command here to end, so the busy and enabled checks
        // after it hold.
        timeline.runUntil(b.clock.now() + 30);
        QVERIFY2(!d.meterBusy(), button);
        QVERIFY2(d.isEnabled(), button);
    };

    runToEnd("Command6");
    QCOMPARE(b.label("LabelV1"), QStringLiteral("12.3"));
    QCOMPARE(b.status.instructions(), QStringLiteral("Air measurement completed"));
    runToEnd("Command2");
    QCOMPARE(b.label("LabelV2"), QStringLiteral("12.3"));
    runToEnd("Command4");
    // Air and sample are both 12.3, so the listed value is 12.3 - 12.3 = 0.0.
    QCOMPARE(b.table()->text(1, 0), QStringLiteral("0.0"));
    b.prompter.answer(PromptAnswer::Ok);
    runToEnd("Command1");
    QCOMPARE(b.status.instructions(), QStringLiteral("QM5 meter has been set to zero"));
    QCOMPARE(b.label("LabelV1"), QStringLiteral("0.0"));
    b.prompter.answer(PromptAnswer::Ok);
    runToEnd("Command5");
    QCOMPARE(b.dialog->sampleCount(), 0);

    // Each measure writes "T" and then "MR", and each zero, from Reset Zero and then Clear All,
    // writes "ZR".
    QCOMPARE(port.writes, QList<QByteArray>({ "T", "MR", "T", "MR", "T", "MR", "ZR", "ZR" }));
    QVERIFY(!port.isOpen());
    QCOMPARE(b.busy.depth, 0);
    QCOMPARE(b.prompter.pending(), 0);
    // No call reached the timeline's waiter, so no command waited in a nested event loop.
    QCOMPARE(timeline.calls.size(), 0);
}

void AvgMeasureTest::deletedDuringPrompt()
{
    // A message box runs an event loop as well: whatever deletes the dialog
    // while it is up, nothing touches the dialog once it is answered.
    struct Case {
        const char *name;
        QString sensor;
        // Brings the dialog to the prompt's button and scripts the meter and
        // any earlier answers.
        std::function<void(Bench &)> prepare;
        const char *button;
        PromptAnswer answer;
    };
    // Leaves a sample waiting and a 3.0 air queued, which drifts beyond the level of 1.
    const auto sampleThenDriftingAir = [](Bench &b) {
        b.state.QM5TDriftLimit = 1;
        b.meter.queue(10.0);
        b.sample();
        b.meter.queue(3.0);
    };
    const Case cases[] = {
        { "drift warning", SensorCode::QM5T, sampleThenDriftingAir, "Command4",
            PromptAnswer::Cancel },
        { "second drift warning", SensorCode::QM5T,
            [&](Bench &b) {
                sampleThenDriftingAir(b);
                b.meter.queue(3.0);
                b.prompter.answer(PromptAnswer::Cancel);
            },
            "Command4", PromptAnswer::Cancel },
        { "value that cannot be worked out", SensorCode::QM5D,
            [](Bench &b) {
                // A container volume of 0 makes the QM5D value impossible to work out, so Last Air
                // raises the error prompt.
                b.state.ContainerVolume = 0;
                b.meter.queue(5.0);
                b.sample();
                b.meter.queue(0.0);
            },
            "Command4", PromptAnswer::Ok },
        { "confirmation", SensorCode::QM5T,
            [](Bench &b) {
                // The box starts unchecked because of the Bench's setting, so one click turns
                // confirmation on.
                b.dialog->findChild<QCheckBox *>(QStringLiteral("Confirm"))->click();
                b.meter.queue(5.0);
                b.sample();
                b.meter.queue(0.0);
            },
            "Command4", PromptAnswer::Cancel },
        { "reset zero", SensorCode::QM5T, [](Bench &) {}, "Command1", PromptAnswer::Ok },
        { "clear all", SensorCode::QM5T,
            [](Bench &b) {
                b.meter.queue(0.0);
                b.firstAir();
            },
            "Command5", PromptAnswer::Ok },
    };
    for (const Case &c : cases) {
        Bench b(c.sensor);
        b.open();
        c.prepare(b);
        qsizetype callsAtPrompt = -1;
        // The answer deletes the dialog from inside the prompt. The meter call count at that
        // moment is kept to compare after the click.
        b.prompter.answer(c.answer, [&b, &callsAtPrompt](const Prompt &) {
            callsAtPrompt = b.meter.calls.size();
            b.dialog.reset();
        });
        b.button(c.button)->click();
        QVERIFY2(!b.dialog, c.name);
        // No meter command once the dialog is gone.
        QVERIFY2(b.meter.calls.size() == callsAtPrompt, c.name);
        QCOMPARE(b.prompter.pending(), 0);
        QCOMPARE(b.busy.depth, 0);
    }
}

void AvgMeasureTest::containerMode()
{
    Bench b(SensorCode::QM5D);
    b.state.ContainerMode = true;
    b.state.ContainerVolume = 7.18f;
    b.state.MeasureContainer = 1;
    b.state.ContainerMSSI = 3;
    // An empty input, with no sample name, gives the container captions and title.
    b.open({});
    QCOMPARE(b.dialog->windowTitle(), QStringLiteral("Measurement for Container"));
    QCOMPARE(b.button("Command2")->text(), QStringLiteral("Container (F9)"));
    QCOMPARE(b.label("LabelS2V"), QStringLiteral("Container"));
    // With these container settings and no drift, the value stays -0.7, and the status line names
    // only the drift correction.
    b.cycle(-0.7);
    QCOMPARE(b.dialog->cycleValue(), -0.7f);
    QCOMPARE(b.status.instructions(),
        QStringLiteral("Air reading completed and drift correction applied"));
    b.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
        QCOMPARE(p.text,
            QStringLiteral("Please remove the container from the sensor.  Then "
                           "click OK to zero."));
    });
    b.button("Command1")->click();
    b.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
        // The Clear All prompt ends with the same container wording as Reset Zero.
        QVERIFY(p.text.endsWith(QStringLiteral("Please remove the container from the sensor.")));
    });
    b.button("Command5")->click();
}

void AvgMeasureTest::qm5dVolumeAndMassSpecific()
{
    {
        Bench b(SensorCode::QM5D);
        b.state.ContainerVolume = 7.18f;
        b.open();
        // A reading equal to the container volume of 7.18 is listed as 10.0.
        b.cycle(7.18);
        QCOMPARE(b.table()->text(1, 0), QStringLiteral("10.0"));
        QCOMPARE(b.status.instructions(),
            QStringLiteral("Air reading completed, drift and other corrections applied"));
    }
    {
        Bench b(SensorCode::QM5D);
        b.state.DecimalSeparatorScreen = QStringLiteral(",");
        b.state.Weight = 1;
        b.state.ContainerWeight = 2;
        b.state.MeasureContainer = 1;
        b.state.QM5DUnits = QStringLiteral("CGS");
        b.state.ContainerMSCGS = 1;
        // The weight text "7,0" is shown with two decimals and the comma separator as "7,00 g".
        b.open({ QStringLiteral("S1"), QStringLiteral("7,0"), {} });
        QCOMPARE(b.label("LabelS3"), QStringLiteral("Weight"));
        QCOMPARE(b.label("LabelS3V"), QStringLiteral("7,00 g"));
        b.cycle(26.0);
        QCOMPARE(b.table()->text(1, 0), QStringLiteral("50,0"));
    }
}

void AvgMeasureTest::qm5dWithoutDivisorRefusesValue()
{
    // A container volume of 0 (from a damaged settings store or file) would
    // divide by zero: the value is refused with a message, never listed.
    Bench b(SensorCode::QM5D);
    b.state.ContainerVolume = 0;
    b.open();
    b.meter.queue(5.0);
    b.meter.queue(1.0, 30.0);
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QVERIFY(p.text.contains(QStringLiteral("container volume")));
    });
    b.sample();
    b.lastAir();
    QCOMPARE(b.dialog->sampleCount(), 0);
    QCOMPARE(b.table()->text(1, 0), QString());
    // The air reading still moves the baseline even though the value is refused.
    QCOMPARE(b.state.BaselineAir, 1.0f);
    // Save stays off because no value was accepted.
    QCOMPARE(b.buttons(), QStringLiteral("110011"));
}

void AvgMeasureTest::qm5fFillFactor()
{
    Bench b(SensorCode::QM5F);
    b.state.FillHeight = 5;
    b.state.MeasureContainerG = 1;
    b.state.ContainerMSSIG = -1;
    // The fill-height text "5" is shown as "5.0 mm".
    b.open({ QStringLiteral("F1"), {}, QStringLiteral("5") });
    QVERIFY(std::fabs(b.dialog->fillFactor() - 1.4615f) < 1e-4f);
    // The label shows the factor to two decimals, while fillFactor keeps 1.4615.
    QCOMPARE(b.label("Setting2"), QStringLiteral("Fill correction factor is 1.46"));
    QCOMPARE(b.label("LabelS3V"), QStringLiteral("5.0 mm"));
    b.cycle(9.0);
    // (9 - container K of -1) times the factor at 5 mm, 1.4615309 worked out by
    // hand from the fill-height polynomial.
    QVERIFY2(std::fabs(b.dialog->cycleValue() - 14.615309f) < 1e-4f,
        qPrintable(QString::number(double(b.dialog->cycleValue()), 'g', 9)));
    QCOMPARE(b.table()->text(1, 0), QStringLiteral("14.6"));
    QCOMPARE(b.status.instructions(),
        QStringLiteral("Air reading completed, drift and other corrections applied"));
}

void AvgMeasureTest::qm5fFillHeightOutsideRange()
{
    // The QM5F window refuses such a height; should one reach the dialog, no
    // value is worked out from a curve that does not hold there.
    Bench b(SensorCode::QM5F);
    b.state.FillHeight = 30;
    b.open({ QStringLiteral("F1"), {}, QStringLiteral("30") });
    // Outside its range the fill factor is shown as "-".
    QCOMPARE(b.label("Setting2"), QStringLiteral("Fill correction factor is -"));
    b.meter.queue(5.0);
    b.meter.queue(1.0, 30.0);
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QVERIFY2(p.text.contains(QStringLiteral("fill height is not between 1 and 25 mm")),
            qPrintable(p.text));
    });
    b.sample();
    b.lastAir();
    QCOMPARE(b.dialog->sampleCount(), 0);
    QCOMPARE(b.table()->text(1, 0), QString());
    // As with the missing volume, the value is refused while the air still becomes the baseline.
    QCOMPARE(b.state.BaselineAir, 1.0f);
}

void AvgMeasureTest::otherSensor()
{
    // A sensor code the dialog does not know gives the generic title and an "Invalid Sensor type"
    // setting line.
    Bench b(QStringLiteral("DriftTest - QM5T"));
    b.open();
    QCOMPARE(b.dialog->windowTitle(), QStringLiteral("Measurements"));
    QCOMPARE(b.label("Setting1"), QStringLiteral("Invalid Sensor type"));
    // The drift level is 0: any drift is warned about.
    b.meter.queue(5.0);
    // 0.5 of drift is warned about. Answered OK, the value is kept.
    b.meter.queue(0.5);
    b.prompter.answer(PromptAnswer::Ok);
    b.sample();
    b.lastAir();
    // After a value is worked out, the setting line is prefixed with "Apply corrections:".
    QCOMPARE(b.label("Setting1"), QStringLiteral("Apply corrections: Invalid Sensor type"));
    QCOMPARE(b.dialog->sampleCount(), 1);
}

void AvgMeasureTest::closesOnlyBySaveOrCancel()
{
    Bench b;
    b.open();
    // close() returns false while Idle, so only Save, Cancel or Escape end the dialog.
    QVERIFY(!b.dialog->close());
    QVERIFY(b.dialog->isVisible());
    // The frame shows no close button and no system menu, so it offers no way out.
    QVERIFY(!(b.dialog->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(b.dialog->windowFlags() & Qt::WindowSystemMenuHint));
}

// QTEST_MAIN builds the application object the widgets need and runs every private slot, each
// _data slot before its test.
QTEST_MAIN(AvgMeasureTest)
#include "tst_avgmeasure.moc"
