// Each profile sensor from New Data File to a data file and back, through the
// real main window, setup dialog and profile window, with the data-file
// commands installed as the application installs them and a scripted meter,
// clock, prompts and file dialogs.

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "profile/ProfileChart.h"
#include "profile/ProfileMembers.h"
#include "profile/ProfileSetupDialog.h"
#include "profile/ProfileWindow.h"
#include "sample/DataGrid.h"
#include "support/PdfText.h"
#include "support/ProfileBench.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString StartState = QStringLiteral("111100000");
const QString DataState = QStringLiteral("000011111");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QByteArray golden(const QString &name)
{
    return fileBytes(QStringLiteral(GOLDEN_DIR "/") + name);
}

// Every line but the third (date, path and version of the save).
QList<QByteArray> withoutSaveLine(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() > 2)
        lines.removeAt(2);
    return lines;
}

const QByteArray Hyphens = "\"--------------------------------------------------------------\"\r\n";

// The section lines of each sensor with the settings the workflow leaves:
// defaults, the QM5L's diameter correction as chosen.
QByteArray sectionLines(const QString &sensor, int diameterCorrection)
{
    QByteArray s = "\"Sensor\",\"" + sensor.toLatin1()
        + "\"\r\n\"Range\",\"1\"\r\n"
          "\"Units\",\"SI\"\r\n\"Drift Limit\",\"5\"\r\n";
    if (sensor == QLatin1String("QM5L"))
        s += "\"DiameterCorrection\",\"" + QByteArray::number(diameterCorrection)
            + "\"\r\n\"Core Diameter\",\"100\"\r\n\"Sensor Diameter\",\"125\"\r\n";
    if (sensor == QLatin1String("QM5S"))
        s += "\"Alignment\",\"Strata\"\r\n";
    s += "\"Interval\",\"25\"\r\n\"IntervalUnits\",\"mm\"\r\n" + Hyphens;
    s += sensor == QLatin1String("QM5S") ? "\"Position\",\"Value\"\r\n" : "\"Depth\",\"Value\"\r\n";
    return s;
}

QByteArray expectedFile(
    const QString &path, const QString &sensor, int diameterCorrection, const QStringList &values)
{
    QByteArray bytes = "\"Kestrand Instruments Ferrodex File\"\r\n" + Hyphens
        + "\"05-03-2024 10:07\",\"" + path.toUtf8() + "\",\"Ferrodex 32/2.44\"\r\n" + Hyphens
        + "\"Core 7\"\r\n" + Hyphens + sectionLines(sensor, diameterCorrection);
    const QStringList places { QStringLiteral("0"), QStringLiteral("25"), QStringLiteral("50") };
    for (int i = 0; i < values.size(); ++i)
        bytes += "\"" + places.at(i).toLatin1() + "\",\"" + values.at(i).toLatin1() + "\"\r\n";
    return bytes;
}

struct Bench : ProfileBench {
    Bench()
    {
        state.Com = 3;
        makeWindow();
        window->show();
    }
    ~Bench()
    {
        QCOMPARE(busy.depth, 0);
        QCOMPARE(prompter.pending(), 0);
        QCOMPARE(meter.pending(), 0);
    }
};

} // namespace

class ProfileWorkflowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loggedCorrectedSavedAndOpenedAgain_data();
    void loggedCorrectedSavedAndOpenedAgain();
    void goldenSectionsThroughTheWindow_data();
    void goldenSectionsThroughTheWindow();
    void invalidDiametersWarnOnOpening();
    void fileWithUnreadableCellsOpens();
    void printedFromTheWindow();
    void fileWithUnreadableCellsPrints();
};

