/*
 * Builds the QM5D setup dialog: two option frames, one for volume- or mass-specific measurement
 * and one for the automatic container correction, next to the base class's range and units frames.
 * The buttons write Weight and MeasureContainer as soon as they are clicked, and showSensorOptions
 * sets the buttons from the state. runCorrectionDialogs then asks for the container mass or volume
 * and, when chosen, the container susceptibility, before the QM5D measure window is made.
 */
#include "sample/QM5DSetupDialog.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/OptionPair.h"
#include "sample/BatchMeasureWindow.h"
#include "sample/MassCorrectionDialog.h"
#include "sample/QM5DContainerDialog.h"
#include "sample/QM5DMeasureWindow.h"
#include "sample/VolumeCorrectionDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

QM5DSetupDialog::QM5DSetupDialog(MainWindow &window)
    : BatchSetupDialog(window,
        { QStringLiteral("frmQM5DSetup"), QStringLiteral("QM5D Sensor Setup"), SensorCode::QM5D })
{
    QGroupBox *type = makeOptionFrame(QStringLiteral("Measurement Type"),
        QStringLiteral("OptionW1"), QStringLiteral("Volume specific"), QStringLiteral("OptionW2"),
        QStringLiteral("Mass specific"), &m_volumeSpecific, &m_massSpecific);
    QGroupBox *container = makeOptionFrame(QStringLiteral("Container Susceptibility Correction"),
        QStringLiteral("OptionC1"), QStringLiteral("None"), QStringLiteral("OptionC2"),
        QStringLiteral("Automatic when corrections applied"), &m_noContainer, &m_container);
    frameGrid()->addWidget(type, 0, 0);
    frameGrid()->addWidget(container, 0, 1);
    frameGrid()->addWidget(rangeFrame(), 1, 0);
    frameGrid()->addWidget(unitsFrame(), 1, 1);
    orderTabChain({ type, container, rangeFrame(), unitsFrame() });

    AppState &s = state();
    // Each click writes the state at once; the lambdas hold a reference to the state, not a copy.
    connect(m_volumeSpecific, &QRadioButton::clicked, this, [&s] { s.Weight = 0; });
    connect(m_massSpecific, &QRadioButton::clicked, this, [&s] { s.Weight = 1; });
    connect(m_noContainer, &QRadioButton::clicked, this, [&s] { s.MeasureContainer = 0; });
    connect(m_container, &QRadioButton::clicked, this, [&s] { s.MeasureContainer = 1; });
}

void QM5DSetupDialog::showSensorOptions()
{
    const AppState &s = state();
    // Any Weight or MeasureContainer other than 1 selects the first button of its pair.
    selectOption(m_volumeSpecific, m_massSpecific, s.Weight != 1, s.Weight == 1);
    selectOption(m_noContainer, m_container, s.MeasureContainer != 1, s.MeasureContainer == 1);
}

bool QM5DSetupDialog::runCorrectionDialogs()
{
    const AppContext &context = mainWindow().context();
    const AppState &s = state();
    QDialog *amount = s.Weight == 1
        ? static_cast<QDialog *>(new MassCorrectionDialog(context, this))
        : static_cast<QDialog *>(new VolumeCorrectionDialog(context, this));
    // A false result from runModal ends the sequence with false, and the container dialog is not
    // shown.
    if (!runModal(amount))
        return false;
    if (s.MeasureContainer == 1 && !runModal(new QM5DContainerDialog(context, this)))
        return false;
    return true;
}

BatchMeasureWindow *QM5DSetupDialog::makeMeasureWindow()
{
    return new QM5DMeasureWindow(mainWindow());
}
