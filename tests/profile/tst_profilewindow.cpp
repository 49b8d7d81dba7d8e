// The profile window's commands one by one, for each sensor where the members
// differ: the place box and its stepping, refused boxes, overwriting, the
// chart's axis limits, failed readings, the 1500 limit, table clicks and keys,
// the correction pass with its drift messages, Reset Zero, the range change,
// closing, and the chart saved as an image.

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "dataset/DataSetModel.h"
#include "profile/ProfileChart.h"
#include "profile/ProfileMembers.h"
#include "profile/ProfileSetupDialog.h"
#include "profile/ProfileWindow.h"
#include "sample/DataGrid.h"
#include "support/ProfileBench.h"
#include "support/WindowChecks.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

namespace {

const QString DataState = QStringLiteral("000011111");
const QString StartState = QStringLiteral("111100000");
const QString ControlsOpen = QStringLiteral("1111111");
const QString ControlsBlocked = QStringLiteral("0000000");

struct Bench : ProfileBench {
    explicit Bench(const QString &sensorCode = QStringLiteral("QM5L"))
        : sensor(sensorCode)
    {
        makeWindow();
        window->show();
    }
    ~Bench()
    {
        QCOMPARE(busy.depth, 0);
        QCOMPARE(prompter.pending(), 0);
        QCOMPARE(meter.pending(), 0);
    }

    ProfileWindow *open(const QString &reference = QStringLiteral("C1"))
    {
        ProfileWindow *w = openDataSet(sensor, reference);
        meter.calls.clear();
        return w;
    }
    // Readings of 20.0 at 1100 s and 21.0 at 1200 s, then `command` (Reset Zero
    // or a range option) answered OK twice, whose zero fails at 1300 s.
    void twoReadingsThenFailedZero(const QString &command)
    {
        measure(std::nullopt, 20.0, 1100);
        measure(std::nullopt, 21.0, 1200);
        meter.zeroFails = true;
        clock.set(1300);
        prompter.answer(PromptAnswer::Ok); // there are uncorrected readings
        prompter.answer(PromptAnswer::Ok); // the instruction
        in<QAbstractButton>(profile(), qPrintable(command))->click();
    }
    QLineEdit *placeBox() const { return in<QLineEdit>(profile(), "Reference"); }
    QLineEdit *intervalBox() const { return in<QLineEdit>(profile(), "IntBox"); }
    QPushButton *button(const char *name) const { return in<QPushButton>(profile(), name); }
    QRadioButton *option(const char *name) const { return in<QRadioButton>(profile(), name); }
    // "1" or "0" for each control that starts or feeds a command but has no
    // state of its own: Reset Zero, Close, the two range options, the place and
    // interval boxes, and the chart's Save Chart as Image. A command disables
    // them while it runs.
    QString controls() const
    {
        QString flags;
        for (const char *name :
            { "Command1", "Command3", "OptionR1", "OptionR2", "Reference", "IntBox" })
            flags += in<QWidget>(profile(), name)->isEnabled() ? '1' : '0';
        flags += profile()->chart()->saveImageAction()->isEnabled() ? '1' : '0';
        return flags;
    }
    // Presses Measure expecting one message box, answered OK, with its text.
    QString refusedText(const QString &place)
    {
        QString text;
        prompter.answer(PromptAnswer::Ok, [&text](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Error"));
            text = p.text;
        });
        placeBox()->setText(place);
        button("Command2")->click();
        return text;
    }
    // Opens a data file of the sensor holding `rows` readings at places 1, 2, ...
    ProfileWindow *openFileWithRows(const QTemporaryDir &dir, int rows)
    {
        QByteArray bytes
            = "\"Kestrand Instruments Ferrodex File\"\r\n\"-\"\r\n\"d\",\"p\",\"v\"\r\n"
              "\"-\"\r\n\"Long core\"\r\n\"-\"\r\n\"Sensor\",\"QM5L\"\r\n\"Range\",\"1\"\r\n"
              "\"Units\",\"SI\"\r\n\"Drift Limit\",\"5\"\r\n\"DiameterCorrection\",\"0\"\r\n"
              "\"Core Diameter\",\"100\"\r\n\"Sensor Diameter\",\"125\"\r\n"
              "\"Interval\",\"1\"\r\n\"IntervalUnits\",\"cm\"\r\n\"-\"\r\n"
              "\"Depth\",\"Value\"\r\n";
        for (int i = 1; i <= rows; ++i)
            bytes += "\"" + QByteArray::number(i) + "\",\"1.0\"\r\n";
        const QString path = dir.filePath(QStringLiteral("long.sus"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return nullptr;
        file.close();
        files.openAnswers.enqueue(path);
        trigger("mnuOpen");
        return profile();
    }

    QString sensor;
};

Prompt expectWarning(const QString &text)
{
    return { QStringLiteral("Warning"), text, PromptButtons::OkCancel, PromptAnswer::Ok };
}

// Checks title, text, buttons and default button of a prompt.
std::function<void(const Prompt &)> is(const Prompt &expected)
{
    return [expected](const Prompt &p) {
        QCOMPARE(p.title, expected.title);
        QCOMPARE(p.text, expected.text);
        QCOMPARE(p.buttons, expected.buttons);
        QCOMPARE(p.defaultButton, expected.defaultButton);
    };
}

} // namespace

class ProfileWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowOpensWithMembers_data();
    void windowOpensWithMembers();
    void placeBoxSteps_data();
    void placeBoxSteps();
    void placeRefused_data();
    void placeRefused();
    void intervalRefused_data();
    void intervalRefused();
    void overwrite();
    void axisLimitsOnlyWiden();
    void chartAtAnyScale_data();
    void chartAtAnyScale();
    void failedReadingEntersNothing();
    void lastOfFifteenHundred();
    void fullFileMeasuresOnlyKnownPlaces();
    void tableClicks();
    void functionKeys();
    void driftWithinLevelIsSilent();
    void driftWarning_data();
    void driftWarning();
    void failedAirReadingChangesNothing();
    void applyCancelled();
    void resetZero();
    void zeroMakesRowsFinal();
    void failedOpeningZero_data();
    void failedOpeningZero();
    void failedZeroChangesNothing_data();
    void failedZeroChangesNothing();
    void zeroOfferWarnsOfUncorrectedReadings_data();
    void zeroOfferWarnsOfUncorrectedReadings();
    void zeroAloneIsNoReset_data();
    void zeroAloneIsNoReset();
    void rangeChange_data();
    void rangeChange();
    void rangeChangeWithUncorrectedReadings_data();
    void rangeChangeWithUncorrectedReadings();
    void closeDuringMeterCommandIsRefused();
    void deletedDuringReading();
    void deletedDuringPrompt_data();
    void deletedDuringPrompt();
    void chartSavedAsImage();
    void commandsRunAsJobs_data();
    void commandsRunAsJobs();
    void windowGoesWhileJobRuns_data();
    void windowGoesWhileJobRuns();
};

void ProfileWindowTest::windowOpensWithMembers_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("measure");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("QM5L") << "QM5L"
                          << "QM5L Core BH3"
                          << "Depth"
                          << "&Measure (F9)"
                          << "&Close"
                          << QStringList { "No diameter correction",
                                 "Drift warning level set to 2,5" };
    QTest::newRow("QM5S") << "QM5S"
                          << "QM5S Core BH3"
                          << "Position"
                          << "Measure (F9)"
                          << "Close" << QStringList { "Drift warning level set to 2,5" };
    QTest::newRow("QM5W") << "QM5W"
                          << "QM5W Auger Hole BH3"
                          << "Depth"
                          << "Measure (F9)"
                          << "Close" << QStringList { "Drift warning level set to 2,5" };
}

