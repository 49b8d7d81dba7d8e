// The batch plot window of the QM5T, QM5D and QM5F: its menu entry, how it
// follows the batch as samples are measured, measured again and cleared, the
// QM5D's bands, uncertain samples and logarithmic axis, and its PNG and PDF.

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "batchplot/BatchChart.h"
#include "batchplot/BatchPlotWindow.h"
#include "batchplot/BatchPlotWiring.h"
#include "dataset/DataSetModel.h"
#include "sample/BatchMeasureWindow.h"
#include "sample/BatchSetupDialog.h"
#include "sample/DataGrid.h"
#include "support/BatchBench.h"
#include "support/PdfText.h"

#include <QAction>
#include <QAreaSeries>
#include <QChartView>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed time handed to installBatchPlot as its clock, so the time line in the exported PDF is
// the same on every run; savesPngAndPdf looks for it as day-month-year hours:minutes.
const QDateTime Made(QDate(2024, 3, 5), QTime(10, 7));

// A step for the QM5D's correction dialog in openLaboratoryBatch: it fails unless the dialog shown
// is frmQM5DVolume, then clicks that dialog's Command1 button.
BatchBench::DialogSteps acceptVolume()
{
    return [](QDialog &d) {
        QCOMPARE(d.objectName(), QStringLiteral("frmQM5DVolume"));
        d.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    };
}

// A BatchBench with the settings these tests measure under and the batch plot installed on its
// window; each test makes its own, so nothing carries over from one test to the next.
struct Bench : BatchBench {
    Bench()
    {
        // These settings go into the state before makeWindow builds the main window and before the
        // batch plot is installed on it.
        state.AvgConfirm = false;
        state.ContainerVolume = 10;
        state.MeasureContainer = 0;
        state.MeasureContainerG = 0;
        makeWindow();
        installBatchPlot(*window, [] { return Made; });
    }
    // Runs as each test's Bench goes out of scope: every queued prompt answer must have been taken
    // and every busy pointer taken down again.
    ~Bench()
    {
        QCOMPARE(prompter.pending(), 0);
        QCOMPARE(busy.depth, 0);
    }

    // New Data File for `sensor` to an open measurement window.
    void openLaboratoryBatch(const QString &sensor, const QString &reference = QStringLiteral("B1"))
    {
        // Goes through New Data File for the sensor; the reference typed here ends the plot
        // window's title, as in "QM5T Batch Plot B1".
        BatchSetupDialog *dialog = newDataFile(sensor);
        in<QLineEdit>(dialog, "Refer")->setText(reference);
        // Only the QM5D's batches queue acceptVolume, since only that sensor's setup shows the
        // volume dialog. The dialog steps and the prompt answer are queued before Command5 is
        // clicked, because they come up during that click.
        if (sensor == SensorCode::QM5D)
            onCorrectionDialogs({ acceptVolume() });
        // The QM5T's remove-sample prompt breaks its line with CR alone.
        prompter.answer(PromptAnswer::Ok,
            [](const Prompt &p) { QVERIFY(p.text.startsWith(QStringLiteral("Please remove"))); });
        in<QPushButton>(dialog, "Command5")->click();
        // The batch must end with measure() succeeding; every test measures its samples after this
        // point.
        QVERIFY(measure());
    }
    // The plot window is a child of the main window, so it is looked up there; the result is null
    // before Show Batch Plot is used and after the window is destroyed.
    BatchPlotWindow *plot() const { return window->findChild<BatchPlotWindow *>(); }
    BatchPlotWindow *openPlot()
    {
        // Triggers Show Batch Plot and returns whatever window is found afterwards; a second
        // trigger finds the same one.
        trigger("mnuBatchPlot");
        BatchPlotWindow *p = plot();
        return p;
    }
    // The window once the changes of the model have been drawn.
    BatchPlotWindow *settled() const
    {
        // Delivers the posted events first, so changes the window takes up through the event loop
        // are drawn before the chart or table is read. The tests take the pointer again from here
        // each time rather than keep an old one.
        QCoreApplication::processEvents();
        return plot();
    }
    QList<QPointF> points(QScatterSeries *series) const
    {
        // A missing series reads as no points, so a chart without one compares equal to an empty
        // list.
        return series ? series->points() : QList<QPointF>();
    }
    QStringList statistics(int row) const
    {
        // Reads every column of one statistics row. For example, row 0 after S1, S2 and S4 gives
        // the label, n, mean, standard deviation, minimum and maximum: "Sus (SI x 10^-8)", "3",
        // "4.90", "6.39", "-0.4", "12.0". Each cell must hold an item.
        QStringList cells;
        QTableWidget *table = plot()->statisticsTable();
        for (int c = 0; c < table->columnCount(); ++c)
            cells.append(table->item(row, c)->text());
        return cells;
    }
    void switchTo(const char *frequency)
    {
        // The frequency change raises a prompt, so its OK answer is queued ahead of the click;
        // "HF" clicks OptionF1 and any other text clicks OptionF2.
        prompter.answer(PromptAnswer::Ok);
        in<QRadioButton>(qstrcmp(frequency, "HF") == 0 ? "OptionF1" : "OptionF2")->click();
    }
};

