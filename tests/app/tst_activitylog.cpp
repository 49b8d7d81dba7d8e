/*
 * Tests ActivityLog as the program uses it. Status text, prompts and their answers, and port
 * traffic, sent through MainWindow and LoggingPrompter, each become one timestamped line. A log
 * that cannot be written leaves everything else working, unprintable characters are escaped, and
 * at its size the log rotates to one previous file. A named pipe at the log's path is left
 * untouched. Finally the built program is run under a file-size limit that its log passes, and it
 * keeps running. Each test works in its own temporary folder, and logLines reads a log back as its
 * non-empty lines.
 */
#include "app/ActivityLog.h"
#include "app/AppState.h"
#include "app/LoggingPrompter.h"
#include "app/MainWindow.h"
#include "support/FakePlatform.h"

#include "support/FifoGuard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

class ActivityLogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusMessagesAndTraceAreLogged();
    void unwritableLogDisturbsNothing();
    void unprintableCharactersAreEscaped_data();
    void unprintableCharactersAreEscaped();
    void messageBoxIsLoggedBeforeItIsAnswered();
    void logRotatesAtItsSize();
    void namedPipeIsNotWritten();
    void logLinePastFileSizeLimitDoesNotEndTheProgram();
};

namespace {
// A log that cannot be opened reads as no lines, so a missing file gives a count of 0.
QStringList logLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // SkipEmptyParts drops the empty piece after the last newline, and any blank lines too.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

void ActivityLogTest::statusMessagesAndTraceAreLogged()
{
    QTemporaryDir dir;
    // The folder does not exist yet: the log makes it.
    const QString path = dir.filePath(QStringLiteral("data/Ferrodex/ferrodex.log"));
    ActivityLog log(path);
    FakePlatform fakes;
    ScriptedPrompter &answers = fakes.prompter;
    // Answers come from the scripted prompter; the wrapper writes each prompt and its answer to
    // the log around it.
    LoggingPrompter prompter(answers, &log);
    AppContext context = fakes.appContext();
    context.prompter = &prompter;
    context.log = &log;
    MainWindow main(context);

    main.setInstructions(QStringLiteral("Measurement completed (Meter value 12.3)"));
    // With DataSaved false, confirmDiscardUnsavedData asks, and the scripted No makes it return
    // false.
    answers.answer(PromptAnswer::No);
    fakes.state.DataSaved = false;
    QVERIFY(!main.confirmDiscardUnsavedData());
    main.setPortOut(QStringLiteral("MR"));
    main.setPortIn(QStringLiteral("  12.3"));

    const QStringList lines = logLines(path);
    // Five lines, in call order: status, message, answer, portOut, portIn.
    QCOMPARE(lines.size(), 5);
    // The stamp is a date, "T", a time with milliseconds, then one space; the body after it is
    // captured.
    const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (.*)$"));
    QStringList bodies;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = stamp.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        bodies.append(m.captured(1));
    }
    QCOMPARE(bodies.at(0), QStringLiteral("status: Measurement completed (Meter value 12.3)"));
    // Line breaks of a message stay on its one line, visible.
    QCOMPARE(bodies.at(1),
        QStringLiteral("message: [Warning] You have unsaved data.\\n\\nAre you "
                       "sure you want to close this and lose all unsaved "
                       "changes? (Yes/No)"));
    QCOMPARE(bodies.at(2), QStringLiteral("answer: [Warning] No"));
    QCOMPARE(bodies.at(3), QStringLiteral("portOut: MR"));
    QCOMPARE(bodies.at(4), QStringLiteral("portIn:   12.3"));
}

void ActivityLogTest::unwritableLogDisturbsNothing()
{
    QTemporaryDir dir;
    // A file stands where the log's folder should be: nothing can be written,
    // whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    // An empty file named "blocker" now stands where the log's folder should be, so the log's path
    // cannot be created.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ActivityLog log(dir.filePath(QStringLiteral("blocker/ferrodex.log")));
    FakePlatform fakes;
    ScriptedPrompter &answers = fakes.prompter;
    LoggingPrompter prompter(answers, &log);
    AppContext context = fakes.appContext();
    context.prompter = &prompter;
    context.log = &log;
    MainWindow main(context);

    main.setInstructions(QStringLiteral("Waiting"));
    // Instructions, prompts and the port still work with the log failing.
    QCOMPARE(main.instructions(), QStringLiteral("Waiting"));
    answers.answer(PromptAnswer::Ok);
    QCOMPARE(prompter.ask({ QStringLiteral("Error"), QStringLiteral("x") }), PromptAnswer::Ok);
    main.setPortOut(QStringLiteral("TR"));
    QCOMPARE(main.portOut(), QStringLiteral("TR"));
    QVERIFY(!QFile::exists(log.path()));
}