void ProfileWindowTest::windowOpensWithMembers()
{
    QFETCH(QString, sensor);
    QFETCH(QString, caption);
    QFETCH(QString, place);
    QFETCH(QString, measure);
    QFETCH(QString, close);
    QFETCH(QStringList, lines);
    Bench b(sensor);
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    b.state.QM5LDriftLimit = b.state.QM5SDriftLimit = b.state.QM5WDriftLimit = 2.5f;
    b.state.QM5LIntervalUnits = b.state.QM5SIntervalUnits = b.state.QM5WIntervalUnits
        = QStringLiteral("cm");
    b.state.QM5LUnits = b.state.QM5SUnits = b.state.QM5WUnits = QStringLiteral("CGS");
    b.state.QM5LRange = b.state.QM5SRange = b.state.QM5WRange = 0.1f;
    // The settings are on show while the meter is reset and zeroed.
    QStringList shownDuringZero;
    b.meter.duringCall = [&](const QString &) {
        shownDuringZero << b.table()->text(0, 0) + QLatin1Char(' ')
                + b.in<QLabel>(b.profile(), "unitsLabel")->text();
    };
    ProfileWindow *w = b.open(QStringLiteral("BH3"));
    b.meter.duringCall = nullptr;
    QVERIFY(w);
    QCOMPARE(shownDuringZero, QStringList({ place + " CGS", place + " CGS" }));
    QCOMPARE(w->objectName(), QStringLiteral("frm%1Measure").arg(sensor));
    QCOMPARE(w->windowTitle(), caption);
    // Above the main window, carrying its menu shortcuts.
    verifyDataSetWindow(*w, *b.window);
    QCOMPARE(b.table()->text(0, 0), place);
    QCOMPARE(b.table()->text(0, 1), QStringLiteral("Value"));
    QCOMPARE(b.table()->rows(), 8);
    QCOMPARE(b.button("Command2")->text(), measure);
    QVERIFY(b.button("Command2")->isDefault());
    QCOMPARE(b.button("Command3")->text(), close);
    QCOMPARE(b.button("Command4")->text(), QStringLiteral("&Apply Corrections (F10)"));
    QVERIFY(!b.button("Command4")->isEnabled());
    QCOMPARE(b.button("Command1")->text(), QStringLiteral("Reset &Zero"));
    QCOMPARE(b.placeBox()->text(), QStringLiteral("0"));
    QCOMPARE(b.intervalBox()->text(), QStringLiteral("25"));
    QCOMPARE(b.in<QLabel>(w, "placeUnits")->text(), QStringLiteral("cm"));
    QCOMPARE(b.in<QLabel>(w, "intervalUnits")->text(), QStringLiteral("cm"));
    QCOMPARE(b.in<QLabel>(w, "unitsLabel")->text(), QStringLiteral("CGS"));
    QVERIFY(b.option("OptionR1")->isChecked());
    QCOMPARE(b.option("OptionR1")->text(), QStringLiteral("0,1"));
    QCOMPARE(b.option("OptionR2")->text(), QStringLiteral("1,0"));
    QStringList shown;
    for (const char *name : { "adjustmentLine", "driftLevelLine" }) {
        QLabel *line = b.in<QLabel>(w, name);
        if (!line->isHidden())
            shown << line->text();
    }
    QCOMPARE(shown, lines);
    QCOMPARE(b.menus(), DataState);
    QCOMPARE(b.window->instructions(), QString());
    QCOMPARE(b.window->dataSetWindow(), static_cast<DataSetWindow *>(w));
    QCOMPARE(w->focusWidget(), b.button("Command2"));
    QVERIFY(b.state.DataSaved);
    QVERIFY(!b.state.UncorrectedReadings);
}

void ProfileWindowTest::placeBoxSteps_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<float>("stored");
    QTest::newRow("0 then 25") << "QM5L"
                               << "."
                               << "."
                               << "25" << QStringList { "0", "25", "50" } << 25.0f;
    QTest::newRow("2,5 with a comma on screen")
        << "QM5S"
        << "."
        << ","
        << "2,5" << QStringList { "0", "2,5", "5", "7,5" } << 2.5f;
    QTest::newRow("2,5 with a comma on screen and in the locale")
        << "QM5W"
        << ","
        << ","
        << "2,5" << QStringList { "0", "2,5", "5", "7,5" } << 2.5f;
    QTest::newRow("2,5 with a comma in the locale only")
        << "QM5L"
        << ","
        << "."
        << "2.5" << QStringList { "0", "2.5", "5", "7.5" } << 2.5f;
    QTest::newRow("2.54 adds exactly 2.54")
        << "QM5L"
        << "."
        << "."
        << "2.54" << QStringList { "0", "2.54", "5.08", "7.62", "10.16" } << 2.54f;
}

void ProfileWindowTest::placeBoxSteps()
{
    QFETCH(QString, sensor);
    QFETCH(QString, locale);
    QFETCH(QString, screen);
    QFETCH(QString, interval);
    QFETCH(QStringList, places);
    QFETCH(float, stored);
    Bench b(sensor);
    b.state.LocaleSeparator = locale;
    b.state.DecimalSeparatorScreen = screen;
    QVERIFY(b.open());
    b.intervalBox()->setText(interval);
    for (int i = 0; i < places.size(); ++i) {
        QCOMPARE(b.placeBox()->text(), places.at(i));
        b.measure(std::nullopt, 1.0, 1100 + i);
    }
    QCOMPARE(b.state.MeasurementCount, qint16(places.size()));
    for (int i = 0; i < places.size(); ++i)
        QCOMPARE(b.table()->text(i + 1, 0), places.at(i));
    QCOMPARE(b.state.*(b.profile()->members().interval), stored);
    // The chart table holds the places as numbers.
    QCOMPARE(b.profile()->chartPoints().last().x(),
        QString(places.last()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
}

void ProfileWindowTest::placeRefused_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("place");
    const QString position = QStringLiteral("QM5S");
    for (const QString &sensor : { QStringLiteral("QM5L"), position }) {
        for (const char *place : { "0.0", "-5", "", "abc", "2,5", "Depth", "1e300" })
            QTest::addRow("%s \"%s\"", qPrintable(sensor), place) << sensor << place;
    }
}

void ProfileWindowTest::placeRefused()
{
    // Only exactly "0" or a number above 0 is measured; a box that holds no
    // number (empty, text, the title put there by a click on the title row) is
    // refused with the same message.
    QFETCH(QString, sensor);
    QFETCH(QString, place);
    Bench b(sensor);
    ProfileWindow *w = b.open();
    QCOMPARE(b.refusedText(place),
        sensor == QLatin1String("QM5S")
            ? QStringLiteral("Position must have a value greater than zero")
            : QStringLiteral("Depth must have a value greater than zero"));
    QVERIFY(b.meter.calls.isEmpty());
    QCOMPARE(b.state.MeasurementCount, qint16(0));
    QCOMPARE(b.controls(), ControlsOpen);
    QVERIFY(b.button("Command2")->isEnabled());
    QCOMPARE(w->focusWidget(), b.placeBox());
    // "0" is measured.
    b.measure(QStringLiteral("0"), 3.0, 1100);
    QCOMPARE(b.shownRows(), QList<QStringList>({ { "0", "3.0" } }));
}

void ProfileWindowTest::intervalRefused_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("interval");
    for (const char *sensor : { "QM5L", "QM5S", "QM5W" })
        for (const char *interval : { "0", "-2", "", "x", "1e-60" })
            QTest::addRow("%s \"%s\"", sensor, interval) << sensor << interval;
}

void ProfileWindowTest::intervalRefused()
{
    QFETCH(QString, sensor);
    QFETCH(QString, interval);
    Bench b(sensor);
    ProfileWindow *w = b.open();
    b.intervalBox()->setText(interval);
    // The same text in all three windows, the QM5W's included.
    QCOMPARE(b.refusedText(QStringLiteral("25")),
        QStringLiteral("Measurement interval must be greater than zero"));
    QVERIFY(b.meter.calls.isEmpty());
    QCOMPARE(w->focusWidget(), b.intervalBox());
    QCOMPARE(b.state.*(w->members().interval), 25.0f);
}