// Whether a named item of the main window's menus is enabled; menuItem must find the name.
bool enabled(const Bench &b, const char *item)
{
    return b.window->menuItem(QString::fromLatin1(item))->isEnabled();
}

} // namespace

// Qt Test slots; each test builds its own Bench, and the _data slot gives its test one row per
// sensor.
class BatchPlotTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuEntryFollowsTheDataSet_data();
    void menuEntryFollowsTheDataSet();
    void followsNewRemeasuredAndClearedRows();
    void frequencyDependencePlot();
    void savesPngAndPdf();
    void failedExportIsReported();
};

void BatchPlotTest::menuEntryFollowsTheDataSet_data()
{
    QTest::addColumn<QString>("sensor");
    // The sensor code goes into openLaboratoryBatch and the expected title, "QM5T Batch Plot B1"
    // for this row.
    QTest::newRow("QM5T") << "QM5T";
    QTest::newRow("QM5D") << "QM5D";
    QTest::newRow("QM5F") << "QM5F";
}

// Enabled while a laboratory batch is open, beside a Print Plot that stays
// disabled; the window closes with the data set.
void BatchPlotTest::menuEntryFollowsTheDataSet()
{
    QFETCH(QString, sensor);
    Bench b;
    // The entry and its Ctrl+B shortcut exist before any batch, disabled until a laboratory batch
    // is open.
    QAction *item = b.window->menuItem(QStringLiteral("mnuBatchPlot"));
    QCOMPARE(item->text(), QStringLiteral("Show Batch Plot..."));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    QVERIFY(!item->isEnabled());
    b.openLaboratoryBatch(sensor);
    QVERIFY(item->isEnabled());
    QVERIFY(!enabled(b, "mnuPrintPlot"));
    // Twice: the one window comes to the front.
    QPointer<BatchPlotWindow> plot = b.openPlot();
    QVERIFY(plot && plot->isVisible());
    // Parented to the main window, so findChildren on the main window finds and counts it.
    QCOMPARE(plot->parentWidget(), b.window.get());
    QCOMPARE(plot->windowTitle(), sensor + QStringLiteral(" Batch Plot B1"));
    // The second trigger must bring back the same window, leaving exactly one.
    b.trigger("mnuBatchPlot");
    QCOMPARE(b.window->findChildren<BatchPlotWindow *>().size(), 1);

    // Closing the data set and deleting closed windows must destroy the plot: the QPointer turns
    // null only once its object is deleted. The menu entry then goes back to disabled.
    b.trigger("mnuClose");
    b.deleteClosed();
    QVERIFY(!plot);
    QVERIFY(!item->isEnabled());
}

