#pragma once

#include "profile/ProfileSetupDialog.h"

// The QM5W down-hole setup: the shared profile setup for a probe in an auger
// hole. Its last question asks for the probe to stabilise in the hole and then
// to be held in air for the zero; the application does not time the
// stabilisation.
class QM5WSetupDialog : public ProfileSetupDialog {
    Q_OBJECT
public:
    explicit QM5WSetupDialog(MainWindow &window);

protected:
    bool confirmMeterReset(AppState &state) override;
};
