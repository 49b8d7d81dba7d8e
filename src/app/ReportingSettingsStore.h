#pragma once

#include "platform/SettingsStore.h"

class ActivityLog;
class StatusLine;

// Passes reads and writes to another store, and tells the user when the settings
// cannot be stored (a settings file in a folder that cannot be written, a full
// disk): on the status line and in the activity log, once when saving starts to
// fail, and again only after a save has succeeded in between. The session goes
// on with its settings in the state record.
class ReportingSettingsStore : public SettingsStore {
public:
    // `location` names where the settings are kept (the settings file).
    ReportingSettingsStore(SettingsStore &inner, QString location, ActivityLog *log = nullptr);

    // The status line exists once the main window does; until then a failure
    // goes to the log only.
    void setStatusLine(StatusLine *status) { m_status = status; }

    QString read(const QString &key, const QString &defaultText) const override;
    void write(const QString &key, const QString &text) override;
    bool sync() override;

    // The text shown and logged when the settings cannot be stored.
    QString failureText() const;

private:
    SettingsStore &m_inner;
    QString m_location;
    ActivityLog *m_log;
    StatusLine *m_status = nullptr;
    bool m_failing = false;
};