void ActivityLogTest::unprintableCharactersAreEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");
    // Meter replies arrive as Latin-1 text, one character per byte.
    QTest::newRow("plain reply") << QString::fromLatin1("  12.3") << "  12.3";
    QTest::newRow("line end") << QString::fromLatin1("12.3\r\n") << "12.3\\r\\n";
    // The explicit length of 3 keeps the leading NUL, which would otherwise end the literal.
    QTest::newRow("nul and bell") << QString::fromLatin1(QByteArray("\0\a1", 3)) << "\\x00\\x071";
    QTest::newRow("escape, tab and delete")
        << QString::fromLatin1("\x1B[2J\t\x7F") << "\\x1B[2J\\t\\x7F";
    QTest::newRow("C1 control") << QString::fromLatin1("\x85\x9F") << "\\x85\\x9F";
    QTest::newRow("printable Latin-1 stays") << QString::fromLatin1("\xB5\xE9") << "\u00B5\u00E9";
    QTest::newRow("invisible format character") << QString::fromUtf8("a\u200Bb") << "a\\u{200B}b";
}

void ActivityLogTest::unprintableCharactersAreEscaped()
{
    QFETCH(QString, text);
    QFETCH(QString, logged);
    QTemporaryDir dir;
    ActivityLog log(dir.filePath(QStringLiteral("ferrodex.log")));
    FakePlatform fakes;
    AppContext context = fakes.appContext();
    context.log = &log;
    MainWindow main(context);
    main.setPortIn(text);

    QFile file(log.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // One line of text: no control byte but its line end.
    QVERIFY(bytes.endsWith('\n'));
    // Every byte before the final newline must be at least 0x20 and not 0x7F; UTF-8 bytes of kept
    // characters are 0x80 or above and pass.
    for (char c : bytes.chopped(1))
        QVERIFY2(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, bytes.toHex(' ').constData());
    QVERIFY2(QString::fromUtf8(bytes).endsWith(QStringLiteral(" portIn: ") + logged + '\n'),
        bytes.constData());
}

void ActivityLogTest::messageBoxIsLoggedBeforeItIsAnswered()
{
    QTemporaryDir dir;
    ActivityLog log(dir.filePath(QStringLiteral("ferrodex.log")));
    ScriptedPrompter answers;
    LoggingPrompter prompter(answers, &log);
    // While the box is up (the program could end now), the log shows it.
    answers.answer(PromptAnswer::Cancel, [&log](const Prompt &) {
        const QStringList lines = logLines(log.path());
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.at(0).endsWith(QStringLiteral(" message: [Warning] Overwrite existing "
                                                     "measurement for S1? (OK/Cancel)")),
            qPrintable(lines.at(0)));
    });
    QCOMPARE(prompter.ask({ QStringLiteral("Warning"),
                 QStringLiteral("Overwrite existing measurement for S1?"), PromptButtons::OkCancel,
                 PromptAnswer::Cancel }),
        PromptAnswer::Cancel);
    const QStringList lines = logLines(log.path());
    // The answer is logged once the prompt returns, as a second line.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(
        lines.at(1).endsWith(QStringLiteral(" answer: [Warning] Cancel")), qPrintable(lines.at(1)));
}

