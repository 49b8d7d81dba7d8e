/*
 * Passes reads and writes straight to the inner store. Only sync adds anything: it reports a
 * failed save once for each run of failures.
 */
#include "app/ReportingSettingsStore.h"

#include "app/ActivityLog.h"
#include "app/StatusLine.h"

ReportingSettingsStore::ReportingSettingsStore(
    SettingsStore &inner, QString location, ActivityLog *log)
    : m_inner(inner)
    , m_location(std::move(location))
    , m_log(log)
{ }

QString ReportingSettingsStore::read(const QString &key, const QString &defaultText) const
{
    return m_inner.read(key, defaultText);
}

void ReportingSettingsStore::write(const QString &key, const QString &text)
{
    m_inner.write(key, text);
}

QString ReportingSettingsStore::failureText() const
{
    return QStringLiteral("Settings could not be saved to ") + m_location;
}

bool ReportingSettingsStore::sync()
{
    const bool stored = m_inner.sync();
    // m_failing holds the previous outcome, so two failed syncs in a row report once. A success
    // clears it, and the next failure reports again.
    if (!stored && !m_failing) {
        if (m_log)
            m_log->append(QStringLiteral("settings"), failureText());
        if (m_status)
            m_status->setInstructions(failureText());
    }
    m_failing = !stored;
    return stored;
}
