/*
 * Picks the kind of Qt application from the raw argv, then dispatches the first argument as a
 * command group to the meter or sus runner and returns its exit code. The application must exist
 * before QCoreApplication::arguments() is read, so makeApplication runs first. Usage errors print
 * to stderr and return 64.
 */
#include "MeterCommand.h"
#include "SusCommand.h"

#include "platform/FileAccess.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <memory>

namespace {
const char *const Usage
    = "usage: ferrodex-cli meter reset|zero|measure [options]\n"
      "       ferrodex-cli meter ports|device ...\n"
      "       ferrodex-cli sus check|csv|convert|print|plot|stats ... [options]\n"
      "ferrodex-cli meter --help and ferrodex-cli sus --help tell more.\n";

int usage()
{
    QTextStream(stderr) << Usage;
    return 64;
}

// Commands that draw pages (a PDF printout) need fonts and Qt Charts, that is a
// widgets application; every other command runs without a display. A machine
// without one draws on the offscreen platform.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char *argv[])
{
    QStringList args;
    // argv[1] is the group, so only arguments from index 2 on reach susCommandDrawsPages; for
    // "ferrodex-cli sus print --pdf x" it sees "print --pdf x".
    for (int i = 2; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const bool drawsPages = argc > 1 && qstrcmp(argv[1], "sus") == 0 && susCommandDrawsPages(args);
    if (!drawsPages)
        return std::make_unique<QCoreApplication>(argc, argv);
    // A set QT_QPA_PLATFORM or display variable is left alone; offscreen is forced only when all
    // three are empty.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}
} // namespace

int main(int argc, char *argv[])
{
    FileAccess::ignoreFileSizeSignal();
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ferrodex"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    const QString group = args.takeFirst();
    // Help asked for goes to stdout with exit code 0, unlike an unknown group.
    if (group == QLatin1String("--help") || group == QLatin1String("-h")) {
        QTextStream(stdout) << Usage;
        return 0;
    }
    if (group == QLatin1String("meter"))
        return runMeterCommand(args);
    if (group == QLatin1String("sus"))
        return runSusCommand(args);
    return usage();
}
