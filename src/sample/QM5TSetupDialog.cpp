/*
 * Builds the QM5T setup dialog with only the shared units and range frames side by side, with the
 * tab order following them, and supplies its sample-removal text and measurement window.
 */
#include "sample/QM5TSetupDialog.h"

#include "app/AppState.h"
#include "sample/QM5TMeasureWindow.h"

#include <QGridLayout>
#include <QGroupBox>

QM5TSetupDialog::QM5TSetupDialog(MainWindow &window)
    : BatchSetupDialog(window,
        { QStringLiteral("frmQM5TSetup"), QStringLiteral("QM5T Sensor Setup"), SensorCode::QM5T })
{
    frameGrid()->addWidget(unitsFrame(), 0, 0);
    frameGrid()->addWidget(rangeFrame(), 0, 1);
    orderTabChain({ unitsFrame(), rangeFrame() });
}

QString QM5TSetupDialog::removeSampleText() const
{
    return QStringLiteral("Please remove any sample from the sensor\ras the meter will now be "
                          "reset to zero.");
}

BatchMeasureWindow *QM5TSetupDialog::makeMeasureWindow()
{
    return new QM5TMeasureWindow(mainWindow());
}
