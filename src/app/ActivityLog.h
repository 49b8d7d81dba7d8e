#pragma once

#include <QString>

class Prompter;
struct Prompt;
enum class PromptAnswer;

// Plain-text activity log for support and diagnosis: one timestamped line per
// status text, message box and meter trace entry. Writing it never disturbs the
// application: failures are ignored.
class ActivityLog {
public:
    // The default file: ferrodex.log in the per-user application data folder.
    static QString defaultPath();

    explicit ActivityLog(QString path);
    void append(const QString &category, const QString &text);
    QString path() const { return m_path; }

private:
    QString m_path;
    bool m_folderReady = false;
};
