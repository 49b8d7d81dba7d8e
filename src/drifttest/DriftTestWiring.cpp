#include "drifttest/DriftTestWiring.h"

#include "app/MainWindow.h"
#include "drifttest/DriftTestSetupDialog.h"
#include "drifttest/DriftTestWindow.h"

void installDriftTest(MainWindow &window)
{
    // After the Check Drift prompt, which has set ActiveSensor.
    window.setDriftTestOpener([&window]() -> QWidget * {
        auto *setup = new DriftTestSetupDialog(window);
        setup->prepare();
        setup->show();
        return setup;
    });
    // A drift test read from a file: the setup dialog loaded but never shown, and
    // the test window filled from the file's content.
    window.setDriftTestFileOpener([&window](const DataFileContent &content) {
        auto *setup = new DriftTestSetupDialog(window);
        setup->prepare(&content);
        window.registerWindow(setup);
        auto *test = new DriftTestWindow(window);
        window.registerWindow(test);
        test->show();
        test->openDataSet(&content);
    });
}