void ProfileWorkflowTest::loggedCorrectedSavedAndOpenedAgain_data()
{
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<int>("diameterCorrection");
    QTest::addColumn<QStringList>("corrected");
    QTest::addColumn<QString>("endStatus");
    // Zero at 1000 s; readings 12.04, 13.0 and 5.0 at 1100, 1200 and 1300 s;
    // air 0.8 at 1400 s. The air drifted 0.8 in 400 s: 0.2, 0.4 and 0.6 come
    // off the readings as shown (12.0, 13.0, 5.0).
    const QString drift = QStringLiteral("Air reading completed and drift correction applied");
    QTest::newRow("QM5L") << "QM5L" << 0 << QStringList { "11.8", "12.6", "4.4" } << drift;
    // Then divided by K = 1.46644: 8.0467, 8.5922, 3.0005.
    QTest::newRow("QM5L, diameter correction")
        << "QM5L" << 1 << QStringList { "8.0", "8.6", "3.0" }
        << "Air reading completed, drift and diameter correction applied";
    QTest::newRow("QM5S") << "QM5S" << 0 << QStringList { "11.8", "12.6", "4.4" } << drift;
    QTest::newRow("QM5W") << "QM5W" << 0 << QStringList { "11.8", "12.6", "4.4" } << drift;
}

