#pragma once

#include "sample/BatchSetupDialog.h"

// The QM5T setup dialog: batch reference, drift warning level, meter units and
// range. This sensor has no correction dialogs.
class QM5TSetupDialog : public BatchSetupDialog {
    Q_OBJECT
public:
    explicit QM5TSetupDialog(MainWindow &window);

protected:
    QString removeSampleText() const override;
    BatchMeasureWindow *makeMeasureWindow() override;
};
