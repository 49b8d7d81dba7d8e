#include "support/QM5TBench.h"

#include "sample/SampleWiring.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/QM5TMeasureWindow.h"
#include "sample/QM5TSetupDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTimer>

void QM5TBench::makeWindow()
{
    window = makeTestMainWindow(appContext());
    installSampleWindows(*window);
    window->setMeter(&meter);
}

QString QM5TBench::menus() const
{
    QString s;
    for (const char *name : { "mnuOpen", "mnuNew", "mnuSerialPort", "mnuCheck", "mnuClose",
             "mnuSave", "mnuSaveAs", "mnuPrint", "mnuPrintPlot" })
        s += window->menuItem(QString::fromLatin1(name))->isEnabled() ? QLatin1Char('1')
                                                                      : QLatin1Char('0');
    return s;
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
        QTimer::singleShot(0, &dialog, [&dialog, steps] {
            steps(dialog);
            if (dialog.isVisible())
                dialog.findChild<QPushButton *>(QStringLiteral("Command7"))->click();
        });
    });
}

void QM5TBench::deleteClosed()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