// The window follows the model: new rows, a sample measured again, a cancelled
// measurement (a row without a value), and the table cleared.
void BatchPlotTest::followsNewRemeasuredAndClearedRows()
{
    Bench b;
    b.openLaboratoryBatch(SensorCode::QM5T);
    BatchPlotWindow *plot = b.openPlot();
    // A new batch draws no points, and its statistics show n = 0 with a dash for each value that
    // needs samples.
    QVERIFY(b.points(plot->chart()->samples()).isEmpty());
    QCOMPARE(b.statistics(0), (QStringList { "Sus (SI x 10^-8)", "0", "-", "-", "-", "-" }));

    // S3's measurement is cancelled, which leaves row 3 without a value.
    b.measureSample(QStringLiteral("S1"), 12.0);
    b.measureSample(QStringLiteral("S2"), -0.4);
    b.measureSample(QStringLiteral("S3"), std::nullopt);
    b.measureSample(QStringLiteral("S4"), 3.1);
    plot = b.settled();
    // x is the row number and y the reading, so S3's empty row leaves a gap at 3 and S4 stays at 4
    // rather than moving up.
    QCOMPARE(b.points(plot->chart()->samples()),
        (QList<QPointF> { { 1, 12.0 }, { 2, -0.4 }, { 4, 3.1 } }));
    // A point maps back to the reference of its row.
    QCOMPARE(plot->chart()->referenceAt(QPointF(4, 3.1)), QStringLiteral("S4"));
    // Mean 14.7 / 3 = 4.90; s = √((7.1² + 5.3² + 1.8²) / 2) = √(81.74 / 2) = 6.39
    QCOMPARE(
        b.statistics(0), (QStringList { "Sus (SI x 10^-8)", "3", "4.90", "6.39", "-0.4", "12.0" }));
    // The chart's mean is the unrounded 14.7 / 3 of the same three readings, while the table shows
    // it as 4.90.
    QCOMPARE(*plot->chart()->content().mean, 14.7 / 3);

    // S1 measured again; S3 measured at last.
    b.prompter.answer(PromptAnswer::Ok);
    b.measureSample(QStringLiteral("S1"), 6.0);
    b.prompter.answer(PromptAnswer::Ok);
    b.measureSample(QStringLiteral("S3"), 1.0);
    plot = b.settled();
    // The new S1 replaces the point at x = 1 instead of adding one, and S3 now fills x = 3, which
    // brings n to 4.
    QCOMPARE(b.points(plot->chart()->samples()),
        (QList<QPointF> { { 1, 6.0 }, { 2, -0.4 }, { 3, 1.0 }, { 4, 3.1 } }));
    QCOMPARE(b.statistics(0).mid(1, 1), QStringList { "4" });

    // The table emptied.
    b.table()->setRows(0);
    plot = b.settled();
    QVERIFY(b.points(plot->chart()->samples()).isEmpty());
    QCOMPARE(b.statistics(0).at(1), QStringLiteral("0"));
    QVERIFY(!plot->chart()->content().mean);
}