void ProfileWorkflowTest::loggedCorrectedSavedAndOpenedAgain()
{
    QFETCH(QString, sensor);
    QFETCH(int, diameterCorrection);
    QFETCH(QStringList, corrected);
    QFETCH(QString, endStatus);
    QTemporaryDir dir;
    Bench b;
    AppState &s = b.state;
    QCOMPARE(b.menus(), StartState);

    // New Data File and the setup dialog.
    ProfileSetupDialog *setup = b.newDataFile(sensor);
    QVERIFY(setup);
    if (sensor == QLatin1String("QM5L"))
        b.in<QRadioButton>(setup, diameterCorrection ? "OptionD2" : "OptionD1")->click();
    QPointer<ProfileWindow> window = b.openDataSet(sensor, QStringLiteral("Core 7"));
    QVERIFY(window);
    QCOMPARE(b.meter.calls, QStringList({ "reset", "zero" }));
    QCOMPARE(s.ActiveSensor, sensor);
    QCOMPARE(s.BaselineTime, 1000.0);
    QVERIFY(s.MeterZeroed);
    QVERIFY(!setup->isVisible());
    QCOMPARE(b.menus(), DataState);
    QCOMPARE(b.in<QLineEdit>(window, "Reference")->text(), QStringLiteral("0"));
    // The settings were saved as the window opened.
    QCOMPARE(b.settings.values.value(QStringLiteral("DiameterCorrection")),
        QString::number(s.DiameterCorrection));

    // Three readings at depths stepping by the interval.
    b.measure(std::nullopt, 12.04, 1100);
    QCOMPARE(b.in<QLineEdit>(window, "Reference")->text(), QStringLiteral("25"));
    b.measure(std::nullopt, 13.0, 1200);
    b.measure(std::nullopt, 5.0, 1300);
    QCOMPARE(b.in<QLineEdit>(window, "Reference")->text(), QStringLiteral("75"));
    QCOMPARE(
        b.shownRows(), QList<QStringList>({ { "0", "12.0" }, { "25", "13.0" }, { "50", "5.0" } }));
    QCOMPARE(b.marks(), QStringLiteral("uuu"));
    QCOMPARE(b.table()->model()->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(),
        QColor(255, 204, 204));
    QCOMPARE(window->model().readingTime(2), 1200.0);
    QVERIFY(s.UncorrectedReadings);
    QVERIFY(!s.DataSaved);
    QVERIFY(b.in<QPushButton>(window, "Command4")->isEnabled());

    // Apply Corrections: one air reading, every row corrected in one pass.
    b.applyCorrections(0.8, 1400);
    QCOMPARE(b.shownRows(),
        QList<QStringList>(
            { { "0", corrected.at(0) }, { "25", corrected.at(1) }, { "50", corrected.at(2) } }));
    QCOMPARE(b.marks(), QStringLiteral("ccc"));
    QCOMPARE(b.table()->model()->index(2, 1).data(Qt::BackgroundRole).value<QBrush>().color(),
        QColor(255, 255, 255));
    QCOMPARE(b.window->instructions(), endStatus);
    QCOMPARE(s.BaselineAir, 0.8f);
    QCOMPARE(s.BaselineTime, 1400.0);
    QCOMPARE(s.DriftInterval, 400.0);
    QVERIFY(!s.UncorrectedReadings);
    QVERIFY(!b.in<QPushButton>(window, "Command4")->isEnabled());
    // The chart table follows the table, row for row.
    const QList<QPointF> points = window->chartPoints();
    QCOMPARE(points.size(), 3);
    QCOMPARE(points.at(1), QPointF(25, corrected.at(1).toDouble()));
    window->chart()->refreshNow();
    QCOMPARE(window->chart()->shownPoints(), points);

    // Save: no question, the readings are corrected.
    const QString path = dir.filePath(QStringLiteral("core 7.sus"));
    b.files.saveAnswers.enqueue(path);
    b.trigger("mnuSave");
    QVERIFY(s.DataSaved);
    QCOMPARE(fileBytes(path), expectedFile(path, sensor, diameterCorrection, corrected));

    // Close: nothing asked, both windows go, the menus are back at the start.
    b.in<QPushButton>(window, "Command3")->click();
    b.deleteClosed();
    QVERIFY(!window);
    QVERIFY(b.window->openWindows().isEmpty());
    QCOMPARE(b.menus(), StartState);
    QVERIFY(!b.window->dataSetWindow());

    // Open: the same rows, final, with no mark; the chart shows them.
    s.DiameterCorrection = 0;
    b.files.openAnswers.enqueue(path);
    b.trigger("mnuOpen");
    window = b.profile();
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("frm%1Measure").arg(sensor));
    QCOMPARE(s.ActiveSensor, sensor);
    QCOMPARE(s.DiameterCorrection, qint16(diameterCorrection));
    QCOMPARE(b.shownRows(),
        QList<QStringList>(
            { { "0", corrected.at(0) }, { "25", corrected.at(1) }, { "50", corrected.at(2) } }));
    QCOMPARE(b.marks(), QStringLiteral("---"));
    QCOMPARE(b.table()->model()->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().style(),
        Qt::NoBrush);
    // The reading times went with the closed data set: rows read from a file
    // have none.
    QCOMPARE(window->model().readingTime(2), 0.0);
    QCOMPARE(b.in<QLineEdit>(window, "Reference")->text(), QString());
    QVERIFY(!s.MeterZeroed);
    QVERIFY(s.DataSaved);
    QVERIFY(s.DataFilePath.isEmpty());
    QCOMPARE(b.menus(), DataState);
    QCOMPARE(window->chartPoints().size(), 3);

    // The first Measure offers a zero; declined, the reading goes on.
    b.prompter.answer(PromptAnswer::Cancel, [](const Prompt &p) {
        QCOMPARE(p.text,
            QStringLiteral("The meter should be reset to zero before taking further "
                           "measurements.\r\rPlease remove any core and select OK to zero the "
                           "meter\r\ror Cancel to continue without resetting zero."));
    });
    b.measure(QStringLiteral("75"), 9.0, 1600);
    QCOMPARE(s.MeasurementCount, qint16(4));
    QCOMPARE(b.marks(), QStringLiteral("---u"));
    QVERIFY(s.MeterZeroed);

    // Close with an unsaved reading: No keeps both windows, Yes closes both.
    const auto unsaved = [](const Prompt &p) {
        QCOMPARE(p.buttons, PromptButtons::YesNo);
        QCOMPARE(p.defaultButton, PromptAnswer::No);
    };
    b.prompter.answer(PromptAnswer::No, unsaved);
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(window->isVisible());
    QCOMPARE(b.window->openWindows().size(), 2);
    QCOMPARE(b.menus(), DataState);
    b.prompter.answer(PromptAnswer::Yes, unsaved);
    b.trigger("mnuClose");
    b.deleteClosed();
    QVERIFY(!window);
    QCOMPARE(b.menus(), StartState);
}

