#include "sample/SampleWiring.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "sample/QM5DSetupDialog.h"
#include "sample/QM5FSetupDialog.h"
#include "sample/QM5TSetupDialog.h"

namespace {

// The New Data File entry and the file opener of one batch sensor. A data set
// read from a file opens with the setup dialog loaded but never shown, and the
// measurement window filled from the file's content.
template <typename SetupDialog> void installBatchSensor(MainWindow &window, const QString &code)
{
    window.setSetupOpener(code, [&window]() -> QWidget * {
        auto *setup = new SetupDialog(window);
        setup->prepare();
        setup->show();
        return setup;
    });
    window.setFileOpener(code, [&window](const DataFileContent &content) {
        auto *setup = new SetupDialog(window);
        setup->prepare(&content);
        window.registerWindow(setup);
        setup->showMeasureWindow(&content);
    });
}

} // namespace

void installSampleWindows(MainWindow &window)
{
    installBatchSensor<QM5TSetupDialog>(window, SensorCode::QM5T);
    installBatchSensor<QM5DSetupDialog>(window, SensorCode::QM5D);
    installBatchSensor<QM5FSetupDialog>(window, SensorCode::QM5F);
}
