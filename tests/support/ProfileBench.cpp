/*
 * Builds the profile bench's main window and logs a profile data set the way a user does: from the
 * menu, through the setup dialog, then the Measure and Apply Corrections buttons. Meter readings
 * and prompt answers are queued before each click that uses them. Saved files and print footers
 * both get the fixed SavedAt time. The readers rebuild the table text and the row marks for rows 1
 * to state.MeasurementCount.
 */
#include "support/ProfileBench.h"

#include "datafile/DataFileWiring.h"
#include "printing/PrintingWiring.h"
#include "profile/ProfileSetupDialog.h"
#include "profile/ProfileWindow.h"
#include "profile/ProfileWiring.h"
#include "sample/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

const QDateTime ProfileBench::SavedAt(QDate(2024, 3, 5), QTime(10, 7));

void ProfileBench::makeWindow()
{
    AppContext context = appContext();
    context.print = &printDialog;
    window = makeTestMainWindow(context);
    installProfileWindows(*window);
    // Both commands get the same constant, so every save and print carries the same time.
    installDataFileCommands(*window, [] { return SavedAt; });
    installPrintCommands(*window, [] { return SavedAt; });
    window->setMeter(&meter);
    // The profile window runs every meter command as a job, never in a nested
    // event loop.
    meter.blockingCallsFail = true;
}

ProfileSetupDialog *ProfileBench::setup() const
{
    // findChild returns null until the dialog exists, and the first match if there are several.
    return window->findChild<ProfileSetupDialog *>();
}

ProfileWindow *ProfileBench::profile() const
{
    return window->findChild<ProfileWindow *>();
}

DataGrid *ProfileBench::table() const
{
    return profile()->table();
}

ProfileSetupDialog *ProfileBench::newDataFile(const QString &sensorCode)
{
    chooseNewDataFile(sensorCode);
    return setup();
}

ProfileWindow *ProfileBench::openDataSet(
    const QString &sensorCode, const QString &reference, double zeroAt)
{
    ProfileSetupDialog *dialog = newDataFile(sensorCode);
    // Null when New Data File opened no setup dialog.
    if (!dialog)
        return nullptr;
    in<QLineEdit>(dialog, "Refer")->setText(reference);
    prompter.answer(PromptAnswer::Ok); // take the sample out, the meter is reset
    // The clock is set before the click, so the zero taken during it falls at zeroAt.
    clock.set(zeroAt);
    in<QPushButton>(dialog, "Command5")->click();
    return profile();
}

void ProfileBench::measure(std::optional<QString> place, double reading, double at)
{
    if (place)
        in<QLineEdit>(profile(), "Reference")->setText(*place);
    // The reading is queued before Measure is pressed, so the meter has it when the command runs.
    meter.queue(reading, at);
    in<QPushButton>(profile(), "Command2")->click();
}

void ProfileBench::applyCorrections(double air, double at)
{
    // The answer also checks that the prompt it meets is titled "Warning".
    prompter.answer(
        PromptAnswer::Ok, [](const Prompt &p) { QCOMPARE(p.title, QStringLiteral("Warning")); });
    meter.queue(air, at);
    in<QPushButton>(profile(), "Command4")->click();
}

QList<QStringList> ProfileBench::shownRows() const
{
    QList<QStringList> rows;
    // Only columns 0 and 1 of data rows 1 to MeasurementCount are read.
    for (int r = 1; r <= state.MeasurementCount; ++r)
        rows.append({ table()->text(r, 0), table()->text(r, 1) });
    return rows;
}

QString ProfileBench::marks() const
{
    QString s;
    for (int r = 1; r <= state.MeasurementCount; ++r) {
        // Example: three rows marked none, corrected and no reading give "-cn".
        switch (profile()->rowMark(r)) {
        case ProfileMath::RowMark::None:
            s += QLatin1Char('-');
            break;
        case ProfileMath::RowMark::Uncorrected:
            s += QLatin1Char('u');
            break;
        case ProfileMath::RowMark::Corrected:
            s += QLatin1Char('c');
            break;
        case ProfileMath::RowMark::Uncorrectable:
            s += QLatin1Char('x');
            break;
        case RowMark::NoReading:
            s += QLatin1Char('n');
            break;
        }
    }
    return s;
}