// fd% against χlf, with the bands, the uncertain samples apart, error bars of
// the uncertainty, and the logarithmic axis, which leaves out χlf ≤ 0.
void BatchPlotTest::frequencyDependencePlot()
{
    Bench b;
    b.openLaboratoryBatch(SensorCode::QM5D);
    BatchPlotWindow *plot = b.openPlot();
    // The logarithmic scale box is shown for the QM5D.
    QVERIFY(plot->findChild<QCheckBox *>(QStringLiteral("LogScale"))->isVisibleTo(plot));
    // S1 to S3 are measured at LF, then the same references again after the switch to HF, so each
    // row gets both values.
    b.measureSample(QStringLiteral("S1"), 12.0);
    b.measureSample(QStringLiteral("S2"), 0.4);
    b.measureSample(QStringLiteral("S3"), -2.0);
    b.switchTo("HF");
    b.measureSample(QStringLiteral("S1"), 11.4);
    b.measureSample(QStringLiteral("S2"), 1.3);
    b.measureSample(QStringLiteral("S3"), -2.1);
    plot = b.settled();
    // fd% = (LF − HF) / LF × 100. S1 gives (12.0 − 11.4) / 12.0 × 100 = 5.0, S2 gives (0.4 − 1.3)
    // / 0.4 × 100 = −225, and S3 gives (−2.0 + 2.1) / −2.0 × 100 = −5. S1's u = (100 / 12) × 0.05
    // × √(0.95² + 1) = 0.575 is under one point, so S1 alone is plotted as certain.
    BatchChart *chart = plot->chart();
    // S3: u = (100 / 2) × 0.05 × √(1.05² + 1) = 3.62, uncertain too.
    QCOMPARE(b.points(chart->samples()), (QList<QPointF> { { 12.0, 5.0 } }));
    QCOMPARE(
        b.points(chart->uncertainSamples()), (QList<QPointF> { { 0.4, -225.0 }, { -2.0, -5.0 } }));
    QCOMPARE(chart->referenceAt(QPointF(0.4, -225.0)), QStringLiteral("S2"));
    // S2's u = (100 / 0.4) × 0.05 × √(3.25² + 1) = 250 × 0.05 × 3.4004 = 42.505. The points keep
    // row order, so S2 is at index 1.
    QCOMPARE(chart->content().points.at(1).reference, QStringLiteral("S2"));
    QVERIFY(qAbs(chart->content().points.at(1).uncertainty - 42.5046) < 1e-3);
    // The axis holds the error bar: -225 - 42.5 = -267.5.
    QVERIFY(chart->content().vertical.min <= -267.5);
    // Four bands named in the legend, with the mark of the uncertain samples.
    QStringList names;
    // The bands are the chart's area series, read in the order they were added.
    for (QAbstractSeries *s : chart->series())
        if (qobject_cast<QAreaSeries *>(s))
            names.append(s->name());
    QCOMPARE(names,
        (QStringList { "below 2 %", QString::fromUtf8("2\u201310 %"),
            QString::fromUtf8("10\u201314 %"), "above 14 %" }));
    QCOMPARE(chart->uncertainSamples()->name(), QStringLiteral("fd% uncertainty > 1 point"));
    // Two rows come before fd%: row 0 is LF and row 1 HF. The fd% row shows its mean and standard
    // deviation to three decimals and its extremes to two.
    QCOMPARE(b.statistics(0).first(), QStringLiteral("LF (SI x 10^-8)"));
    QCOMPARE(b.statistics(1).first(), QStringLiteral("HF (SI x 10^-8)"));
    // fd%: 5.00, -225.00, -5.00: mean -75.000;
    // s = √((80² + 150² + 70²) / 2) = √16900 = 130.000
    QCOMPARE(
        b.statistics(2), (QStringList { "fd% (%)", "3", "-75.000", "130.000", "-225.00", "5.00" }));

    // The chart is read again straight after the box changes, without processing events, so the
    // switch to the logarithmic axis must be drawn at once.
    plot->findChild<QCheckBox *>(QStringLiteral("LogScale"))->setChecked(true);
    chart = plot->chart();
    QVERIFY(chart->content().logarithmic);
    // S3's χlf of −2.0 has no place on a logarithmic axis, so it drops out of the uncertain series
    // and is counted in leftOff. S1 and S2, with positive χlf, stay.
    QCOMPARE(b.points(chart->samples()), (QList<QPointF> { { 12.0, 5.0 } }));
    QCOMPARE(b.points(chart->uncertainSamples()), (QList<QPointF> { { 0.4, -225.0 } }));
    QCOMPARE(chart->content().leftOff, 1);
    // The note about left-out samples is shown with one sample left off.
    QVERIFY(plot->findChild<QLabel *>(QStringLiteral("LeftOffNote"))->isVisibleTo(plot));
}

