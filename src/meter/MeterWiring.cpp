#include "meter/MeterWiring.h"

#include "app/MainWindow.h"
#include "meter/MeterProtocol.h"
#include "meter/PortList.h"
#include "meter/SerialSetupDialog.h"
#include "meter/SerialTestDialog.h"
#include "platform/SerialPort.h"
#include "platform/Waiter.h"

namespace {
// The application's meter link: the system's serial port, the event-loop waiter
// and the protocol on them. A child of the main window, so it outlives every
// window that measures; members go in the order they depend on each other.
class MeterLink : public QObject {
public:
    MeterLink(const AppContext &context, QObject *parent)
        : QObject(parent)
        , m_waiter(*context.clock)
        , m_protocol(context, m_port, m_waiter)
    { }
    MeterProtocol &protocol() { return m_protocol; }

private:
    QtSerialPort m_port;
    QtWaiter m_waiter;
    MeterProtocol m_protocol;
};
} // namespace

void installMeter(MainWindow &window)
{
    auto *link = new MeterLink(window.context(), &window);
    window.setMeter(&link->protocol());
    // The end of a data set ends the run of its readings: the port is closed
    // now rather than after its idle time.
    QObject::connect(
        &window.session(), &DataSetSession::closed, link, [link] { link->protocol().endRun(); });
    window.setCommand(Command::SerialSetup, [&window] {
        SerialSetupDialog dialog(window.context(), availablePortChoices(), &window);
        dialog.exec();
    });
    // The main window asks its connect prompt first.
    window.setCommand(Command::SerialTest, [&window, link] {
        SerialTestDialog dialog(window.context(), link->protocol(), &window);
        dialog.exec();
    });
}
