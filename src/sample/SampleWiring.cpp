#include "sample/SampleWiring.h"

#include "app/MainWindow.h"
#include "sample/QM5TMeasureWindow.h"
#include "sample/QM5TSetupDialog.h"

void installSampleWindows(MainWindow &window)
{
    window.setSetupOpener(QStringLiteral("QM5T"), [&window]() -> QWidget * {
        auto *setup = new QM5TSetupDialog(window);
        setup->prepare();
        setup->show();
        return setup;
    });
    // A QM5T data set read from a file: the setup dialog loaded but never shown,
    // and the measurement window filled from LoadedData.
    window.setFileOpener(QStringLiteral("QM5T"), [&window] {
        auto *setup = new QM5TSetupDialog(window);
        setup->prepare();
        window.registerWindow(setup);
        auto *measure = new QM5TMeasureWindow(window);
        window.registerWindow(measure);
        measure->show();
        measure->openDataSet();
    });
}