void ProfileWindowTest::overwrite()
{
    Bench b;
    b.state.QM5LIntervalUnits = QStringLiteral("cm");
    ProfileWindow *w = b.open();
    b.measure(QStringLiteral("10"), 1.0, 1100);
    // 10.0 is another text, so another place.
    b.measure(QStringLiteral("10.0"), 2.0, 1200);
    b.applyCorrections(0, 1300);
    QCOMPARE(b.marks(), QStringLiteral("cc"));

    // Cancel (the default) changes nothing.
    const Prompt question { QStringLiteral("Warning"),
        QStringLiteral("Overwrite existing measurement for 10 cm?"), PromptButtons::OkCancel,
        PromptAnswer::Cancel };
    b.prompter.answer(PromptAnswer::Cancel, is(question));
    b.placeBox()->setText(QStringLiteral("10"));
    b.meter.calls.clear();
    b.button("Command2")->click();
    QVERIFY(b.meter.calls.isEmpty());
    QCOMPARE(b.shownRows(), QList<QStringList>({ { "10", "1.0" }, { "10.0", "2.0" } }));
    QCOMPARE(b.placeBox()->text(), QStringLiteral("10"));
    QCOMPARE(w->focusWidget(), b.placeBox());
    QCOMPARE(b.controls(), ControlsOpen);
    QVERIFY(b.button("Command2")->isEnabled());

    // OK measures the row again: same row, new value and time, uncorrected.
    b.prompter.answer(PromptAnswer::Ok, is(question));
    b.measure(std::nullopt, 7.0, 1500);
    QCOMPARE(b.state.MeasurementCount, qint16(2));
    QCOMPARE(b.shownRows(), QList<QStringList>({ { "10", "7.0" }, { "10.0", "2.0" } }));
    QCOMPARE(b.marks(), QStringLiteral("uc"));
    QCOMPARE(b.profile()->model().readingTime(1), 1500.0);
    QCOMPARE(b.profile()->chartPoints(), QList<QPointF>({ { 10, 7 }, { 10, 2 } }));
    QCOMPARE(b.placeBox()->text(), QStringLiteral("35"));
}

void ProfileWindowTest::axisLimitsOnlyWiden()
{
    Bench b;
    ProfileWindow *w = b.open();
    using Limits = ProfileMath::AxisLimits;
    QCOMPARE(w->axisLimits(), (Limits { 0, 10, 0, 10 }));
    b.measure(QStringLiteral("0"), 23.2, 1100);
    QCOMPARE(w->axisLimits(), (Limits { 0, 10, 0, 30.2 }));
    b.measure(QStringLiteral("5"), -5, 1200);
    QCOMPARE(w->axisLimits(), (Limits { 0, 10, -10, 30.2 }));
    b.measure(QStringLiteral("120"), 1, 1300);
    QCOMPARE(w->axisLimits(), (Limits { 0, 130, -10, 30.2 }));
    // An overwritten reading never shrinks them.
    b.prompter.answer(PromptAnswer::Ok);
    b.measure(QStringLiteral("0"), 0.5, 1400);
    QCOMPARE(w->axisLimits(), (Limits { 0, 130, -10, 30.2 }));
    // The chart shows them once it has redrawn.
    w->chart()->refreshNow();
    QCOMPARE(w->chart()->shownLimits(), (Limits { 0, 130, -10, 30.2 }));
    QCOMPARE(w->chart()->shownPoints(), QList<QPointF>({ { 0, 0.5 }, { 5, -5 }, { 120, 1 } }));
}

void ProfileWindowTest::chartAtAnyScale_data()
{
    QTest::addColumn<double>("placeMax");
    QTest::addColumn<double>("valueMin");
    QTest::addColumn<double>("valueMax");
    QTest::addColumn<double>("valueInterval");
    QTest::newRow("readings -5 and 30.3") << 10.0 << -10.4 << 40.3 << 10.0;
    QTest::newRow("a core 40 m long") << 40010.0 << 0.0 << 10.0 << 2.0;
    QTest::newRow("place 1e12") << 1e12 << 0.0 << 10.0 << 2.0;
    QTest::newRow("readings ±1e300") << 1e12 << -1e300 << 1e300 << 5e299;
}

// Widening the axes of a chart on screen from 0 to 10 to any finite limits takes
// a moment and draws a few ticks (it used to lay out one tick per old interval
// across the new range: billions of them).
void ProfileWindowTest::chartAtAnyScale()
{
    QFETCH(double, placeMax);
    QFETCH(double, valueMin);
    QFETCH(double, valueMax);
    QFETCH(double, valueInterval);
    ProfileChart chart;
    chart.resize(520, 330);
    chart.setAxisTitles(QStringLiteral("Depth (cm)"), QStringLiteral("SI Units"));
    const QList<QPointF> points { { 0, 1 } };
    chart.setPoints(&points);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.refreshNow();
    QCoreApplication::processEvents();

    const ProfileMath::AxisLimits limits { 0, placeMax, valueMin, valueMax };
    chart.setLimits(limits);
    chart.refreshNow();
    QCoreApplication::processEvents();
    QCOMPARE(chart.shownLimits(), limits);
    const auto *valueAxis = qobject_cast<QValueAxis *>(chart.chart()->axes(Qt::Vertical).first());
    QCOMPARE(valueAxis->tickInterval(), valueInterval);
    // Tick labels of both axes and the two titles.
    int texts = 0;
    for (const QGraphicsItem *item : chart.scene()->items())
        if (item->type() == QGraphicsTextItem::Type && item->isVisible())
            ++texts;
    QVERIFY2(texts >= 2 * 4 + 2 && texts <= 2 * 11 + 2, qPrintable(QString::number(texts)));
}

void ProfileWindowTest::failedReadingEntersNothing()
{
    Bench b;
    QVERIFY(b.open());
    // A new place: no row, the box keeps the place, nothing is unsaved.
    b.meter.queueFailure(1100);
    b.button("Command2")->click();
    QCOMPARE(b.state.MeasurementCount, qint16(0));
    QCOMPARE(b.table()->text(1, 0), QString());
    QCOMPARE(b.placeBox()->text(), QStringLiteral("0"));
    QVERIFY(b.state.DataSaved);
    QVERIFY(!b.state.UncorrectedReadings);
    QVERIFY(!b.button("Command4")->isEnabled());
    QCOMPARE(b.controls(), ControlsOpen);
    QVERIFY(b.button("Command2")->isEnabled());
    QVERIFY(b.profile()->chartPoints().isEmpty());
    // Measure again: the place gets its reading.
    b.measure(std::nullopt, 4.0, 1200);
    QCOMPARE(b.shownRows(), QList<QStringList>({ { "0", "4.0" } }));
    b.applyCorrections(0, 1300);

    // A place measured before keeps its reading, mark and time.
    b.prompter.answer(PromptAnswer::Ok);
    b.placeBox()->setText(QStringLiteral("0"));
    b.meter.queueFailure(1400);
    b.button("Command2")->click();
    QCOMPARE(b.shownRows(), QList<QStringList>({ { "0", "4.0" } }));
    QCOMPARE(b.marks(), QStringLiteral("c"));
    QCOMPARE(b.profile()->model().readingTime(1), 1200.0);
    QCOMPARE(b.placeBox()->text(), QStringLiteral("0"));
    QVERIFY(!b.button("Command4")->isEnabled());
}

