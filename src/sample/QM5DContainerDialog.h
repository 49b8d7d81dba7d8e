#pragma once

#include "sample/ContainerCorrectionDialog.h"

// The QM5D container susceptibility correction: sets ContainerMSSI and
// ContainerMSCGS. It proposes the value stored for the sensor's units, and F9
// starts a measurement.
class QM5DContainerDialog : public ContainerCorrectionDialog {
    Q_OBJECT
public:
    QM5DContainerDialog(const AppContext &context, QWidget *parent);

protected:
    QString proposedValue(bool cgs) const override;
};
