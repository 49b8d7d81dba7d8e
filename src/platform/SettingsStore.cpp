#include "platform/SettingsStore.h"

#include <QSettings>
#include <QStringList>

namespace {
const QString Section = QStringLiteral("Startup/");
}

namespace {
std::unique_ptr<QSettings> makeUserSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
        QStringLiteral("Ferrodex"), QStringLiteral("Ferrodex"));
}
} // namespace

QtSettingsStore::QtSettingsStore()
    : m_settings(makeUserSettings())
{ }

QtSettingsStore::QtSettingsStore(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
    , m_iniPath(iniPath)
{ }

QtSettingsStore::~QtSettingsStore() = default;

QString QtSettingsStore::read(const QString &key, const QString &defaultText) const
{
    const QVariant value = m_settings->value(Section + key);
    if (!value.isValid())
        return defaultText;
    // An unquoted comma in an INI value ("DecimalSeparatorScreen=," typed by hand)
    // makes QSettings read a list; the store holds texts, so join it back.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void QtSettingsStore::write(const QString &key, const QString &text)
{
    m_settings->setValue(Section + key, text);
}

bool QtSettingsStore::sync()
{
    if (m_failed) {
        // QSettings keeps its first error for good. A new object, given every
        // value written so far, tells whether this sync succeeds.
        auto fresh = m_iniPath.isEmpty()
            ? makeUserSettings()
            : std::make_unique<QSettings>(m_iniPath, QSettings::IniFormat);
        const QStringList keys = m_settings->allKeys();
        for (const QString &key : keys)
            fresh->setValue(key, m_settings->value(key));
        m_settings = std::move(fresh);
    }
    m_settings->sync();
    m_failed = m_settings->status() != QSettings::NoError;
    return !m_failed;
}

QString QtSettingsStore::fileName() const
{
    return m_settings->fileName();
}