void ProfileWorkflowTest::goldenSectionsThroughTheWindow_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QStringList>("places");
    QTest::newRow("QM5L") << "qm5l.sus"
                          << "QM5L" << QStringList { "0", "12.5", "25" };
    QTest::newRow("QM5S") << "qm5s.sus"
                          << "QM5S" << QStringList { "0", "2.5", "5.0" };
    QTest::newRow("QM5W") << "qm5w.sus"
                          << "QM5W" << QStringList { "0.5", "1" };
}

void ProfileWorkflowTest::goldenSectionsThroughTheWindow()
{
    // A data file opened into the profile window and saved again is the same
    // file, but for the date and path of the save, also with commas on screen.
    QFETCH(QString, file);
    QFETCH(QString, sensor);
    QFETCH(QStringList, places);
    for (const QString &screen : { QStringLiteral("."), QStringLiteral(",") }) {
        QTemporaryDir dir;
        Bench b;
        b.state.DecimalSeparatorScreen = screen;
        const QString in = dir.filePath(QStringLiteral("in.sus"));
        const QString out = dir.filePath(QStringLiteral("out.sus"));
        writeFile(in, golden(file));
        b.files.openAnswers.enqueue(in);
        b.trigger("mnuOpen");
        ProfileWindow *window = b.profile();
        QVERIFY(window);
        QCOMPARE(b.state.ActiveSensor, sensor);
        for (int i = 0; i < places.size(); ++i)
            QCOMPARE(b.table()->text(i + 1, 0), QString(places.at(i)).replace(".", screen));
        b.files.saveAnswers.enqueue(out);
        b.trigger("mnuSaveAs");
        QCOMPARE(withoutSaveLine(fileBytes(out)), withoutSaveLine(golden(file)));
        QCOMPARE(fileBytes(out).size() - fileBytes(out).split('\n').at(2).size(),
            golden(file).size() - golden(file).split('\n').at(2).size());
        b.trigger("mnuClose");
    }
}

void ProfileWorkflowTest::invalidDiametersWarnOnOpening()
{
    QTemporaryDir dir;
    Bench b;
    QByteArray bytes = golden(QStringLiteral("qm5l.sus"));
    bytes.replace("\"Core Diameter\",\"100\"", "\"Core Diameter\",\"0\"");
    const QString path = dir.filePath(QStringLiteral("bad.sus"));
    writeFile(path, bytes);
    b.files.openAnswers.enqueue(path);
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Warning"));
        QCOMPARE(p.text,
            QStringLiteral(
                "Sensor diameter should be greater than core diameter and both non-zero"));
        QCOMPARE(p.buttons, PromptButtons::Ok);
    });
    b.trigger("mnuOpen");
    ProfileWindow *window = b.profile();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(b.state.MeasurementCount, qint16(3));
    QCOMPARE(b.in<QLabel>(window, "adjustmentLine")->text(),
        QStringLiteral("Automatic diameter correction"));

    // With diameters that give no meaningful factor (K = 0 here), the pass
    // corrects the drift only, and says so.
    b.prompter.answer(PromptAnswer::Ok); // the zero offered at the first Measure
    b.in<QPushButton>(window, "Command2")->click();
    QCOMPARE(b.meter.calls, QStringList({ "reset", "zero" }));
    b.measure(QStringLiteral("50"), 10.0, b.clock.now() + 100);
    b.applyCorrections(0.0, b.clock.now() + 100);
    QCOMPARE(b.window->instructions(),
        QStringLiteral("Air reading completed and drift correction applied"));
    QCOMPARE(b.table()->text(4, 1), QStringLiteral("10.0"));
    b.prompter.answer(PromptAnswer::Yes);
    b.trigger("mnuClose");
}

