/*
 * Gives the QM5W setup its own captions (an auger-hole reference and a depth interval) and its own
 * meter-reset question, and adds no fields. The question is skipped while MeterZeroed is true.
 */
#include "profile/QM5WSetupDialog.h"

#include "app/AppState.h"
#include "profile/ProfileMembers.h"

QM5WSetupDialog::QM5WSetupDialog(MainWindow &window)
    : ProfileSetupDialog(window, ProfileMembers::QM5W(),
        { QStringLiteral("frmQM5WSetup"), QStringLiteral("QM5W Sensor Setup"),
            QStringLiteral("Auger Hole Reference"), QStringLiteral("Depth Interval"),
            QStringLiteral("Depth interval must be greater than zero") })
{
    build();
}

bool QM5WSetupDialog::confirmMeterReset(AppState &s)
{
    // Skipped once the meter has been zeroed for this data set.
    if (s.MeterZeroed)
        return true;
    // The OK of this question is the moment the zero is taken, so the probe must already be out of
    // the hole and in air.
    return askWarning(
        QStringLiteral("Please insert the sensor into the auger hole for a few minutes to "
                       "thermally stabilise.\rThen remove the sensor from the auger hole, clean "
                       "the tip, hold in air and click OK to zero the meter."));
}
