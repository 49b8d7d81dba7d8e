#pragma once

#include "platform/DeviceAccess.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QSerialPort;

// Line settings parsed from a settings text "baud,parity,data bits,stop bits", for
// example "1200,N,7,2". Parity is one of N, E, O, M, S; stop bits 1, 1.5 or 2.
struct PortLineSettings {
    int baud = 0;
    char parity = 'N';
    int dataBits = 8;
    // Stop bits times two, so that 1.5 is representable: 2, 3 or 4.
    int halfStopBits = 2;
};
std::optional<PortLineSettings> parsePortSettings(const QString &text);

// The serial-port service the meter protocol talks to: one device, opened for one
// exchange and closed again. A failing operation returns false and leaves an error
// number and description; the error stays until the next open(). QtSerialPort is
// the real one, tests use a scripted one.
class SerialPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The device to open next: a path such as /dev/ttyUSB0 or, on Windows, a COM
    // name.
    virtual void setDevice(const QString &device) = 0;
    virtual QString device() const = 0;
    // Line settings used from the next open(). A text that does not parse leaves
    // the settings as they were and returns false.
    virtual bool setSettings(const QString &settingsText) = 0;

    // Opens the device with the settings given and drops whatever was waiting.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Sends all of `bytes` on their way; false when they could not all be queued.
    virtual bool write(const QByteArray &bytes) = 0;
    // Characters received and not read yet.
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray readAll() = 0;
    virtual bool clearReceive() = 0;
    virtual bool clearTransmit() = 0;

    // The first failure since the last open() (or of that open()): 0 when none.
    virtual int errorNumber() const = 0;
    virtual QString errorDescription() const = 0;
    bool hasFailed() const { return errorNumber() != 0; }
    // Set when the last open() failed because the user may not open the device,
    // so that the report can say what to do; empty after any other outcome.
    virtual std::optional<DeviceAccessDenial> accessDenial() const = 0;

Q_SIGNALS:
    // New characters have been received.
    void readyRead();
    // The link broke while open (device unplugged, line hung up): the port has
    // been closed already and the error is set.
    void linkLost();
};

// The operating system's serial port through QSerialPort. Every error code other
// than NoError and TimeoutError closes the port at once: an unplugged USB adapter
// otherwise keeps the port "open" and repeats its error endlessly. Qt gives one
// error code for a device the user may not open and for one that another program
// has open; an open that fails tells them apart by the user's access to it.
class QtSerialPort : public SerialPort {
    Q_OBJECT
public:
    // The most characters held unread. Beyond it the driver holds the line back,
    // so a line that never stops sending cannot fill memory while a command
    // waits without reading (the last second of a reset or zero).
    static constexpr qint64 ReadBufferLimit = 4096;

    explicit QtSerialPort(QObject *parent = nullptr);
    ~QtSerialPort() override;

    void setDevice(const QString &device) override;
    QString device() const override { return m_device; }
    bool setSettings(const QString &settingsText) override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray &bytes) override;
    qint64 bytesAvailable() const override;
    QByteArray readAll() override;
    bool clearReceive() override;
    bool clearTransmit() override;
    int errorNumber() const override { return m_errorNumber; }
    QString errorDescription() const override { return m_errorDescription; }
    std::optional<DeviceAccessDenial> accessDenial() const override { return m_accessDenial; }

private:
    void onError(int code);
    void describeOpenFailure();
    void fail(int number, const QString &description);
    bool clear(bool receive);

    QSerialPort *m_port;
    QString m_device;
    PortLineSettings m_settings;
    int m_errorNumber = 0;
    QString m_errorDescription;
    std::optional<DeviceAccessDenial> m_accessDenial;
};
