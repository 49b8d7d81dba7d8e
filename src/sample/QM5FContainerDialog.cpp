/*
 * Sets up the QM5F container susceptibility dialog on the shared container correction base,
 * filling it on opening, and proposes a fixed susceptibility chosen only by the unit system.
 */
#include "sample/QM5FContainerDialog.h"

#include "app/AppState.h"
#include "app/NumberText.h"

QM5FContainerDialog::QM5FContainerDialog(const AppContext &context, QWidget *parent)
    : ContainerCorrectionDialog(context,
        { QStringLiteral("frmQM5FContainer"),
            QStringLiteral("QM5F Container Susceptibility Correction"), SensorCode::QM5F, false },
        parent)
{
    fillOnOpening();
}

QString QM5FContainerDialog::proposedValue(bool cgs) const
{
    return constantToScreen(
        *context().state, cgs ? QStringLiteral("-0.55") : QStringLiteral("-0.69"));
}