void ProfileWindowTest::lastOfFifteenHundred()
{
    QTemporaryDir dir;
    Bench b;
    ProfileWindow *w = b.openFileWithRows(dir, 1499);
    QVERIFY(w);
    QCOMPARE(b.table()->rows(), 1501);
    b.prompter.answer(PromptAnswer::Cancel); // no zero
    const auto isMaximum = is({ QStringLiteral("Warning"),
        QStringLiteral("Maximum number of measurements (1500) reached.\r\rApply corrections, "
                       "save your data and start a new file to continue."),
        PromptButtons::Ok, PromptAnswer::Ok });
    b.prompter.answer(PromptAnswer::Ok, [&](const Prompt &p) {
        isMaximum(p);
        // The reading has ended: the message comes with the normal pointer.
        QCOMPARE(b.busy.depth, 0);
    });
    b.measure(QStringLiteral("1500"), 2.0, 1100);
    QCOMPARE(b.state.MeasurementCount, qint16(1500));
    QCOMPARE(b.table()->rows(), 1502);
    QCOMPARE(b.table()->text(1500, 1), QStringLiteral("2.0"));
    QCOMPARE(b.window->instructions(), QStringLiteral("Maximum number of samples reached"));
    QVERIFY(!b.button("Command2")->isEnabled());
    // F9 does nothing now; corrections still work.
    QTest::keyClick(w, Qt::Key_F9);
    QCOMPARE(b.meter.calls, QStringList { "measure" });
    QVERIFY(b.button("Command4")->isEnabled());
    b.applyCorrections(0, 1200);
    QCOMPARE(b.marks().right(2), QStringLiteral("-c"));
    QVERIFY(!b.button("Command2")->isEnabled());
    b.prompter.answer(PromptAnswer::Yes);
    b.trigger("mnuClose");
}

void ProfileWindowTest::fullFileMeasuresOnlyKnownPlaces()
{
    // A file that already holds 1500 readings: a place in it can be measured
    // again, a new place has no row left.
    QTemporaryDir dir;
    Bench b;
    QVERIFY(b.openFileWithRows(dir, 1500));
    QVERIFY(b.button("Command2")->isEnabled());
    b.prompter.answer(PromptAnswer::Cancel); // no zero
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QVERIFY(p.text.startsWith(QStringLiteral("Maximum number of measurements (1500)")));
    });
    b.placeBox()->setText(QStringLiteral("1501"));
    b.button("Command2")->click();
    QVERIFY(b.meter.calls.isEmpty());
    QCOMPARE(b.state.MeasurementCount, qint16(1500));
    QCOMPARE(b.window->instructions(), QStringLiteral("Maximum number of samples reached"));
    QVERIFY(b.button("Command2")->isEnabled());

    // Overwriting keeps the data set at 1500 readings: the limit is shown
    // again and Measure is disabled from then on.
    b.prompter.answer(PromptAnswer::Ok); // overwrite
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QVERIFY(p.text.startsWith(QStringLiteral("Maximum number of measurements (1500)")));
    });
    b.measure(QStringLiteral("750"), 6.0, 1100);
    QCOMPARE(b.table()->text(750, 1), QStringLiteral("6.0"));
    QCOMPARE(b.table()->topRow(), 750);
    QVERIFY(!b.button("Command2")->isEnabled());
    b.prompter.answer(PromptAnswer::Yes);
    b.trigger("mnuClose");
}

void ProfileWindowTest::tableClicks()
{
    Bench b;
    ProfileWindow *w = b.open();
    b.measure(std::nullopt, 1.0, 1100);
    b.measure(std::nullopt, 2.0, 1200);
    DataGrid *table = b.table();
    const auto click = [table](int row) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
            table->visualRect(table->model()->index(row - 1, 0)).center());
    };
    click(1);
    QCOMPARE(b.placeBox()->text(), QStringLiteral("0"));
    QCOMPARE(table->currentGridRow(), 1);
    // Below the last reading: the last reading's row becomes current, the box
    // is emptied and gets the focus.
    click(5);
    QCOMPARE(b.placeBox()->text(), QString());
    QCOMPARE(table->currentGridRow(), 2);
    QCOMPARE(w->focusWidget(), b.placeBox());
    QTest::mouseClick(
        table->viewport(), Qt::LeftButton, {}, QPoint(10, table->viewport()->height() - 2));
    QCOMPARE(table->currentGridRow(), 2);
    // The title row puts its title into the box.
    QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(b.placeBox()->text(), QStringLiteral("Depth"));

    // The screen separator changed since the row was written: the click gives
    // the place as the screen writes numbers now, so Measure finds its row.
    b.measure(QStringLiteral("12.5"), 3.0, 1300);
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    click(3);
    QCOMPARE(b.placeBox()->text(), QStringLiteral("12,5"));
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.text, QStringLiteral("Overwrite existing measurement for 12,5 mm?"));
    });
    b.measure(std::nullopt, 4.0, 1400);
    QCOMPARE(b.state.MeasurementCount, qint16(3));
    QCOMPARE(table->text(3, 1), QStringLiteral("4,0"));
    QCOMPARE(w->model().numberForm(3, 0), QStringLiteral("12.5"));
    QCOMPARE(w->model().numberForm(3, 1), QStringLiteral("4.0"));
}

void ProfileWindowTest::functionKeys()
{
    Bench b;
    ProfileWindow *w = b.open();
    // F10 does nothing while Apply Corrections is disabled.
    QTest::keyClick(b.intervalBox(), Qt::Key_F10);
    QVERIFY(b.meter.calls.isEmpty());
    b.meter.queue(5.0, 1100);
    QTest::keyClick(b.intervalBox(), Qt::Key_F9);
    QCOMPARE(b.shownRows(), QList<QStringList>({ { "0", "5.0" } }));
    b.prompter.answer(PromptAnswer::Ok);
    b.meter.queue(0, 1200);
    QTest::keyClick(w, Qt::Key_F10);
    QCOMPARE(b.marks(), QStringLiteral("c"));
    QCOMPARE(b.meter.calls, QStringList({ "measure", "measure" }));
    // Enter presses Measure, the default button.
    b.meter.queue(6.0, 1300);
    QTest::keyClick(b.placeBox(), Qt::Key_Return);
    QCOMPARE(b.state.MeasurementCount, qint16(2));
}

void ProfileWindowTest::driftWithinLevelIsSilent()
{
    // A drift equal to the level gives no warning, in either direction.
    for (double air : { 5.0, -5.0 }) {
        Bench b;
        b.open();
        b.measure(std::nullopt, 10.0, 1200);
        b.applyCorrections(air, 1400);
        QCOMPARE(b.state.AirDrift, float(air));
        QCOMPARE(b.marks(), QStringLiteral("c"));
        QCOMPARE(b.state.BaselineAir, float(air));
    }
}

void ProfileWindowTest::driftWarning_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<int>("diameterCorrection");
    QTest::addColumn<QString>("firstAnswer"); // "ok" or "cancel"
    QTest::addColumn<double>("secondAir"); // NaN: no second reading
    QTest::addColumn<QString>("secondAnswer"); // "", "ok" or "cancel"
    QTest::addColumn<QString>("value"); // of the row afterwards, "" when rejected
    QTest::addColumn<QString>("status");
    const QString plain = QStringLiteral(
        "Select OK to continue, or Cancel to reject air reading and take another.");
    const double none = qQNaN();
    const QString drift = QStringLiteral("Air reading completed and drift correction applied");
    // Reading 20.0 at 1200 s, first air 5.1 at 1400 s, second air (if any) at
    // 1600 s; baseline 0 at 1000 s. The row loses the drift of the air reading
    // used at 1200 s: 5.1 × 200 / 400 = 2.55, 1.0 × 200 / 600 = 0.33 or
    // −6.0 × 200 / 600 = −2.
    QTest::newRow("first air accepted") << "QM5S" << 0 << "ok" << none << ""
                                        << "17.5" << drift;
    QTest::newRow("second air within the level") << "QM5W" << 0 << "cancel" << 1.0 << ""
                                                 << "19.7" << drift;
    QTest::newRow("second air above the level, accepted") << "QM5L" << 0 << "cancel" << -6.0 << "ok"
                                                          << "22.0" << drift;
    QTest::newRow("second air rejected, QM5L")
        << "QM5L" << 1 << "cancel" << 6.0 << "cancel"
        << ""
        << "Air measurement rejected - no corrections applied";
    QTest::newRow("second air rejected, QM5S")
        << "QM5S" << 0 << "cancel" << 6.0 << "cancel"
        << ""
        << "Air measurement rejected - no drift correction applied";
}

