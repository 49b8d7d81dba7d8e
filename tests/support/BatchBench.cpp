/*
 * Drives the batch windows from the menu the way a user does. It opens the setup dialog for a
 * sensor, types the reference and presses OK to reach the measure window. Before the button that
 * opens a dialog is pressed, it installs a hook for that dialog. Each hook defers its scripted
 * steps to the event loop and then closes anything the steps left open.
 */
#include "support/BatchBench.h"

#include "app/AppState.h"
#include "datafile/DataFileWiring.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/BatchMeasureWindow.h"
#include "sample/BatchSetupDialog.h"
#include "sample/ContainerCorrectionDialog.h"
#include "sample/DataGrid.h"
#include "sample/SampleWiring.h"
#include "support/AverageSteps.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

void BatchBench::makeWindow(bool files)
{
    window = makeTestMainWindow(appContext());
    installSampleWindows(*window);
    // The window must have the meter before any command runs, because the flag below only guards
    // calls made on this meter.
    window->setMeter(&meter);
    // The batch windows run every meter command as a job, never in a nested
    // event loop.
    meter.blockingCallsFail = true;
    // The fixed clock makes saved files carry the same timestamp on every run.
    if (files)
        installDataFileCommands(*window, [] { return QDateTime(QDate(2024, 3, 5), QTime(10, 7)); });
    window->show();
}

BatchSetupDialog *BatchBench::setup() const
{
    return window->findChild<BatchSetupDialog *>();
}

BatchMeasureWindow *BatchBench::measure() const
{
    return window->findChild<BatchMeasureWindow *>();
}

DataGrid *BatchBench::table() const
{
    return measure()->table();
}

BatchSetupDialog *BatchBench::newDataFile(const QString &code)
{
    chooseNewDataFile(code);
    return setup();
}

BatchMeasureWindow *BatchBench::openBatch(
    const QString &code, QList<DialogSteps> steps, const QString &reference, bool removePrompt)
{
    // A missing setup dialog fails the test here and returns null, so the caller gets no stale
    // measure window.
    BatchSetupDialog *dialog = newDataFile(code);
    if (!dialog) {
        QTest::qFail("New Data File opened no setup dialog", __FILE__, __LINE__);
        return nullptr;
    }
    in<QLineEdit>(dialog, "Refer")->setText(reference);
    // The hooks go on the setup dialog before OK is clicked, because clicking OK is what opens the
    // correction dialogs.
    onCorrectionDialogs(std::move(steps));
    // The QM5T's question breaks its line with a carriage return alone.
    const QString lineBreak
        = code == QLatin1String("QM5T") ? QStringLiteral("\r") : QStringLiteral("\r\n");
    // The answer is queued before the click. The prompt is raised during the click and takes the
    // oldest queued answer.
    if (removePrompt)
        prompter.answer(PromptAnswer::Ok, [lineBreak](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Warning"));
            QCOMPARE(p.text,
                QStringLiteral("Please remove any sample from the sensor") + lineBreak
                    + QStringLiteral("as the meter will now be reset to zero."));
        });
    // After the click, measure() is null if no measure window opened.
    in<QPushButton>(dialog, "Command5")->click();
    return measure();
}

void BatchBench::clickRow(int row)
{
    DataGrid *grid = table();
    // Rows are counted from 1 here, so `row` 1 is model row 0 in column 0.
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void BatchBench::onCorrectionDialogs(QList<DialogSteps> steps)
{
    // A shared queue lets the copyable hook pop one step per dialog across calls, however often
    // the std::function is copied.
    auto queue = std::make_shared<QList<DialogSteps>>(std::move(steps));
    setup()->setCorrectionDialogHook([queue](QDialog &dialog) {
        if (queue->isEmpty()) {
            QTest::qFail("a correction dialog more than expected", __FILE__, __LINE__);
            // The hook runs before the dialog is up, so the extra dialog is rejected from the
            // event loop rather than at once.
            QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(QDialog::Rejected); });
            return;
        }
        DialogSteps step = queue->takeFirst();
        // Deferring with a zero timer runs the step once the dialog's own loop is running. The
        // step is copied into the timer, so it lives after the hook returns.
        QTimer::singleShot(0, &dialog, [&dialog, step] {
            step(dialog);
            if (dialog.isVisible())
                dialog.done(QDialog::Rejected);
        });
    });
}

void BatchBench::onAverageDialog(AverageSteps steps, QObject *opener)
{
    // The hook runs once per dialog opened. It does not unset itself, so later dialogs of the same
    // opener also run `steps`.
    auto hook = [steps](AveragedMeasurementDialog &dialog) {
        QTimer::singleShot(0, &dialog, [&dialog, steps] {
            steps(dialog);
            if (dialog.isVisible())
                dialog.findChild<QPushButton *>(QStringLiteral("Command7"))->click();
        });
    };
    // A container correction dialog opens its own averaged dialog. Any other opener, or null,
    // means the measure window's.
    if (auto *container = qobject_cast<ContainerCorrectionDialog *>(opener))
        container->setAverageDialogHook(hook);
    else
        measure()->setAverageDialogHook(hook);
}

BatchBench::AverageSteps BatchBench::measuring(std::optional<double> value)
{
    return measuringSteps(meter, state, value);
}

void BatchBench::start(const QString &reference)
{
    in<QLineEdit>("Reference")->setText(reference);
    // Command2 is Start Measurement. The average hook must already be set, as measureSample does,
    // before this click opens the dialog.
    in<QPushButton>("Command2")->click();
}

void BatchBench::measureSample(const QString &reference, std::optional<double> value)
{
    onAverageDialog(measuring(value));
    start(reference);
}

QList<QStringList> BatchBench::shownRows() const
{
    QList<QStringList> rows;
    DataGrid *grid = table();
    // The grid's data rows are read from 1 to MeasurementCount, so rows beyond the state's count
    // are not returned.
    for (int r = 1; r <= state.MeasurementCount; ++r) {
        QStringList row;
        for (int c = 0; c < grid->columnCount(); ++c)
            row.append(grid->text(r, c));
        rows.append(row);
    }
    return rows;
}
