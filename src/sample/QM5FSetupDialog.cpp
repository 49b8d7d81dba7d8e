/*
 * Builds the QM5F setup dialog on the batch setup base and adds a container correction choice,
 * stored in AppState::MeasureContainerG (1 on, 0 off). It also supplies the correction dialog and
 * the measurement window that the base opens on OK.
 */
#include "sample/QM5FSetupDialog.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/OptionPair.h"
#include "sample/BatchMeasureWindow.h"
#include "sample/QM5FContainerDialog.h"
#include "sample/QM5FMeasureWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

QM5FSetupDialog::QM5FSetupDialog(MainWindow &window)
    : BatchSetupDialog(window,
        { QStringLiteral("frmQM5FSetup"), QStringLiteral("QM5F Sensor Setup"), SensorCode::QM5F })
{
    QGroupBox *container = makeOptionFrame(QStringLiteral("Container Susceptibility Correction"),
        QStringLiteral("OptionC1"), QStringLiteral("None"), QStringLiteral("OptionC2"),
        QStringLiteral("Automatic as corrections applied"), &m_noContainer, &m_container);
    // The container frame spans both columns of row 0; range and units share row 1.
    frameGrid()->addWidget(container, 0, 0, 1, 2);
    frameGrid()->addWidget(rangeFrame(), 1, 0);
    frameGrid()->addWidget(unitsFrame(), 1, 1);
    orderTabChain({ container, rangeFrame(), unitsFrame() });

    AppState &s = state();
    connect(m_noContainer, &QRadioButton::clicked, this, [&s] { s.MeasureContainerG = 0; });
    connect(m_container, &QRadioButton::clicked, this, [&s] { s.MeasureContainerG = 1; });
}

void QM5FSetupDialog::showSensorOptions()
{
    const AppState &s = state();
    // Any value other than 1 shows as None, as runCorrectionDialogs also treats it.
    selectOption(m_noContainer, m_container, s.MeasureContainerG != 1, s.MeasureContainerG == 1);
}

bool QM5FSetupDialog::runCorrectionDialogs()
{
    if (state().MeasureContainerG != 1)
        return true;
    // The container dialog's result is passed back and decides whether setup goes on; with the
    // correction off there is nothing to ask.
    return runModal(new QM5FContainerDialog(mainWindow().context(), this));
}

BatchMeasureWindow *QM5FSetupDialog::makeMeasureWindow()
{
    return new QM5FMeasureWindow(mainWindow());
}