void ActivityLogTest::logRotatesAtItsSize()
{
    QTemporaryDir dir;
    // A rotate size of 150 bytes. Three lines make 117 bytes, so the fourth is still written and
    // the file reaches 156; the fifth finds it past 150. Rotation is decided before a line is
    // written, and no line is cut to fit.
    ActivityLog log(dir.filePath(QStringLiteral("ferrodex.log")), 150);
    // 39 bytes a line: the fifth line finds the log full.
    for (int i = 1; i <= 4; ++i)
        log.append(QStringLiteral("status"), QStringLiteral("line %1").arg(i));
    QCOMPARE(QFileInfo(log.path()).size(), 4 * 39);
    QVERIFY(!QFileInfo::exists(log.previousPath()));
    log.append(QStringLiteral("status"), QStringLiteral("line 5"));
    QCOMPARE(logLines(log.previousPath()).size(), 4);
    QCOMPARE(logLines(log.path()).size(), 1);
    for (int i = 6; i <= 9; ++i)
        log.append(QStringLiteral("status"), QStringLiteral("line %1").arg(i));
    // One previous file only: the oldest lines are gone.
    QVERIFY(logLines(log.previousPath()).constFirst().endsWith(QStringLiteral("line 5")));
    QVERIFY(logLines(log.path()).constFirst().endsWith(QStringLiteral("line 9")));
    // Exactly two files: the previous file is the log's name with ".1" added.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
        (QStringList { "ferrodex.log", "ferrodex.log.1" }));
}

void ActivityLogTest::namedPipeIsNotWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ferrodex.log"));
    FifoGuard fifo(path);
    QVERIFY(fifo.created());
    // With a rotate size of 10, the second append would find the log full if it treated the pipe
    // as a file.
    ActivityLog log(path, 10);
    // Writing would wait for a reader; full, it would be renamed away.
    log.append(QStringLiteral("status"), QStringLiteral("Waiting"));
    log.append(QStringLiteral("status"), QStringLiteral("Waiting"));
    QVERIFY2(!fifo.unblocked(), "the log waited on the named pipe");
    // The pipe is still there, not replaced by a regular file, and nothing was rotated.
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!QFileInfo(path).isFile());
    QVERIFY(!QFileInfo::exists(log.previousPath()));
}

// The program itself, under a file-size limit (ulimit -f) that its log passes:
// the write fails, and the program goes on.
void ActivityLogTest::logLinePastFileSizeLimitDoesNotEndTheProgram()
{
    QTemporaryDir home;
    // The folder under the temporary home's data directory where the program keeps its log.
    const QString folder = home.filePath(QStringLiteral(".local/share/Ferrodex"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
    // Qt expects XDG_RUNTIME_DIR to be accessible to its owner only.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = folder + QStringLiteral("/ferrodex.log");
    // The log is just short of its rotate size and the limit just above it: the
    // program's first line is cut at the limit, and the next one, finding the log
    // full, goes to a new file. That line shows the program lived on.
    static constexpr qint64 limit = ActivityLog::DefaultRotateSize + 16;
    {
        // Worked example: with a rotate size of 1000 the target is 992 bytes, nine 100-byte lines
        // make 900, and 92 newlines pad the rest.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray line(99, 'x');
        line += '\n';
        QByteArray filler;
        while (filler.size() + line.size() <= ActivityLog::DefaultRotateSize - 8)
            filler += line;
        filler += QByteArray(ActivityLog::DefaultRotateSize - 8 - filler.size(), '\n');
        QCOMPARE(file.write(filler), ActivityLog::DefaultRotateSize - 8);
    }

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    // The modifier runs in the child after fork and before exec, so only the started program gets
    // the limit.
    program.setChildProcessModifier([] {
        // As a shell with "ulimit -f" starts it: the signal's default action.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit size {};
        getrlimit(RLIMIT_FSIZE, &size);
        // Only the soft limit is set; the hard limit is left as read.
        size.rlim_cur = rlim_t(limit);
        setrlimit(RLIMIT_FSIZE, &size);
    });
    program.start(QStringLiteral(FERRODEX_PATH), {});
    QVERIFY(program.waitForStarted());
    const QString previous = path + QStringLiteral(".1");
    const auto newLogStarted
        = [&] { return QFileInfo::exists(previous) && logLines(path).size() >= 1; };
    QDeadlineTimer deadline(60000);
    // The check repeats in 50 ms steps for up to 60 seconds, stopping early if the program ends.
    while (!newLogStarted() && !deadline.hasExpired() && !program.waitForFinished(50)) { }
    // The state is read before the kill, which would otherwise end it.
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();
    QVERIFY2(running, "the program ended");
    QVERIFY(newLogStarted());
    // The first line was cut at exactly the limit, so the previous file holds limit bytes.
    QCOMPARE(QFileInfo(previous).size(), limit);
}

QTEST_MAIN(ActivityLogTest)
#include "tst_activitylog.moc"
