#include "app/ActivityLog.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "platform/LoggingPrompter.h"
#include "support/FakePlatform.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class ActivityLogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusMessagesAndTraceAreLogged();
    void unwritableLogDisturbsNothing();
};

namespace {
QStringList logLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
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
    LoggingPrompter prompter(answers, &log);
    AppContext context = fakes.appContext();
    context.prompter = &prompter;
    context.log = &log;
    MainWindow main(context);

    main.setInstructions(QStringLiteral("Measurement completed (Meter value 12.3)"));
    answers.answer(PromptAnswer::No);
    fakes.state.DataSaved = false;
    QVERIFY(!main.confirmDiscardUnsavedData());
    main.setPortOut(QStringLiteral("MR"));
    main.setPortIn(QStringLiteral("  12.3"));

    const QStringList lines = logLines(path);
    QCOMPARE(lines.size(), 4);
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
                       "changes? (Yes/No) -> No"));
    QCOMPARE(bodies.at(2), QStringLiteral("portOut: MR"));
    QCOMPARE(bodies.at(3), QStringLiteral("portIn:   12.3"));
}

void ActivityLogTest::unwritableLogDisturbsNothing()
{
    QTemporaryDir dir;
    // A file stands where the log's folder should be: nothing can be written,
    // whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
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
    QCOMPARE(main.instructions(), QStringLiteral("Waiting"));
    answers.answer(PromptAnswer::Ok);
    QCOMPARE(prompter.ask({ QStringLiteral("Error"), QStringLiteral("x") }), PromptAnswer::Ok);
    main.setPortOut(QStringLiteral("TR"));
    QCOMPARE(main.portOut(), QStringLiteral("TR"));
    QVERIFY(!QFile::exists(log.path()));
}

QTEST_MAIN(ActivityLogTest)
#include "tst_activitylog.moc"
