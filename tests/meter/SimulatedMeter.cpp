/*
 * Runs the simulator as a child process. Its first output line is taken as the device path,
 * standard error accumulates across log() calls, and the destructor terminates it, killing it if
 * it lingers.
 */
#include "SimulatedMeter.h"

SimulatedMeter::SimulatedMeter(const QStringList &options)
{
    m_process.start(QStringLiteral(FERRODEX_METER_SIM), options);
    if (!m_process.waitForStarted(5000))
        return;
    // Reads on until a whole line is buffered, or until five seconds pass with no output.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) { }
    m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
}

SimulatedMeter::~SimulatedMeter()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString SimulatedMeter::log()
{
    m_log += QString::fromLocal8Bit(m_process.readAllStandardError());
    return m_log;
}

bool SimulatedMeter::waitForExit(int ms)
{
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
}
