#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a command-line program did when run to its end: the exit code, -1 when
// it crashed or did not finish within 30 s, and its output byte for byte.
struct CommandRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `program` with `args` as a user or a script runs it, and waits for it.
CommandRun runCommand(const QString &program, const QStringList &args);