void ProfileWindowTest::driftWarning()
{
    QFETCH(QString, sensor);
    QFETCH(int, diameterCorrection);
    QFETCH(QString, firstAnswer);
    QFETCH(double, secondAir);
    QFETCH(QString, secondAnswer);
    QFETCH(QString, value);
    QFETCH(QString, status);
    Bench b(sensor);
    b.state.DiameterCorrection = qint16(diameterCorrection);
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    QVERIFY(b.open());
    b.measure(std::nullopt, 20.0, 1200);

    const QString lastLine = diameterCorrection
        ? QStringLiteral("Select OK to continue with drift and diameter correction, or Cancel "
                         "to reject air reading and take another.")
        : QStringLiteral(
            "Select OK to continue, or Cancel to reject air reading and take another.");
    b.prompter.answer(PromptAnswer::Ok); // the instruction
    b.prompter.answer(firstAnswer == QLatin1String("ok") ? PromptAnswer::Ok : PromptAnswer::Cancel,
        is(expectWarning(QStringLiteral("Drift Limit exceeded (5,1)\n\n") + lastLine)));
    b.meter.queue(5.1, 1400);
    if (!std::isnan(secondAir)) {
        // Taken at once, at 1600 s, with no further instruction.
        b.meter.queue(secondAir, 1600);
        if (!secondAnswer.isEmpty())
            b.prompter.answer(
                secondAnswer == QLatin1String("ok") ? PromptAnswer::Ok : PromptAnswer::Cancel,
                is(expectWarning(QStringLiteral("Drift Limit exceeded (")
                    + QString::number(secondAir).replace('.', ',')
                    + QStringLiteral(")\n\nSelect OK to continue, or Cancel to reject air "
                                     "reading and stop applying corrections."))));
    }
    b.button("Command4")->click();
    QCOMPARE(b.window->instructions(), status);
    QCOMPARE(b.controls(), ControlsOpen);
    if (value.isEmpty()) {
        // Rejected: the data set is exactly as before the pass.
        QCOMPARE(b.shownRows(), QList<QStringList>({ { "0", "20,0" } }));
        QCOMPARE(b.marks(), QStringLiteral("u"));
        QVERIFY(b.button("Command4")->isEnabled());
        QVERIFY(b.state.UncorrectedReadings);
        QCOMPARE(b.state.BaselineAir, 0.0f);
        QCOMPARE(b.state.BaselineTime, 1000.0);
        return;
    }
    // The drift of the air reading used, interpolated to 1200 s.
    QCOMPARE(b.shownRows(), QList<QStringList>({ { "0", QString(value).replace('.', ',') } }));
    QCOMPARE(b.marks(), QStringLiteral("c"));
    QVERIFY(!b.button("Command4")->isEnabled());
}

void ProfileWindowTest::failedAirReadingChangesNothing()
{
    Bench b;
    QVERIFY(b.open());
    b.measure(std::nullopt, 20.0, 1200);
    b.prompter.answer(PromptAnswer::Ok);
    b.meter.queueFailure(1400);
    b.button("Command4")->click();
    QCOMPARE(b.shownRows(), QList<QStringList>({ { "0", "20.0" } }));
    QCOMPARE(b.marks(), QStringLiteral("u"));
    QVERIFY(b.button("Command4")->isEnabled());
    QCOMPARE(b.controls(), ControlsOpen);
    QCOMPARE(b.state.BaselineTime, 1000.0);
    QVERIFY(b.state.UncorrectedReadings);
}

void ProfileWindowTest::applyCancelled()
{
    Bench b(QStringLiteral("QM5W"));
    b.open();
    b.measure(std::nullopt, 20.0, 1200);
    b.prompter.answer(PromptAnswer::Cancel,
        is(expectWarning(QStringLiteral("Please remove the sensor from the auger hole, clean the "
                                        "tip, hold in air. Then click OK to apply corrections."))));
    b.button("Command4")->click();
    QCOMPARE(b.window->instructions(), QStringLiteral("Apply corrections cancelled"));
    QCOMPARE(b.meter.calls, QStringList { "measure" });
    QCOMPARE(b.marks(), QStringLiteral("u"));
}

void ProfileWindowTest::resetZero()
{
    Bench b(QStringLiteral("QM5S"));
    QVERIFY(b.open());
    b.measure(std::nullopt, 20.0, 1200);
    b.measure(std::nullopt, 21.0, 1300);
    const Prompt caution { QStringLiteral("Warning"),
        QStringLiteral("This operation will reset zero.  If drift correction is required, cancel "
                       "and correct it now."),
        PromptButtons::OkCancel, PromptAnswer::Cancel };
    const Prompt instruction = expectWarning(
        QStringLiteral("Please remove the sensor from the core.  Then click OK to zero."));
    // Cancel at the warning, then at the instruction: nothing happens.
    b.prompter.answer(PromptAnswer::Cancel, is(caution));
    b.button("Command1")->click();
    b.prompter.answer(PromptAnswer::Ok, is(caution));
    b.prompter.answer(PromptAnswer::Cancel, is(instruction));
    b.button("Command1")->click();
    QVERIFY(b.meter.calls.size() == 2);
    QCOMPARE(b.marks(), QStringLiteral("uu"));
    QCOMPARE(b.controls(), ControlsOpen);

    b.prompter.answer(PromptAnswer::Ok, is(caution));
    b.prompter.answer(PromptAnswer::Ok, is(instruction));
    b.clock.set(1500);
    b.button("Command1")->click();
    QCOMPARE(b.meter.calls.last(), QStringLiteral("zero"));
    QCOMPARE(b.shownRows(), QList<QStringList>({ { "0", "20.0" }, { "25", "21.0" } }));
    QCOMPARE(b.marks(), QStringLiteral("cc"));
    QCOMPARE(b.table()->model()->index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color(),
        QColor(Qt::white));
    QCOMPARE(b.window->instructions(), QStringLiteral("QM5 meter has been set to zero"));
    QCOMPARE(b.state.BaselineAir, 0.0f);
    QCOMPARE(b.state.BaselineTime, 1500.0);
    QVERIFY(!b.state.UncorrectedReadings);
    QVERIFY(!b.button("Command4")->isEnabled());
    QCOMPARE(b.controls(), ControlsOpen);
    QVERIFY(b.state.MeterZeroed);

    // No uncorrected readings: the instruction only.
    b.prompter.answer(PromptAnswer::Ok, is(instruction));
    b.button("Command1")->click();
    QCOMPARE(b.meter.calls.count(QStringLiteral("zero")), 2);
}

void ProfileWindowTest::zeroMakesRowsFinal()
{
    // With the diameter correction on, a reading made final by Reset Zero
    // keeps its value; the next pass corrects and divides only the later one.
    Bench b;
    b.state.DiameterCorrection = 1;
    b.open();
    b.measure(std::nullopt, 12.0, 1100);
    b.prompter.answer(PromptAnswer::Ok); // warning
    b.prompter.answer(PromptAnswer::Ok); // instruction
    b.clock.set(1200);
    b.button("Command1")->click();
    b.measure(std::nullopt, 13.0, 1300);
    b.applyCorrections(0.4, 1400);
    // 13.0 − 0.4 × 100 / 200 = 12.8; 12.8 / 1.46644 = 8.7286.
    QCOMPARE(b.shownRows(), QList<QStringList>({ { "0", "12.0" }, { "25", "8.7" } }));
    QCOMPARE(b.window->instructions(),
        QStringLiteral("Air reading completed, drift and diameter correction applied"));
    QCOMPARE(b.profile()->chartPoints().at(0).y(), 12.0);
    QCOMPARE(b.profile()->chartPoints().at(1).y(), 8.7);
}

void ProfileWindowTest::failedOpeningZero_data()
{
    QTest::addColumn<bool>("resetFails");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("the reset fails: no zero is sent") << true << QStringList { "reset" };
    QTest::newRow("the zero fails") << false << QStringList { "reset", "zero" };
}

