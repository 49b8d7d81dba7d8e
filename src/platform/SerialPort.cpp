#include "platform/SerialPort.h"

#include <QSerialPort>
#include <QStringList>

#include <cerrno>

std::optional<PortLineSettings> parsePortSettings(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    PortLineSettings s;
    bool ok = false;
    s.baud = parts.at(0).trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return std::nullopt;
    const QString parity = parts.at(1).trimmed().toUpper();
    if (parity.size() != 1 || !QStringLiteral("NEOMS").contains(parity))
        return std::nullopt;
    s.parity = parity.at(0).toLatin1();
    s.dataBits = parts.at(2).trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return std::nullopt;
    const QString stop = parts.at(3).trimmed();
    if (stop == QLatin1String("1"))
        s.halfStopBits = 2;
    else if (stop == QLatin1String("1.5"))
        s.halfStopBits = 3;
    else if (stop == QLatin1String("2"))
        s.halfStopBits = 4;
    else
        return std::nullopt;
    return s;
}

namespace {
// Descriptions for the codes whose system text says nothing useful (Qt 6.4 reports
// an unplugged adapter as a ReadError with an unrelated text).
QString describe(QSerialPort::SerialPortError code, const QString &systemText)
{
    switch (code) {
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        return QStringLiteral("The serial device stopped responding or was disconnected");
    case QSerialPort::WriteError:
        if (systemText.isEmpty() || systemText == QLatin1String("Unknown error"))
            return QStringLiteral("Could not send to the serial device");
        break;
    default:
        if (systemText.isEmpty() || systemText == QLatin1String("Unknown error"))
            return QStringLiteral("Serial port error");
        break;
    }
    return systemText;
}

QSerialPort::Parity toParity(char p)
{
    switch (p) {
    case 'E':
        return QSerialPort::EvenParity;
    case 'O':
        return QSerialPort::OddParity;
    case 'M':
        return QSerialPort::MarkParity;
    case 'S':
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits toStopBits(int halfStopBits)
{
    switch (halfStopBits) {
    case 3:
        return QSerialPort::OneAndHalfStop;
    case 4:
        return QSerialPort::TwoStop;
    default:
        return QSerialPort::OneStop;
    }
}
} // namespace

QtSerialPort::QtSerialPort(QObject *parent)
    : SerialPort(parent)
    , m_port(new QSerialPort(this))
{
    // Until a settings text is given: 9600 baud, no parity, 8 data bits, 1 stop bit.
    m_settings.baud = 9600;
    m_port->setReadBufferSize(ReadBufferLimit);
    connect(m_port, &QSerialPort::readyRead, this, &SerialPort::readyRead);
    connect(m_port, &QSerialPort::errorOccurred, this,
        [this](QSerialPort::SerialPortError code) { onError(int(code)); });
}

QtSerialPort::~QtSerialPort()
{
    if (m_port->isOpen())
        m_port->close();
}

void QtSerialPort::setDevice(const QString &device)
{
    m_device = device;
}

bool QtSerialPort::setSettings(const QString &settingsText)
{
    const std::optional<PortLineSettings> parsed = parsePortSettings(settingsText);
    if (!parsed)
        return false;
    m_settings = *parsed;
    return true;
}

bool QtSerialPort::open()
{
    m_errorNumber = 0;
    m_errorDescription.clear();
    m_accessDenial.reset();
    if (m_port->isOpen())
        m_port->close();
    if (m_device.isEmpty()) {
        fail(int(QSerialPort::DeviceNotFoundError),
            QStringLiteral("No device is set for this port"));
        return false;
    }
    // Settings go in before open(): a pseudo-terminal refuses 7 data bits once open.
    m_port->setPortName(m_device);
    m_port->setBaudRate(m_settings.baud);
    m_port->setDataBits(QSerialPort::DataBits(m_settings.dataBits));
    m_port->setParity(toParity(m_settings.parity));
    m_port->setStopBits(toStopBits(m_settings.halfStopBits));
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite)) {
        describeOpenFailure();
        return false;
    }
    // Qt 6.4 keeps whatever the driver buffered before the open.
    if (!m_port->clear(QSerialPort::AllDirections) || m_errorNumber != 0) {
        if (m_errorNumber == 0)
            fail(int(m_port->error()), describe(m_port->error(), m_port->errorString()));
        close();
        return false;
    }
    return true;
}

void QtSerialPort::describeOpenFailure()
{
    // The error handler has seen the error already, with Qt's text.
    const QSerialPort::SerialPortError code
        = m_port->error() == QSerialPort::NoError ? QSerialPort::UnknownError : m_port->error();
    m_errorNumber = int(code);
    m_errorDescription = describe(code, m_port->errorString());
    if (code != QSerialPort::PermissionError)
        return;
    // Qt takes a lock file before it opens the device, and reports a lock held
    // by another program as a PermissionError too: only the user's access to
    // the device says which of the two it is. (A device both locked and closed
    // to the user is reported as closed: the user must be let in either way.)
    m_accessDenial = deviceAccessDenial(m_device);
    if (m_accessDenial)
        m_errorDescription = qt_error_string(EACCES);
    else if (m_port->errorString() == QSerialPort::tr("Permission error while locking the device"))
        m_errorDescription = QStringLiteral("The device is in use by another program");
}

void QtSerialPort::close()
{
    if (m_port->isOpen())
        m_port->close();
}

bool QtSerialPort::isOpen() const
{
    return m_port->isOpen();
}

bool QtSerialPort::write(const QByteArray &bytes)
{
    if (!m_port->isOpen()) {
        fail(int(QSerialPort::NotOpenError), QStringLiteral("The serial port is not open"));
        return false;
    }
    const qint64 written = m_port->write(bytes);
    if (written != bytes.size()) {
        fail(
            int(QSerialPort::WriteError), describe(QSerialPort::WriteError, m_port->errorString()));
        return false;
    }
    // Hand the bytes to the driver now rather than at the next event-loop turn, so
    // the timing of the commands is that of the calls.
    m_port->flush();
    return m_errorNumber == 0;
}

qint64 QtSerialPort::bytesAvailable() const
{
    return m_port->isOpen() ? m_port->bytesAvailable() : 0;
}

QByteArray QtSerialPort::readAll()
{
    return m_port->isOpen() ? m_port->readAll() : QByteArray();
}

bool QtSerialPort::clear(bool receive)
{
    if (!m_port->isOpen()) {
        fail(int(QSerialPort::NotOpenError), QStringLiteral("The serial port is not open"));
        return false;
    }
    if (!m_port->clear(receive ? QSerialPort::Input : QSerialPort::Output)) {
        if (m_errorNumber == 0)
            fail(int(m_port->error()), describe(m_port->error(), m_port->errorString()));
        return false;
    }
    return true;
}

bool QtSerialPort::clearReceive()
{
    return clear(true);
}

bool QtSerialPort::clearTransmit()
{
    return clear(false);
}

void QtSerialPort::fail(int number, const QString &description)
{
    if (m_errorNumber != 0)
        return;
    m_errorNumber = number;
    m_errorDescription = description;
}

void QtSerialPort::onError(int code)
{
    const auto error = QSerialPort::SerialPortError(code);
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    fail(code, describe(error, m_port->errorString()));
    // Any other error ends the link: close at once, or Qt keeps the port open and
    // repeats the error at full speed.
    if (m_port->isOpen()) {
        m_port->close();
        Q_EMIT linkLost();
    }
}
