#include "Wiring.h"

#include "app/MainWindow.h"
#include "batchplot/BatchPlotWiring.h"
#include "datafile/DataFileWiring.h"
#include "datafile/RecoveryKeeper.h"
#include "drifttest/DriftTestWiring.h"
#include "meter/MeterWiring.h"
#include "printing/PrintingWiring.h"
#include "profile/ProfileWiring.h"
#include "sample/SampleWiring.h"

#include <QApplication>

void wireApplication(MainWindow &window)
{
    installMeter(window);
    installSampleWindows(window);
    installProfileWindows(window);
    installDriftTest(window);
    installDataFileCommands(window);
    installPrintCommands(window);
    installBatchPlot(window);
}

int runWiredApplication(MainWindow &window)
{
    wireApplication(window);
    // The open data set is kept in the per-user data folder; one left there by
    // a run that ended without closing it is offered once the window is up.
    auto *recovery = new RecoveryKeeper(
        window.session(), window.context(), RecoveryFile::defaultFolder(), {}, &window);
    window.show();
    recovery->offerRestore();
    return QApplication::exec();
}
