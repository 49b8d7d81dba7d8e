#pragma once

#include "app/AppContext.h"
#include "app/AppState.h"
#include "meter/Meter.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QMap>
#include <QQueue>

#include <functional>
#include <memory>

// Stand-ins for the outside world, so that the windows can be shown with the
// data a user would see without a meter, a settings file or a person at the
// keyboard.

// Seconds that move only when the meter is read.
class StandInClock : public Clock {
public:
    double now() const override { return seconds; }
    double seconds = 36000;
};

// A meter that answers at once. Each reading moves the clock by
// `secondsPerReading` and is the next queued value, or else what `model` gives
// for the clock's time. `afterReading` runs after each reading.
class StandInMeter : public Meter {
public:
    explicit StandInMeter(StandInClock &clock)
        : m_clock(clock)
    { }
    bool ResetMeter() override { return true; }
    bool ZeroMeter() override { return true; }
    std::optional<double> MeasureMeter() override;

    QQueue<double> queued;
    std::function<double(double seconds)> model = [](double) { return 0.0; };
    double secondsPerReading = 2;
    std::function<void()> afterReading;

private:
    StandInClock &m_clock;
};

// Answers every message box with its default button, or with the next queued
// answer.
class StandInPrompter : public Prompter {
public:
    PromptAnswer ask(const Prompt &prompt) override;
    QQueue<PromptAnswer> answers;
};

class StandInSettings : public SettingsStore {
public:
    QString read(const QString &key, const QString &defaultText) const override
    {
        return m_values.value(key, defaultText);
    }
    void write(const QString &key, const QString &text) override { m_values.insert(key, text); }

private:
    QMap<QString, QString> m_values;
};

class StandInBusyPointer : public BusyPointer {
public:
    void setBusy(bool) override { }
};

// Every file dialog is cancelled.
class StandInFileDialogs : public FileDialogs {
public:
    std::optional<QString> openFileName(const QString &, const QString &, int) override
    {
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QString &, const QString &, int) override
    {
        return std::nullopt;
    }
    void rememberFolder(const QString &) override { }
};

// The state and the stand-ins of one scene, and the context made of them.
struct StandInPlatform {
    AppState state;
    StandInSettings settings;
    StandInClock clock;
    StandInPrompter prompter;
    StandInBusyPointer busy;
    StandInFileDialogs files;
    StandInMeter meter { clock };

    StandInPlatform();
    StandInPlatform(const StandInPlatform &) = delete;
    StandInPlatform &operator=(const StandInPlatform &) = delete;
    AppContext context(Prompter *prompts = nullptr);
};