void ProfileWindowTest::failedOpeningZero()
{
    // The meter has reported the failure. The data set opens all the same, but
    // nothing counts the meter as zeroed: the first Measure offers the zero.
    QFETCH(bool, resetFails);
    QFETCH(QStringList, calls);
    Bench b;
    b.meter.resetFails = resetFails;
    b.meter.zeroFails = !resetFails;
    b.meter.secondsPerCall = 5;
    ProfileWindow *w = b.openDataSet(b.sensor, QStringLiteral("C1"));
    QVERIFY(w && w->isVisible());
    QCOMPARE(b.meter.calls, calls);
    QVERIFY(!b.state.MeterZeroed);
    // Air 0 from the moment the window opened, not from a zero.
    QCOMPARE(b.state.BaselineAir, 0.0f);
    QCOMPARE(b.state.BaselineTime, 1000.0);
    QCOMPARE(b.menus(), DataState);
    QCOMPARE(b.controls(), ControlsOpen);
    QVERIFY(b.button("Command2")->isEnabled());
    // The opening does not clear the status line, where the meter's report is.
    QCOMPARE(b.window->instructions(), QStringLiteral("QM5L sensor set up"));

    // The zero offered by Measure fails too: nothing is measured, and the zero
    // is offered again.
    const auto offer = [](const Prompt &p) {
        QVERIFY(p.text.startsWith(QStringLiteral("The meter should be reset to zero")));
    };
    b.meter.calls.clear();
    b.prompter.answer(PromptAnswer::Ok, offer);
    b.button("Command2")->click();
    QCOMPARE(b.meter.calls, calls);
    QVERIFY(!b.state.MeterZeroed);
    QCOMPARE(b.state.BaselineTime, 1000.0);
    QCOMPARE(b.state.MeasurementCount, qint16(0));
    QCOMPARE(b.controls(), ControlsOpen);

    // With the meter working again, the zero restarts the baseline.
    b.meter.resetFails = b.meter.zeroFails = false;
    b.meter.calls.clear();
    b.prompter.answer(PromptAnswer::Ok, offer);
    const double before = b.clock.now();
    b.button("Command2")->click();
    QCOMPARE(b.meter.calls, QStringList({ "reset", "zero" }));
    QVERIFY(b.state.MeterZeroed);
    QCOMPARE(b.state.BaselineTime, before + 10);
    QCOMPARE(b.state.MeasurementCount, qint16(0));
    b.measure(std::nullopt, 4.0, 2000);
    QCOMPARE(b.shownRows(), QList<QStringList>({ { "0", "4.0" } }));
}

void ProfileWindowTest::failedZeroChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Reset Zero") << "Command1";
    QTest::newRow("range change") << "OptionR1";
}

void ProfileWindowTest::failedZeroChangesNothing()
{
    // A zero that fails marks no row final, restarts no baseline and announces
    // nothing; the readings wait for their correction pass, and the meter counts
    // as not zeroed, so the next Measure offers the zero again.
    QFETCH(QString, command);
    Bench b;
    b.state.QM5LRange = 1.0f;
    QVERIFY(b.open());
    b.window->setInstructions(QStringLiteral("the meter's report"));
    b.twoReadingsThenFailedZero(command);
    QCOMPARE(b.meter.calls.last(), QStringLiteral("zero"));
    QCOMPARE(b.marks(), QStringLiteral("uu"));
    QVERIFY(b.state.UncorrectedReadings);
    QCOMPARE(b.state.BaselineAir, 0.0f);
    QCOMPARE(b.state.BaselineTime, 1000.0);
    QVERIFY(b.button("Command4")->isEnabled());
    QCOMPARE(b.window->instructions(), QStringLiteral("the meter's report"));
    QCOMPARE(b.controls(), ControlsOpen);
    QVERIFY(!b.state.MeterZeroed);
    // The range switch has been set as asked, so the new range holds.
    QCOMPARE(b.state.QM5LRange, command == QLatin1String("OptionR1") ? 0.1f : 1.0f);

    // The next pass corrects both readings from the old baseline: 0.4 over
    // 400 s takes 0.1 and 0.2 off.
    b.meter.zeroFails = false;
    b.applyCorrections(0.4, 1400);
    QCOMPARE(b.shownRows(), QList<QStringList>({ { "0", "19.9" }, { "25", "20.8" } }));
    QCOMPARE(b.marks(), QStringLiteral("cc"));
}

void ProfileWindowTest::zeroOfferWarnsOfUncorrectedReadings_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("after a failed Reset Zero") << "Command1";
    QTest::newRow("after a failed range-change zero") << "OptionR1";
}

void ProfileWindowTest::zeroOfferWarnsOfUncorrectedReadings()
{
    // After a failed zero, Measure offers the zero again while readings still
    // await their correction: that zero warns as Reset Zero does, and once it has
    // made the readings final there is nothing left for Apply Corrections.
    QFETCH(QString, command);
    Bench b;
    b.state.QM5LRange = 1.0f;
    QVERIFY(b.open());
    b.twoReadingsThenFailedZero(command);
    QVERIFY(!b.state.MeterZeroed);
    b.meter.zeroFails = false;
    const qsizetype calls = b.meter.calls.size();

    const QString offer = QStringLiteral(
        "The meter should be reset to zero before taking further measurements.\r\rPlease "
        "remove any core and select OK to zero the meter\r\ror Cancel to continue without "
        "resetting zero.");
    const Prompt warning { QStringLiteral("Warning"),
        QStringLiteral("This operation will reset zero.  If corrections are required, cancel and "
                       "apply now."),
        PromptButtons::OkCancel, PromptAnswer::Cancel };
    // Cancel at the warning: nothing is zeroed, nothing is measured.
    b.prompter.answer(PromptAnswer::Ok, is(expectWarning(offer)));
    b.prompter.answer(PromptAnswer::Cancel, is(warning));
    b.button("Command2")->click();
    QCOMPARE(b.meter.calls.size(), calls);
    QCOMPARE(b.marks(), QStringLiteral("uu"));
    QVERIFY(b.button("Command4")->isEnabled());
    QCOMPARE(b.controls(), ControlsOpen);

    // OK at the warning: the zero makes the readings final.
    b.prompter.answer(PromptAnswer::Ok, is(expectWarning(offer)));
    b.prompter.answer(PromptAnswer::Ok, is(warning));
    b.button("Command2")->click();
    QCOMPARE(b.meter.calls.mid(calls), QStringList({ "reset", "zero" }));
    QCOMPARE(b.marks(), QStringLiteral("cc"));
    QVERIFY(!b.state.UncorrectedReadings);
    QVERIFY(!b.button("Command4")->isEnabled());
    QCOMPARE(b.state.MeasurementCount, qint16(2));
}

void ProfileWindowTest::zeroAloneIsNoReset_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Reset Zero") << "Command1";
    QTest::newRow("range change") << "OptionR1";
}

void ProfileWindowTest::zeroAloneIsNoReset()
{
    // A data set opened from a file has a meter that was never reset for it:
    // Reset Zero and a range change zero the meter, but the first Measure still
    // offers the reset and zero.
    QFETCH(QString, command);
    Bench b;
    b.state.QM5LRange = 1.0f;
    QVERIFY(b.open());
    b.state.MeterZeroed = false;
    b.prompter.answer(PromptAnswer::Ok); // the instruction
    b.in<QAbstractButton>(b.profile(), qPrintable(command))->click();
    QCOMPARE(b.meter.calls.last(), QStringLiteral("zero"));
    QVERIFY(!b.state.MeterZeroed);

    b.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
        QVERIFY(p.text.startsWith(QStringLiteral("The meter should be reset to zero")));
    });
    b.measure(std::nullopt, 20.0, 1100);
    QVERIFY(b.state.MeterZeroed);
    QCOMPARE(b.state.MeasurementCount, qint16(1));
}

