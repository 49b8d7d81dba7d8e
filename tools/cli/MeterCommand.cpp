#include "MeterCommand.h"

#include <QTextStream>

int runMeterCommand(const QStringList &)
{
    QTextStream(stderr) << "ferrodex-cli meter: not available yet\n";
    return 64;
}
