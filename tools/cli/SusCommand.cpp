#include "SusCommand.h"

#include <QTextStream>

int runSusCommand(const QStringList &)
{
    QTextStream(stderr) << "ferrodex-cli sus: not available yet\n";
    return 64;
}