void ProfileWindowTest::rangeChange_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("instruction");
    QTest::newRow("QM5L") << "QM5L"
                          << "Remove sample from sensor and set Range switch on meter to 0";
    QTest::newRow("QM5S") << "QM5S"
                          << "Remove sensor from sample and set Range switch on meter to 0";
    QTest::newRow("QM5W") << "QM5W"
                          << "Please remove the sensor from the auger hole, clean the tip, hold "
                             "in air. Set the Range switch on meter to 0";
}

void ProfileWindowTest::rangeChange()
{
    QFETCH(QString, sensor);
    QFETCH(QString, instruction);
    Bench b(sensor);
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    ProfileWindow *w = b.open();
    float &range = b.state.*(w->members().range);
    const Prompt toTenth
        = expectWarning(instruction + QStringLiteral(",1\r\nThen press OK.  Zero will be reset."));

    // No uncorrected readings: only the switch setting is asked. Cancel
    // selects the old option again.
    b.prompter.answer(PromptAnswer::Cancel, is(toTenth));
    b.option("OptionR1")->click();
    QVERIFY(b.option("OptionR2")->isChecked());
    QCOMPARE(range, 1.0f);
    QCOMPARE(b.window->instructions(), QStringLiteral("Range still x1,0"));
    QVERIFY(b.meter.calls.isEmpty());
    QCOMPARE(w->focusWidget(), b.placeBox());

    // OK: the new range, a zero, the baseline restarted.
    b.measure(std::nullopt, 3.0, 1100);
    b.applyCorrections(0.2, 1200);
    b.prompter.answer(PromptAnswer::Ok, is(toTenth));
    b.clock.set(1300);
    b.option("OptionR1")->click();
    QCOMPARE(range, 0.1f);
    QVERIFY(b.option("OptionR1")->isChecked());
    QCOMPARE(b.meter.calls.last(), QStringLiteral("zero"));
    QCOMPARE(b.window->instructions(), QStringLiteral("Range now set to x0,1"));
    QCOMPARE(b.state.BaselineAir, 0.0f);
    QCOMPARE(b.state.BaselineTime, 1300.0);
    QCOMPARE(b.controls(), ControlsOpen);
    // Clicking the option already selected changes nothing.
    b.option("OptionR1")->click();
    QCOMPARE(b.meter.calls.count(QStringLiteral("zero")), 1);
}

void ProfileWindowTest::rangeChangeWithUncorrectedReadings_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("secondLine");
    QTest::addColumn<QString>("status");
    QTest::newRow("QM5L") << "QM5L"
                          << "If you wish to apply corrections, cancel and apply now."
                          << "Range still x0.1";
    QTest::newRow("QM5S") << "QM5S"
                          << "If drift correction is required, cancel and correct it now."
                          << "Range still x0,1";
    QTest::newRow("QM5W") << "QM5W"
                          << "If drift correction is required, cancel and correct it now."
                          << "Range still x0.1";
}

void ProfileWindowTest::rangeChangeWithUncorrectedReadings()
{
    QFETCH(QString, sensor);
    QFETCH(QString, secondLine);
    QFETCH(QString, status);
    Bench b(sensor);
    b.state.DecimalSeparatorScreen = QStringLiteral(",");
    b.state.QM5LRange = b.state.QM5SRange = b.state.QM5WRange = 0.1f;
    ProfileWindow *w = b.open();
    b.measure(std::nullopt, 3.0, 1100);
    const Prompt caution { QStringLiteral("Warning"),
        QStringLiteral("This operation will reset zero.\r\n") + secondLine, PromptButtons::OkCancel,
        PromptAnswer::Cancel };
    b.prompter.answer(PromptAnswer::Cancel, is(caution));
    b.option("OptionR2")->click();
    QCOMPARE(b.window->instructions(), status);
    QVERIFY(b.option("OptionR1")->isChecked());
    QCOMPARE(b.marks(), QStringLiteral("u"));

    // Going on zeroes the meter: every row final, so Apply Corrections, with no
    // row left to correct, is disabled.
    b.prompter.answer(PromptAnswer::Ok, is(caution));
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QVERIFY(p.text.endsWith(QStringLiteral("1,0\r\nThen press OK.  Zero will be reset.")));
    });
    b.option("OptionR2")->click();
    QCOMPARE(b.state.*(w->members().range), 1.0f);
    QCOMPARE(b.marks(), QStringLiteral("c"));
    QVERIFY(!b.state.UncorrectedReadings);
    QVERIFY(!b.button("Command4")->isEnabled());
    QCOMPARE(b.window->instructions(), QStringLiteral("Range now set to x1,0"));
}

void ProfileWindowTest::closeDuringMeterCommandIsRefused()
{
    // The real meter runs pending events while it waits, so the main window's
    // Close can arrive in the middle of a reading.
    Bench b;
    QPointer<ProfileWindow> w = b.open();
    bool closedDuringReading = false;
    b.meter.duringCall = [&](const QString &) {
        // Every control that starts or feeds a command is disabled; the table
        // and the chart are not, and keep their looks.
        QCOMPARE(b.controls(), ControlsBlocked);
        QVERIFY(!b.button("Command2")->isEnabled() && !b.button("Command4")->isEnabled());
        QVERIFY(w->commandsBlocked());
        QVERIFY(b.table()->isEnabled() && w->chart()->isEnabled());
        // Escape and a click in the table do nothing meanwhile.
        QTest::keyClick(w, Qt::Key_Escape);
        Q_EMIT b.table()->rowClicked(5);
        QCOMPARE(b.placeBox()->text(), QStringLiteral("0"));
        b.window->menuItem(QStringLiteral("mnuClose"))->trigger();
        b.deleteClosed();
        // File > Close says why it does nothing; so does the window's frame.
        QCOMPARE(b.window->instructions().split(QLatin1Char('\n')).last(),
            QStringLiteral("The data set cannot be closed until the meter has finished."));
        b.window->setInstructions(QString());
        QCloseEvent frameClose;
        QCoreApplication::sendEvent(w, &frameClose);
        QVERIFY(!frameClose.isAccepted());
        QCOMPARE(b.window->instructions(),
            QStringLiteral("The data set cannot be closed until the meter has finished."));
        closedDuringReading = true;
    };
    b.measure(std::nullopt, 1.0, 1100);
    b.meter.duringCall = nullptr;
    QVERIFY(closedDuringReading);
    QVERIFY(w && w->isVisible() && !w->commandsBlocked());
    QCOMPARE(b.controls(), ControlsOpen);
    QVERIFY(b.button("Command2")->isEnabled() && b.button("Command4")->isEnabled());
    QCOMPARE(w->focusWidget(), b.button("Command2"));
    QCOMPARE(b.shownRows(), QList<QStringList>({ { "0", "1.0" } }));
    QCOMPARE(b.menus(), DataState);
    b.prompter.answer(PromptAnswer::Yes);
    b.trigger("mnuClose");
}

void ProfileWindowTest::deletedDuringReading()
{
    Bench b;
    QPointer<ProfileWindow> w = b.open();
    b.meter.duringCall = [&](const QString &) { delete w.data(); };
    b.measure(std::nullopt, 1.0, 1100);
    b.meter.duringCall = nullptr;
    QVERIFY(!w);
    QVERIFY(!b.window->dataSetWindow());
}

void ProfileWindowTest::deletedDuringPrompt_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("overwrite question") << "Command2";
    QTest::newRow("drift message") << "Command4";
    QTest::newRow("Reset Zero instruction") << "Command1";
    QTest::newRow("range instruction") << "OptionR1";
}

void ProfileWindowTest::deletedDuringPrompt()
{
    // A message box runs an event loop in which the window may be deleted; the
    // command then ends without touching it (the sanitizer build sees a touch).
    QFETCH(QString, command);
    Bench b;
    b.state.QM5LRange = 1.0f;
    QPointer<ProfileWindow> w = b.open();
    b.state.*(w->members().driftLimit) = 1;
    b.measure(std::nullopt, 2.0, 1100);
    b.placeBox()->setText(QStringLiteral("0"));
    const auto deleteWindow = [&w](const Prompt &) { delete w.data(); };
    if (command == QLatin1String("Command2")) {
        b.prompter.answer(PromptAnswer::Ok, deleteWindow);
    } else if (command == QLatin1String("Command4")) {
        b.prompter.answer(PromptAnswer::Ok); // the instruction
        b.meter.queue(5.0, 1200);
        b.prompter.answer(PromptAnswer::Ok, deleteWindow);
    } else {
        b.prompter.answer(PromptAnswer::Ok); // there are uncorrected readings
        b.prompter.answer(PromptAnswer::Ok, deleteWindow);
    }
    b.in<QAbstractButton>(w, qPrintable(command))->click();
    QVERIFY(!w);
    QVERIFY(!b.window->dataSetWindow());
}

