/*
 * Sets up the printing bench: a main window with the sample windows and print commands, a scripted
 * meter, and an activity log in a temporary folder. It then takes a QM5T batch through the real
 * setup and measuring windows and reads status texts back from the log. The destructor checks that
 * the busy pointer is back at zero and that every scripted prompt answer was used.
 */
#include "support/PrintBench.h"

#include "app/MainWindow.h"
#include "printing/PrintingWiring.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/QM5TMeasureWindow.h"
#include "sample/QM5TSetupDialog.h"
#include "sample/SampleWiring.h"
#include "support/AverageSteps.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

const QString PrintErrorEnd
    = QStringLiteral("\r\n\r\nPlease check printer configuration and try again");

PrintBench::PrintBench(PrintDialog *dialog)
{
    state.AvgConfirm = false;
    AppContext context = appContext();
    // A null dialog means the bench's own fake print dialog is used.
    context.print = dialog ? dialog : &printDialog;
    context.log = &log;
    window = makeTestMainWindow(context);
    installSampleWindows(*window);
    window->setMeter(&meter);
    installPrintCommands(
        *window, [this] { return QDateTime(QDate(2024, 3, 5), QTime(10, minute++)); });
    window->show();
}

PrintBench::~PrintBench()
{
    // The busy pointer never stays on, and every scripted answer was used.
    QCOMPARE(busy.depth, 0);
    QCOMPARE(prompter.pending(), 0);
}

QStringList PrintBench::statuses() const
{
    QFile file(log.path());
    QStringList texts;
    // If the log file does not exist yet, the result is an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    const QString marker = QStringLiteral(" status: ");
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const int at = line.indexOf(marker);
        if (at >= 0)
            texts.append(line.mid(at + marker.size()));
    }
    return texts;
}

QM5TMeasureWindow *PrintBench::measuredBatch()
{
    // Answers are used in the order the prompts come: the connect prompt from the menu, then the
    // remove-sample prompt from Command5.
    prompter.answer(PromptAnswer::Ok); // connect the meter
    window->menuItem(QStringLiteral("mnuQM5T"))->trigger();
    QM5TSetupDialog *dialog = setup();
    in<QLineEdit>(dialog, "Refer")->setText(QStringLiteral("Lake core, batch 7"));
    in<QRadioButton>(dialog, "OptionR1")->click();
    in<QRadioButton>(dialog, "OptionU2")->click();
    prompter.answer(PromptAnswer::Ok); // remove any sample
    in<QPushButton>(dialog, "Command5")->click();
    measureSample(QStringLiteral("S1"), 12.34);
    // nullopt stands for a measurement that was cancelled, so S2 is left with no value.
    measureSample(QStringLiteral("S2"), std::nullopt);
    measureSample(QStringLiteral("S3"), -0.44);
    return measure();
}

void PrintBench::measureSample(const QString &reference, std::optional<double> value)
{
    // The steps are set before Command2 is clicked, so they are in place for the averaging dialog
    // that measuring opens.
    onAverageDialog(measuringSteps(meter, state, value));
    in<QLineEdit>(measure(), "Reference")->setText(reference);
    in<QPushButton>(measure(), "Command2")->click();
}

void PrintBench::scanDataSet(StandInWindow &standIn)
{
    state.ActiveSensor = QStringLiteral("QM5S");
    state.BatchReference = QStringLiteral("Scan 3");
    state.QM5SUnits = QStringLiteral("CGS");
    state.QM5SIntervalUnits = QStringLiteral("cm");
    state.DataFilePath = QStringLiteral("/data/scan3.sus");
    // These distance and value pairs go straight to the plot through chartPoints(), not through
    // the table.
    standIn.points = { { 0, 4.4 }, { 2.5, 5.1 }, { 5, 0 }, { 7.5, 12.8 }, { 10, 9.6 } };
    window->setDataSetWindow(&standIn);
    window->EnableDataMenus();
}

QStringList batchListing(int minute)
{
    const QString hyphens(62, QLatin1Char('-'));
    // Values are shown to one decimal (12.34 as "12.3", -0.44 as "-0.4"), S2 shows only its
    // reference, and the minute is padded to two digits, so 7 gives "10:07".
    return { QStringLiteral("Kestrand Instruments Ferrodex File"), hyphens,
        QStringLiteral("Batch reference : Lake core, batch 7"), hyphens,
        QStringLiteral("Sensor : QM5T"), QStringLiteral("Units : CGS x 10^-6"),
        QStringLiteral("Range : x0.1"), QStringLiteral("Sample Sus"), QStringLiteral("S1 12.3"),
        QStringLiteral("S2"), QStringLiteral("S3 -0.4"), hyphens,
        QStringLiteral("Kestrand Instruments Limited"),
        QStringLiteral("www.kestrand.example support@kestrand.example"), hyphens,
        QStringLiteral("05-03-2024 10:%1").arg(minute, 2, 10, QLatin1Char('0')),
        QStringLiteral("Ferrodex 32/2.44") };
}
