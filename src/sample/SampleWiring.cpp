#include "sample/SampleWiring.h"

#include "app/MainWindow.h"
#include "sample/frmQM5TMeasure.h"
#include "sample/frmQM5TSetup.h"

void installSampleWindows(MainWindow &window)
{
    window.setSetupOpener(QStringLiteral("QM5T"), [&window]() -> QWidget * {
        auto *setup = new frmQM5TSetup(window);
        setup->prepare();
        setup->show();
        return setup;
    });
    // A QM5T data set read from a file: the setup dialog loaded but never shown,
    // and the measurement window filled from LoadedData.
    window.setFileOpener(QStringLiteral("QM5T"), [&window] {
        auto *setup = new frmQM5TSetup(window);
        setup->prepare();
        window.registerWindow(setup);
        auto *measure = new frmQM5TMeasure(window);
        window.registerWindow(measure);
        measure->show();
        measure->openDataSet();
    });
}