void ProfileWorkflowTest::fileWithUnreadableCellsOpens()
{
    // A row whose value cell is empty or not a number opens as it is; the chart
    // table keeps the row's place but draws no point for it.
    QTemporaryDir dir;
    Bench b;
    QByteArray bytes = golden(QStringLiteral("qm5s.sus"));
    bytes.replace("\"2.5\",\"5.1\"", "\"2.5\",\"\"");
    const QString path = dir.filePath(QStringLiteral("gaps.sus"));
    writeFile(path, bytes);
    b.files.openAnswers.enqueue(path);
    b.trigger("mnuOpen");
    ProfileWindow *window = b.profile();
    QVERIFY(window);
    QCOMPARE(
        b.shownRows(), QList<QStringList>({ { "0", "4.4" }, { "2.5", "" }, { "5.0", "0.0" } }));
    const QList<QPointF> points = window->chartPoints();
    QCOMPARE(points.size(), 3);
    QVERIFY(std::isnan(points.at(1).y()));
    window->chart()->refreshNow();
    QCOMPARE(window->chart()->shownPoints(), QList<QPointF>({ { 0, 4.4 }, { 5, 0 } }));
    b.trigger("mnuClose");
}

void ProfileWorkflowTest::printedFromTheWindow()
{
    // Print Data, Print Plot and the two PDF exports of a QM5L core logged in
    // the real window, with commas on screen and periods in print. The print
    // dialog hands back PDF printers; the PDFs are read back with pdftotext.
    QTemporaryDir dir;
    Bench b;
    AppState &s = b.state;
    s.DecimalSeparatorScreen = QStringLiteral(",");
    s.DecimalSeparatorPrint = QStringLiteral(".");
    QPointer<ProfileWindow> window
        = b.openDataSet(QStringLiteral("QM5L"), QStringLiteral("Core 7"));
    QVERIFY(window);
    b.measure(std::nullopt, 12.04, 1100);
    b.measure(std::nullopt, 13.0, 1200);
    b.measure(std::nullopt, -5.0, 1300);
    QCOMPARE(
        b.shownRows(), QList<QStringList>({ { "0", "12,0" }, { "25", "13,0" }, { "50", "-5,0" } }));
    const auto linesOf = [&dir](const char *name) {
        return wordLines(pdfPages(dir.filePath(QString::fromLatin1(name))).join(QLatin1Char('\n')));
    };
    const auto contains = [](const QStringList &lines, const QStringList &expected) {
        for (const QString &line : expected)
            QVERIFY2(lines.contains(line),
                qPrintable(line + QStringLiteral(" in:\n") + lines.join(QLatin1Char('\n'))));
    };

    // Print Data asks about the uncorrected readings first; the listing reads
    // the window's cells and prints them with the print separator.
    b.printDialog.answerPdf(dir.filePath(QStringLiteral("data.pdf")));
    b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QVERIFY(
            p.text.startsWith(QStringLiteral("If drift correction is required before printing")));
    });
    b.trigger("mnuPrint");
    QCOMPARE(b.printDialog.calls, 1);
    QCOMPARE(b.window->instructions(), QStringLiteral("Data sent to printer"));
    contains(linesOf("data.pdf"),
        { "Batch reference : Core 7", "Sensor : QM5L", "Core Diameter : 100 mm", "Interval : 25 mm",
            "Depth Value", "0.0 12.0", "25.0 13.0", "50.0 -5.0", "05-03-2024 10:07" });
    // The focus is back in the window's place box.
    QCOMPARE(window->focusWidget(), b.in<QLineEdit>(window, "Reference"));

    // Corrected: 0.8 over 400 s takes 0.2, 0.4 and 0.6 off.
    b.applyCorrections(0.8, 1400);
    b.printDialog.answerPdf(dir.filePath(QStringLiteral("plot.pdf")));
    b.trigger("mnuPrintPlot");
    QCOMPARE(b.window->instructions(), QStringLiteral("Plot sent to printer"));
    QStringList plot = linesOf("plot.pdf");
    contains(plot, { "QM5L - Core 7", "Depth (mm)", "SI Sus", "05-03-2024 10:07" });
    // The axes hold the chart table's points, -5.6 among them: the vertical
    // axis runs from -10 to 20 in fives.
    QVERIFY2(
        plot.join(QLatin1Char(' ')).contains(QStringLiteral("-10")), qPrintable(plot.join(' ')));

    // The exports write the same pages into the files chosen, with no question.
    b.files.saveAnswers.enqueue(dir.filePath(QStringLiteral("export.pdf")));
    b.trigger("mnuExportPdf");
    QCOMPARE(b.window->instructions(), QStringLiteral("Data exported to PDF"));
    contains(linesOf("export.pdf"), { "Depth Value", "0.0 11.8", "25.0 12.6", "50.0 -5.6" });
    b.files.saveAnswers.enqueue(dir.filePath(QStringLiteral("export plot.pdf")));
    b.trigger("mnuExportPlotPdf");
    QCOMPARE(b.window->instructions(), QStringLiteral("Plot exported to PDF"));
    contains(linesOf("export plot.pdf"), { "QM5L - Core 7", "Depth (mm)" });
    QCOMPARE(b.printDialog.calls, 2);

    // Printing changed nothing in the data set.
    QCOMPARE(
        b.shownRows(), QList<QStringList>({ { "0", "11,8" }, { "25", "12,6" }, { "50", "-5,6" } }));
    QCOMPARE(window->chartPoints(), QList<QPointF>({ { 0, 11.8 }, { 25, 12.6 }, { 50, -5.6 } }));
    QVERIFY(window->isVisible());
    b.prompter.answer(PromptAnswer::Yes);
    b.trigger("mnuClose");
}

