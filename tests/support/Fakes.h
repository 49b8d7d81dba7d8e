#pragma once

#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QList>
#include <QMap>
#include <QQueue>
#include <QString>

#include <functional>

// A clock that moves only when told to.
class FakeClock : public Clock {
public:
    double now() const override { return m_now; }
    void set(double seconds) { m_now = seconds; }
    void advance(double seconds) { m_now += seconds; }

private:
    double m_now = 1000.0;
};

// Answers message boxes from a script and records every one asked. A prompt with
// no scripted answer left fails the running test and gets its default button.
class ScriptedPrompter : public Prompter {
public:
    PromptAnswer ask(const Prompt &prompt) override;

    // Queues the answer to the next prompt.
    void answer(PromptAnswer answer) { m_answers.enqueue({ answer, {} }); }
    // Queues an answer together with a check of the prompt it answers.
    void answer(PromptAnswer answer, std::function<void(const Prompt &)> check)
    {
        m_answers.enqueue({ answer, std::move(check) });
    }
    // Answers still queued.
    int pending() const { return int(m_answers.size()); }

    QList<Prompt> asked;
    QStringList texts() const;

private:
    struct Scripted {
        PromptAnswer answer;
        std::function<void(const Prompt &)> check;
    };
    QQueue<Scripted> m_answers;
};

class MemorySettingsStore : public SettingsStore {
public:
    QString read(const QString &key, const QString &defaultText) const override
    {
        return values.value(key, defaultText);
    }
    void write(const QString &key, const QString &text) override { values.insert(key, text); }

    QMap<QString, QString> values;
};

class FakeBusyPointer : public BusyPointer {
public:
    void setBusy(bool busy) override { depth += busy ? 1 : -1; }
    int depth = 0;
};

// File dialogs answered from queues; an empty optional is a cancellation.
class FakeFileDialogs : public FileDialogs {
public:
    std::optional<QString> openFileName(
        const QString &title, const QString &filter, int filterIndex) override;
    std::optional<QString> saveFileName(
        const QString &title, const QString &filter, int filterIndex) override;
    void rememberFolder(const QString &path) override { remembered.append(path); }

    QQueue<std::optional<QString>> openAnswers;
    // The paths given to rememberFolder, in order.
    QStringList remembered;
    QQueue<std::optional<QString>> saveAnswers;
    struct Call {
        bool save;
        QString title;
        QString filter;
        int filterIndex;
    };
    QList<Call> calls;
};
