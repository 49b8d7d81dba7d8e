/*
 * Sets up the shared container correction dialog for QM5D and fills it on opening with the
 * container susceptibility stored for CGS or SI units.
 */
#include "sample/QM5DContainerDialog.h"

#include "app/AppState.h"
#include "app/NumberText.h"

QM5DContainerDialog::QM5DContainerDialog(const AppContext &context, QWidget *parent)
    : ContainerCorrectionDialog(context,
        { QStringLiteral("frmQM5DContainer"),
            QStringLiteral("QM5D Container Susceptibility Correction"), SensorCode::QM5D, true },
        parent)
{
    fillOnOpening();
}

QString QM5DContainerDialog::proposedValue(bool cgs) const
{
    const AppState &s = *context().state;
    return screenGeneral(s, cgs ? s.ContainerMSCGS : s.ContainerMSSI);
}