void ProfileWorkflowTest::fileWithUnreadableCellsPrints()
{
    // An opened file whose cells are not all numbers: the listing prints the
    // rows as read, the plot leaves out the points that are not numbers.
    QTemporaryDir dir;
    Bench b;
    QByteArray bytes = golden(QStringLiteral("qm5l.sus"));
    bytes.replace("\"12.5\",\"11.0\"", "\"12.5\",\"\"");
    bytes.replace("\"25\",\"-3.2\"", "\"?\",\"-3.2\"");
    const QString path = dir.filePath(QStringLiteral("gaps.sus"));
    writeFile(path, bytes);
    b.files.openAnswers.enqueue(path);
    b.trigger("mnuOpen");
    QVERIFY(b.profile());
    QCOMPARE(b.profile()->chartPoints().size(), 3);

    b.printDialog.answerPdf(dir.filePath(QStringLiteral("data.pdf")));
    b.trigger("mnuPrint");
    QCOMPARE(b.window->instructions(), QStringLiteral("Data sent to printer"));
    const QStringList data
        = wordLines(pdfPages(dir.filePath(QStringLiteral("data.pdf"))).join(QLatin1Char('\n')));
    QVERIFY(data.contains(QStringLiteral("0.0 10.5")));
    QVERIFY(data.contains(QStringLiteral("12.5")));

    b.printDialog.answerPdf(dir.filePath(QStringLiteral("plot.pdf")));
    b.trigger("mnuPrintPlot");
    QCOMPARE(b.window->instructions(), QStringLiteral("Plot sent to printer"));
    const QStringList pages = pdfPages(dir.filePath(QStringLiteral("plot.pdf")));
    QCOMPARE(pages.size(), 1);
    QVERIFY(wordLines(pages.first()).contains(QStringLiteral("QM5L - Core 12")));
    b.trigger("mnuClose");
}

QTEST_MAIN(ProfileWorkflowTest)
#include "tst_profileworkflow.moc"