void ProfileWindowTest::chartSavedAsImage()
{
    QTemporaryDir dir;
    Bench b;
    ProfileWindow *w = b.open();
    b.measure(std::nullopt, 12.0, 1100);
    QAction *save = w->chart()->saveImageAction();
    QVERIFY(w->chart()->actions().contains(save));
    const QString path = dir.filePath(QStringLiteral("core chart"));
    b.files.saveAnswers.enqueue(path);
    save->trigger();
    QImage image;
    QVERIFY(image.load(path, "PNG"));
    QCOMPARE(image.size(), w->chart()->size() * w->chart()->devicePixelRatio());
    QCOMPARE(b.window->instructions(), QStringLiteral("Chart saved as ") + path);

    // A place that cannot be written is reported.
    const QString nowhere = dir.filePath(QStringLiteral("missing/chart.png"));
    b.files.saveAnswers.enqueue(nowhere);
    b.prompter.answer(PromptAnswer::Ok, [&nowhere](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QVERIFY(p.text.startsWith(QStringLiteral("File access error ")));
        QVERIFY(p.text.endsWith(nowhere));
    });
    save->trigger();
    QCOMPARE(b.window->instructions(), QStringLiteral("Chart image not saved"));
    QVERIFY(!QFile::exists(nowhere));
    b.prompter.answer(PromptAnswer::Yes);
    b.trigger("mnuClose");
}

void ProfileWindowTest::commandsRunAsJobs_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("phases");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("marks");
    QTest::newRow("opening reset and zero")
        << "open" << QStringList { "OpeningZero", "OpeningZero" } << QStringList { "reset", "zero" }
        << "";
    QTest::newRow("Measure") << "Command2" << QStringList { "Reading" } << QStringList { "measure" }
                             << "uu";
    QTest::newRow("zero offered by Measure")
        << "offer" << QStringList { "OfferedZero", "OfferedZero" }
        << QStringList { "reset", "zero" } << "c";
    QTest::newRow("Reset Zero") << "Command1" << QStringList { "ResetZero" }
                                << QStringList { "zero" } << "c";
    QTest::newRow("range change") << "OptionR1" << QStringList { "RangeZero" }
                                  << QStringList { "zero" } << "c";
    QTest::newRow("correction pass")
        << "Command4" << QStringList { "CorrectionAir" } << QStringList { "measure" } << "c";
    QTest::newRow("air taken again after a drift message")
        << "again" << QStringList { "CorrectionAir", "AnotherAir" }
        << QStringList { "measure", "measure" } << "c";
}

void ProfileWindowTest::commandsRunAsJobs()
{
    // Each meter command starts a job and returns at once: the command has
    // returned while the meter has not answered yet (a blocking call would
    // have answered inside it, and the bench's meter refuses blocking calls).
    // Meanwhile the window is in the command's phase with its controls
    // disabled and Close refused; the job's end carries the command on.
    QFETCH(QString, command);
    QFETCH(QStringList, phases);
    QFETCH(QStringList, calls);
    QFETCH(QString, marks);
    Bench b;
    b.state.QM5LRange = 1.0f;
    ProfileWindow *w = nullptr;
    if (command == QLatin1String("open")) {
        b.meter.holdJobs = true;
        w = b.open();
    } else {
        w = b.open();
        b.state.*(w->members().driftLimit) = 1;
        b.measure(std::nullopt, 0.5, 1100);
        b.meter.calls.clear();
        b.meter.holdJobs = true;
        if (command == QLatin1String("Command2")) {
            b.meter.queue(0.7, 1200);
        } else if (command == QLatin1String("offer")) {
            b.state.MeterZeroed = false;
            b.prompter.answer(PromptAnswer::Ok); // zero first
            b.prompter.answer(PromptAnswer::Ok); // readings awaiting correction
            command = QStringLiteral("Command2");
        } else if (command == QLatin1String("Command1") || command == QLatin1String("OptionR1")) {
            b.prompter.answer(PromptAnswer::Ok); // readings awaiting correction
            b.prompter.answer(PromptAnswer::Ok); // the instruction
        } else if (command == QLatin1String("Command4")) {
            b.prompter.answer(PromptAnswer::Ok); // the instruction
            b.meter.queue(0.2, 1200);
        } else {
            b.prompter.answer(PromptAnswer::Ok); // the instruction
            b.meter.queue(5.0, 1200);
            b.prompter.answer(PromptAnswer::Cancel); // the drift: another air
            b.meter.queue(0.2, 1300);
            command = QStringLiteral("Command4");
        }
        b.in<QAbstractButton>(w, qPrintable(command))->click();
    }
    QVERIFY(w);
    QVERIFY(b.meter.calls.isEmpty());
    QStringList seen;
    while (b.meter.heldJobs() > 0) {
        seen << ProfileCommand::phaseName(w->phase());
        QVERIFY(w->commandRunning());
        QVERIFY(w->commandsBlocked());
        QCOMPARE(b.controls(), ControlsBlocked);
        QVERIFY(!b.button("Command2")->isEnabled() && !b.button("Command4")->isEnabled());
        QCloseEvent frameClose;
        QCoreApplication::sendEvent(w, &frameClose);
        QVERIFY(!frameClose.isAccepted());
        b.meter.finishJob();
    }
    QCOMPARE(seen, phases);
    QCOMPARE(b.meter.calls, calls);
    QCOMPARE(w->phase(), ProfileCommand::Phase::Idle);
    QVERIFY(!w->commandRunning() && !w->commandsBlocked());
    QCOMPARE(b.controls(), ControlsOpen);
    QCOMPARE(b.marks(), marks);
    QCOMPARE(b.menus(), DataState);
    QVERIFY(b.state.MeterZeroed);
}

void ProfileWindowTest::windowGoesWhileJobRuns_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("opening reset and zero") << "open";
    QTest::newRow("Measure") << "Command2";
    QTest::newRow("Reset Zero") << "Command1";
    QTest::newRow("correction pass") << "Command4";
}

void ProfileWindowTest::windowGoesWhileJobRuns()
{
    // A window deleted while its meter job waits is never called back when the
    // job ends (the sanitizer build sees a touch), and its busy pointer goes
    // with it.
    QFETCH(QString, command);
    Bench b;
    QPointer<ProfileWindow> w;
    if (command == QLatin1String("open")) {
        b.meter.holdJobs = true;
        w = b.open();
    } else {
        w = b.open();
        b.measure(std::nullopt, 0.5, 1100);
        b.meter.calls.clear();
        b.meter.holdJobs = true;
        if (command == QLatin1String("Command1"))
            b.prompter.answer(PromptAnswer::Ok); // readings awaiting correction
        if (command != QLatin1String("Command2"))
            b.prompter.answer(PromptAnswer::Ok); // the instruction
        if (command != QLatin1String("Command1"))
            b.meter.queue(0.2, 1200);
        b.button(qPrintable(command))->click();
    }
    QVERIFY(w && w->commandRunning());
    QCOMPARE(b.meter.heldJobs(), 1);
    delete w.data();
    QVERIFY(!b.window->dataSetWindow());
    while (b.meter.heldJobs() > 0)
        b.meter.finishJob();
    QCOMPARE(b.meter.calls.size(), command == QLatin1String("open") ? 2 : 1);
}

QTEST_MAIN(ProfileWindowTest)
#include "tst_profilewindow.moc"
