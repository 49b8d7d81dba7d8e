/*
 * Reads the denied device nodes prepared for an unprivileged run from an environment variable,
 * plus the skip reason used when there are none.
 */
#include "support/DeniedDevices.h"

#include <QStringList>

const char *const NoDeniedDevices
    = "needs a device node of a group the user is not in, which root cannot be denied: "
      "the suite's unprivileged run (as root: ctest -R _unprivileged) makes one and runs "
      "this case as the user nobody";

QList<DeniedDevice> deniedDevices()
{
    QList<DeniedDevice> devices;
    const QString list = qEnvironmentVariable("FERRODEX_DENIED_DEVICES");
    // The list has the form "group:path;group:path". Empty entries are skipped. An entry with no
    // colon, or with an empty group, is dropped. Only the first colon splits, so a path may
    // contain more colons.
    for (const QString &pair : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = pair.indexOf(QLatin1Char(':'));
        if (colon > 0)
            devices.append({ pair.left(colon), pair.mid(colon + 1) });
    }
    return devices;
}
