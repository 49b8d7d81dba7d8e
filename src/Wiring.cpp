#include "Wiring.h"

#include "app/MainWindow.h"
#include "datafile/DataFileWiring.h"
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
}

int runWiredApplication(MainWindow &window)
{
    wireApplication(window);
    window.show();
    return QApplication::exec();
}
