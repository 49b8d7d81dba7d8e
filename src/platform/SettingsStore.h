#pragma once

#include <QString>

#include <memory>

class QSettings;

// Per-user persistent store of text values under one application and section.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text of `key`, or `defaultText` when the key is absent.
    virtual QString read(const QString &key, const QString &defaultText) const = 0;
    virtual void write(const QString &key, const QString &text) = 0;
    // Pushes pending writes to permanent storage; stores that write at once do
    // nothing. Returns false when the values could not be stored.
    virtual bool sync() { return true; }
};

// QSettings in INI format, section "Startup". The default constructor uses the
// per-user file of application "Ferrodex"; tests pass an explicit file path.
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();
    explicit QtSettingsStore(const QString &iniPath);
    ~QtSettingsStore() override;

    QString read(const QString &key, const QString &defaultText) const override;
    void write(const QString &key, const QString &text) override;
    bool sync() override;
    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
    QString m_iniPath; // empty: the per-user file
    bool m_failed = false;
};
