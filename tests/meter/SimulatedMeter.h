#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// ferrodex-meter-sim started for one test: its device path, and what it logged.
class SimulatedMeter {
public:
    // Starts the simulator with `options` and waits for its device path.
    explicit SimulatedMeter(const QStringList &options);
    ~SimulatedMeter();
    bool started() const { return !m_device.isEmpty(); }
    QString device() const { return m_device; }
    // Everything the simulator wrote on standard error so far.
    QString log();
    // Waits for the simulator to exit (after a hang-up); true when it did.
    bool waitForExit(int ms);

private:
    QProcess m_process;
    QString m_device;
    QString m_log;
};
