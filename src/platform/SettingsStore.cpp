#include "platform/SettingsStore.h"

#include <QSettings>
#include <QStringList>

namespace {
const QString Section = QStringLiteral("Startup/");
}

QtSettingsStore::QtSettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Ferrodex"),
                                             QStringLiteral("Ferrodex")))
{
}

QtSettingsStore::QtSettingsStore(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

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

void QtSettingsStore::sync()
{
    m_settings->sync();
}

QString QtSettingsStore::fileName() const
{
    return m_settings->fileName();
}
