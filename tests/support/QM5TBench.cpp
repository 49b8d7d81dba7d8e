#include "support/QM5TBench.h"

#include "sample/SampleWiring.h"
#include "sample/frmAvgMeasure.h"
#include "sample/frmQM5TMeasure.h"
#include "sample/frmQM5TSetup.h"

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

frmQM5TSetup *QM5TBench::setup() const
{
    return window->findChild<frmQM5TSetup *>();
}

frmQM5TMeasure *QM5TBench::measure() const
{
    return window->findChild<frmQM5TMeasure *>();
}

DataGrid *QM5TBench::table() const
{
    return measure()->table();
}

void QM5TBench::onAverageDialog(std::function<void(frmAvgMeasure &)> steps)
{
    measure()->setAverageDialogHook([steps](frmAvgMeasure &dialog) {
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
