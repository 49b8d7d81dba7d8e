/*
 * Runs an external program to its end and captures its exit code and both output streams.
 */
#include "support/CommandRun.h"

#include <QProcess>

CommandRun runCommand(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    CommandRun run;
    // If the program times out after 30 s or crashes, the default exitCode of -1 and empty output
    // are returned.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
