#pragma once

#include "platform/SerialPort.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

class FakeTimeline;

// A serial port that plays a meter from a script, on a FakeTimeline: replies per
// command (in pieces, late, garbage or none), errors on open or on a write, an
// unplugged cable after a command, stale input, a meter that never stops
// sending. It records what was done to it and when.
class ScriptedSerialPort : public SerialPort {
public:
    explicit ScriptedSerialPort(FakeTimeline &timeline);

    // Script.
    struct Chunk {
        // Seconds after the previous piece (the first: after the write). Pieces
        // with no delay at all arrive before write() returns.
        double delay;
        QByteArray bytes;
    };
    // Every write of `command` is answered with these pieces.
    void replyTo(const QByteArray &command, const QList<Chunk> &chunks);
    void failOpen(int number, const QString &description);
    // Every open fails as for a user who may not open the device.
    void failOpenDenied(const DeviceAccessDenial &denial);
    void failWrite(const QByteArray &command, int number, const QString &description);
    // The link breaks `delay` seconds after `command` is written.
    void unplugAfter(const QByteArray &command, double delay);
    // The link breaks now (between two commands, while the port is held open).
    void unplugNow();
    // Bytes waiting right after each open (arrived between the open and the
    // first read), followed by more pieces one after another, `interval` apart.
    void receiveAfterOpen(
        const QByteArray &waiting, const QList<QByteArray> &pieces = {}, double interval = 0.0);
    // A byte every `interval` seconds for as long as the port is open.
    void streamWhileOpen(double interval);

    // SerialPort
    void setDevice(const QString &device) override { m_device = device; }
    QString device() const override { return m_device; }
    bool setSettings(const QString &settingsText) override;
    bool open() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray &bytes) override;
    qint64 bytesAvailable() const override { return m_buffer.size(); }
    QByteArray readAll() override;
    bool clearReceive() override;
    bool clearTransmit() override;
    int errorNumber() const override { return m_errorNumber; }
    QString errorDescription() const override { return m_errorDescription; }
    std::optional<DeviceAccessDenial> accessDenial() const override { return m_accessDenial; }

    // Record.
    struct Event {
        double time;
        QString what; // "open <device> <settings>", "write TR", "close", ...
    };
    QList<Event> events;
    QStringList log() const;
    QList<QByteArray> writes;
    // Time of the write of a command (the first one when written more than once).
    double writeTime(const QByteArray &command) const;
    int readCount = 0;

private:
    void record(const QString &what);
    void fail(int number, const QString &description);
    void deliver(int session, const QByteArray &bytes);
    void scheduleStream(int session);

    FakeTimeline &m_timeline;
    QString m_device;
    QString m_settings = QStringLiteral("(unset)");
    bool m_open = false;
    int m_session = 0;
    QByteArray m_buffer;
    int m_errorNumber = 0;
    QString m_errorDescription;
    QHash<QByteArray, QList<Chunk>> m_replies;
    int m_openErrorNumber = 0;
    QString m_openErrorDescription;
    std::optional<DeviceAccessDenial> m_openDenial;
    std::optional<DeviceAccessDenial> m_accessDenial;
    QHash<QByteArray, QPair<int, QString>> m_writeErrors;
    QHash<QByteArray, double> m_unplugs;
    QByteArray m_waitingAfterOpen;
    QList<QByteArray> m_afterOpen;
    double m_afterOpenInterval = 0.0;
    double m_streamInterval = 0;
};
