#include "MeterCommand.h"
#include "SusCommand.h"

#include "platform/FileAccess.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {
int usage()
{
    QTextStream err(stderr);
    err << "usage: ferrodex-cli meter reset|zero|measure [options]\n"
           "       ferrodex-cli sus check|csv|convert ... [options]\n";
    return 64;
}
} // namespace

int main(int argc, char *argv[])
{
    FileAccess::ignoreFileSizeSignal();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ferrodex"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    const QString group = args.takeFirst();
    if (group == QLatin1String("meter"))
        return runMeterCommand(args);
    if (group == QLatin1String("sus"))
        return runSusCommand(args);
    return usage();
}
