/*
 * Test doubles that answer prompts and file dialogs from queues and record every request, so a
 * test scripts the answers first and checks afterwards what was asked.
 */
#include "support/Fakes.h"

#include <QTest>

PromptAnswer ScriptedPrompter::ask(const Prompt &prompt)
{
    // The prompt is recorded before anything else, so texts() also lists an unexpected prompt.
    asked.append(prompt);
    if (m_answers.isEmpty()) {
        QTest::qFail(
            qPrintable(
                QStringLiteral("unexpected message box [%1] %2").arg(prompt.title, prompt.text)),
            __FILE__, __LINE__);
        return prompt.defaultButton;
    }
    Scripted next = m_answers.dequeue();
    // A failing QVERIFY inside the check only leaves the check; the scripted answer is still
    // returned.
    if (next.check)
        next.check(prompt);
    return next.answer;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList list;
    for (const Prompt &p : asked)
        list.append(p.text);
    return list;
}

std::optional<QString> FakeFileDialogs::openFileName(
    const QString &title, const QString &filter, int filterIndex)
{
    calls.append({ false, title, filter, filterIndex });
    // An empty queue gives nullopt, which counts as a cancelled dialog.
    return openAnswers.isEmpty() ? std::nullopt : openAnswers.dequeue();
}

std::optional<QString> FakeFileDialogs::saveFileName(
    const QString &title, const QString &filter, int filterIndex)
{
    calls.append({ true, title, filter, filterIndex });
    return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
}
