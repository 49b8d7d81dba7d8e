#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The main window's status line (`Instructions`), its progress indicator and the
// meter trace fields. Core code reports through this; the main window shows it,
// the command-line tool and tests record it.
class StatusLine {
public:
    virtual ~StatusLine() = default;
    // Replaces the whole text and repaints at once.
    virtual void setInstructions(const QString &text) = 0;
    virtual QString instructions() const = 0;
    // Progress levels: 0 (idle), 1, 10, 20, ... 100.
    virtual void setProgressLevel(int level) = 0;
    virtual int progressLevel() const = 0;
    // Meter trace (`portOut`, `portIn`): nothing reads them back but the log.
    virtual void setPortOut(const QString &text) = 0;
    virtual void setPortIn(const QString &text) = 0;
};

// A status line that only keeps its values: for the command-line tool and tests.
class RecordingStatusLine : public StatusLine {
public:
    void setInstructions(const QString &text) override;
    QString instructions() const override { return m_instructions; }
    void setProgressLevel(int level) override;
    int progressLevel() const override { return m_level; }
    void setPortOut(const QString &text) override { portOut = text; }
    void setPortIn(const QString &text) override { portIn = text; }

    QString portOut = QStringLiteral("---");
    QString portIn = QStringLiteral("---");
    // Every text and level written, in order.
    QStringList history;
    QList<int> levels;

private:
    QString m_instructions;
    int m_level = 0;
};
