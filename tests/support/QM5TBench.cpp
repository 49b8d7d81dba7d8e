/*
 * Builds the QM5T bench's main window with the sample windows and finds its setup dialog,
 * measuring window and table. onAverageDialog scripts each averaging dialog as it opens.
 */
#include "support/QM5TBench.h"

#include "sample/AveragedMeasurementDialog.h"
#include "sample/QM5TMeasureWindow.h"
#include "sample/QM5TSetupDialog.h"
#include "sample/SampleWiring.h"

#include <QPushButton>
#include <QTimer>

void QM5TBench::makeWindow()
{
    window = makeTestMainWindow(appContext());
    installSampleWindows(*window);
    window->setMeter(&meter);
    // The batch windows run every meter command as a job, never in a nested
    // event loop.
    meter.blockingCallsFail = true;
}

QM5TSetupDialog *QM5TBench::setup() const
{
    return window->findChild<QM5TSetupDialog *>();
}

QM5TMeasureWindow *QM5TBench::measure() const
{
    return window->findChild<QM5TMeasureWindow *>();
}

DataGrid *QM5TBench::table() const
{
    return measure()->table();
}

void QM5TBench::onAverageDialog(std::function<void(AveragedMeasurementDialog &)> steps)
{
    measure()->setAverageDialogHook([steps](AveragedMeasurementDialog &dialog) {
        // The steps run from a zero timer on a later pass of the event loop, not inside the hook.
        // The timer is bound to the dialog, so nothing runs if the dialog is gone first.
        QTimer::singleShot(0, &dialog, [&dialog, steps] {
            steps(dialog);
            // If the steps leave the dialog open, Command7 is clicked so that measuring can go on.
            if (dialog.isVisible())
                dialog.findChild<QPushButton *>(QStringLiteral("Command7"))->click();
        });
    });
}