void BatchPlotTest::savesPngAndPdf()
{
    // The exported files go in a temporary folder that is removed at the end of the test.
    QTemporaryDir dir;
    Bench b;
    b.openLaboratoryBatch(SensorCode::QM5T, QStringLiteral("Lake 7"));
    // Twenty readings, 11.0 to 30.0, are measured before the plot window opens, so it starts from
    // rows already in the model.
    for (int i = 1; i <= 20; ++i)
        b.measureSample(QStringLiteral("S%1").arg(i), 10.0 + i);
    BatchPlotWindow *plot = b.openPlot();
    // The PNG must come out at the chart view's size, which here is set by this resize.
    plot->resize(700, 600);

    const QString png = dir.filePath(QStringLiteral("plot.png"));
    // The queued path answers the next save dialog.
    b.files.saveAnswers.enqueue(png);
    plot->findChild<QPushButton *>(QStringLiteral("SavePng"))->click();
    QCOMPARE(b.window->instructions(), QStringLiteral("Plot saved as PNG"));
    const QImage image(png);
    QCOMPARE(image.size(), plot->findChild<QChartView *>(QStringLiteral("ChartView"))->size());
    // The filter pairs each description with its pattern, separated by bars.
    QCOMPARE(b.files.calls.last().filter,
        QStringLiteral("PNG Images (*.png)|*.png|All Files (*.*)|*.*"));

    // From the context menu.
    const QString pdf = dir.filePath(QStringLiteral("plot.pdf"));
    b.files.saveAnswers.enqueue(pdf);
    // The PDF export is reached here through ExportPdfAction, and later through the ExportPdf
    // button.
    plot->findChild<QAction *>(QStringLiteral("ExportPdfAction"))->trigger();
    QCOMPARE(b.window->instructions(), QStringLiteral("Plot exported to PDF"));
    QCOMPARE(pdfInfo(pdf).pages, 1);
    // The first page's words are grouped into lines, so whole statistic lines can be matched.
    const QStringList lines = wordLines(pdfPages(pdf).value(0));
    const QString text = lines.join(QLatin1Char('\n'));
    // The heading joins the sensor and the batch reference.
    QVERIFY2(text.contains(QStringLiteral("QM5T - Lake 7")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Sus (SI x 10^-8)")));
    // 11 to 30: mean 20.50, s = √(665 / 19) = 5.92
    QVERIFY(lines.contains(QStringLiteral("Sus (SI x 10^-8): n = 20; mean = 20.50; standard "
                                          "deviation = 5.92; minimum = 11.0; maximum = 30.0")));
    QVERIFY(lines.contains(QStringLiteral("Batch reference: Lake 7")));
    // The time from the Made clock.
    QVERIFY(lines.contains(QStringLiteral("05-03-2024 10:07")));
    // Both saved paths are remembered for the next dialog, in the order they were written.
    QCOMPARE(b.files.remembered, (QStringList { png, pdf }));

    // Cancelled: nothing written.
    b.files.saveAnswers.enqueue(std::nullopt);
    plot->findChild<QPushButton *>(QStringLiteral("ExportPdf"))->click();
    QCOMPARE(b.window->instructions(), QStringLiteral("PDF export cancelled"));
}

void BatchPlotTest::failedExportIsReported()
{
    QTemporaryDir dir;
    Bench b;
    b.openLaboratoryBatch(SensorCode::QM5T);
    BatchPlotWindow *plot = b.openPlot();
    // The folder chain does not exist inside the temporary folder, so the PNG cannot be written.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/plot.png"));
    b.files.saveAnswers.enqueue(missing);
    // The error prompt must carry the path; its answer is queued before the click that raises it.
    b.prompter.answer(PromptAnswer::Ok, [&missing](const Prompt &p) {
        QCOMPARE(p.title, QStringLiteral("Error"));
        QVERIFY(p.text.contains(missing));
    });
    plot->findChild<QPushButton *>(QStringLiteral("SavePng"))->click();
    QCOMPARE(b.window->instructions(), QStringLiteral("PNG export failed"));
    // A failed export leaves no file and remembers no path, so the next dialog does not start in
    // that folder.
    QVERIFY(!QFile::exists(missing));
    QVERIFY(b.files.remembered.isEmpty());
}

QTEST_MAIN(BatchPlotTest)
#include "tst_batchplot.moc"
