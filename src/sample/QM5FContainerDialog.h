#pragma once

#include "sample/ContainerCorrectionDialog.h"

// The QM5F container susceptibility correction: sets ContainerMSSIG and
// ContainerMSCGSG. It always proposes the susceptibility of the sensor's
// standard container, whatever value is stored; F9 does nothing here.
class QM5FContainerDialog : public ContainerCorrectionDialog {
    Q_OBJECT
public:
    QM5FContainerDialog(const AppContext &context, QWidget *parent);

protected:
    QString proposedValue(bool cgs) const override;
};
