/*
 * Runs the meter group of the command-line tool. runMeterCommand splits off the action and handles
 * help, ports and device directly. For reset, zero and measure it parses the options and builds an
 * AppState, either from the saved settings or from the given port. It then wires that state, a
 * clock, a waiter, a serial port and a console prompter and status line into one AppContext for
 * MeterProtocol, and the protocol's lastOutcome becomes the exit code through exitCode. Dialogs
 * and status texts go to standard error, so standard output carries only the reading, the port
 * list or the device path.
 */
#include "MeterCommand.h"

#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/NumberText.h"
#include "app/Settings.h"
#include "app/StatusLine.h"
#include "meter/MeterProtocol.h"
#include "meter/MeterRules.h"
#include "meter/PortList.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"
#include "platform/Waiter.h"

#include <QTextStream>

namespace {

// Exit status for a bad command line, returned through usage by every argument check in this file.
constexpr int UsageError = 64;

const char *const Usage
    = "usage: ferrodex-cli meter reset|zero|measure [--port DEVICE] [--baud 1200|9600]\n"
      "                                            [--sensor CODE] [--units SI|CGS]\n"
      "                                            [--range 1.0|0.1] [--verbose]\n"
      "       ferrodex-cli meter ports\n"
      "       ferrodex-cli meter device [--com N] [DEVICE]\n"
      "\n"
      "reset, zero, measure  send one command to the meter, with the application's own\n"
      "                      protocol and waits. measure prints the reading. Exit code 0,\n"
      "                      1 for a communications error or a reply without a number,\n"
      "                      2 when the meter does not answer.\n"
      "  --port DEVICE       serial device (default: the port chosen in the application)\n"
      "  --baud              1200 (default) or 9600\n"
      "  --sensor CODE       QM5D, QM5L, QM5S, QM5T, QM5F or QM5W (default: none, as in a\n"
      "                      drift test); sets the range factor and the waits\n"
      "  --units, --range    units (default SI) and range (default 1.0) of that sensor\n"
      "  --verbose           show the status texts and the traffic on standard error\n"
      "ports                 list the serial ports the system reports, \"(no permission)\"\n"
      "                      after one that you may not open\n"
      "device [DEVICE]       show, or set, the device of the application's current port\n"
      "  --com N             of port number N (1 to 4) instead\n";

// Prints the problem, if there is one, and then the whole usage text on standard error; the caller
// returns the result, 64, as the exit code. With an empty argument list only the usage is printed.
int usage(const QString &problem = QString())
{
    QTextStream err(stderr);
    if (!problem.isEmpty())
        err << "ferrodex-cli meter: " << problem << "\n";
    err << Usage;
    return UsageError;
}

// Message boxes become lines on standard error; the answer is the default button.
class StderrPrompter : public Prompter {
public:
    // Windows line-end pairs are replaced before lone carriage returns, so "a\r\nb" prints as two
    // lines and not three. Nothing is read from input, so every prompt takes its default button.
    PromptAnswer ask(const Prompt &prompt) override
    {
        QString text = prompt.text;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QTextStream(stderr) << text << "\n";
        return prompt.defaultButton;
    }
};

// The status line: silent, or on standard error with --verbose.
class StderrStatusLine : public RecordingStatusLine {
public:
    // With verbose false the texts are still recorded by RecordingStatusLine, but nothing is
    // printed.
    explicit StderrStatusLine(bool verbose)
        : m_verbose(verbose)
    { }
    void setInstructions(const QString &text) override
    {
        RecordingStatusLine::setInstructions(text);
        if (m_verbose && !text.isEmpty())
            QTextStream(stderr) << "status: " << text << "\n";
    }
    void setPortOut(const QString &text) override
    {
        RecordingStatusLine::setPortOut(text);
        if (m_verbose)
            QTextStream(stderr) << "portOut: " << printable(text) << "\n";
    }
    void setPortIn(const QString &text) override
    {
        RecordingStatusLine::setPortIn(text);
        if (m_verbose)
            QTextStream(stderr) << "portIn: " << printable(text) << "\n";
    }

private:
    // Escapes carriage returns and line feeds so that one port message stays on one stderr line; a
    // reply ending in CR LF prints with \r\n written out at its end.
    static QString printable(QString text)
    {
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        return text;
    }
    bool m_verbose;
};

// The units and range fields of a sensor slot, or of the drift test.
struct SlotFields {
    QString AppState::*units;
    float AppState::*range;
};

// Maps an empty code to the drift-test fields and each of the six listed codes to its own fields;
// any other text gives nullopt.
std::optional<SlotFields> slotFields(const QString &sensor)
{
    if (sensor.isEmpty())
        return SlotFields { &AppState::DTUnits, &AppState::DTRange };
    if (sensor == SensorCode::QM5D)
        return SlotFields { &AppState::QM5DUnits, &AppState::QM5DRange };
    if (sensor == SensorCode::QM5L)
        return SlotFields { &AppState::QM5LUnits, &AppState::QM5LRange };
    if (sensor == SensorCode::QM5S)
        return SlotFields { &AppState::QM5SUnits, &AppState::QM5SRange };
    if (sensor == SensorCode::QM5T)
        return SlotFields { &AppState::QM5TUnits, &AppState::QM5TRange };
    if (sensor == SensorCode::QM5F)
        return SlotFields { &AppState::QM5FUnits, &AppState::QM5FRange };
    if (sensor == SensorCode::QM5W)
        return SlotFields { &AppState::QM5WUnits, &AppState::QM5WRange };
    return std::nullopt;
}

// Prints one line per entry from availablePortChoices: the choice's text, a tab, then its
// description. The exit code is 0 even when the list is empty.
int listPorts()
{
    QTextStream out(stdout);
    for (const PortChoice &choice : availablePortChoices())
        out << portChoiceText(choice) << '\t' << choice.description << '\n';
    return 0;
}

// Shows or sets the device of the port number the application uses ("Com"), or
// of the number given, touching no other setting.
int portDevice(QStringList args)
{
    // Loads all the settings only to learn the current port number and, when nothing is being set,
    // the device that number resolves to.
    QtSettingsStore store;
    AppState state;
    LoadAllSettings(state, store);
    int com = state.Com;
    // --com must come first and consumes the next argument; "device --com 3 /dev/ttyUSB1" selects
    // port 3 and leaves the path as the only argument.
    if (args.size() >= 2 && args.first() == QLatin1String("--com")) {
        bool ok = false;
        com = args.at(1).toInt(&ok);
        if (!ok || com < 1 || com > 4)
            return usage(QStringLiteral("--com is 1 to 4"));
        args = args.mid(2);
    }
    if (args.size() > 1 || (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))))
        return usage(QStringLiteral("device takes at most one path"));
    // A port number taken from the settings was not range-checked above, so it is checked here and
    // reported as a settings problem with exit 1, not as a usage error.
    if (com < 1 || com > 4) {
        QTextStream(stderr) << "ferrodex-cli meter: the port number " << com
                            << " in the settings is not 1 to 4\n";
        return 1;
    }
    // For com 2 the key is ComDevice2; only that key is written, and sync flushes it to the store
    // before returning.
    const QString key = QStringLiteral("ComDevice") + QString::number(com);
    if (args.isEmpty()) {
        QTextStream(stdout) << MeterRules::portDevice(state, com) << '\n';
        return 0;
    }
    store.write(key, args.first());
    store.sync();
    return 0;
}

// A value outside the listed enumerators reaches the final return and counts as a failure with
// exit 1.
int exitCode(MeterProtocol::Outcome outcome)
{
    switch (outcome) {
    case MeterProtocol::Outcome::Ok:
        return 0;
    case MeterProtocol::Outcome::CommunicationsError:
    case MeterProtocol::Outcome::NoNumber:
    case MeterProtocol::Outcome::Abandoned:
        return 1;
    case MeterProtocol::Outcome::TimedOut:
        return 2;
    }
    return 1;
}

} // namespace

int runMeterCommand(const QStringList &arguments)
{
    QStringList args = arguments;
    if (args.isEmpty())
        return usage();
    const QString action = args.takeFirst();
    if (action == QLatin1String("--help") || action == QLatin1String("-h")) {
        QTextStream(stdout) << Usage;
        return 0;
    }
    if (action == QLatin1String("ports"))
        return args.isEmpty() ? listPorts() : usage(QStringLiteral("ports takes no arguments"));
    if (action == QLatin1String("device"))
        return portDevice(args);
    if (action != QLatin1String("reset") && action != QLatin1String("zero")
        && action != QLatin1String("measure"))
        return usage(QStringLiteral("unknown command ") + action);

    QString port;
    QString baud = QStringLiteral("1200");
    QString sensor;
    QString units = QStringLiteral("SI");
    float range = 1.0f;
    bool verbose = false;
    // --verbose is the only flag; every other option takes the next argument as its value, even
    // one that begins with --.
    for (int i = 0; i < args.size(); ++i) {
        const QString option = args.at(i);
        if (option == QLatin1String("--verbose")) {
            verbose = true;
            continue;
        }
        if (i + 1 >= args.size())
            return usage(option + QStringLiteral(" needs a value"));
        const QString value = args.at(++i);
        if (option == QLatin1String("--port")) {
            port = value;
        } else if (option == QLatin1String("--baud")) {
            if (value != QLatin1String("1200") && value != QLatin1String("9600"))
                return usage(QStringLiteral("--baud is 1200 or 9600"));
            baud = value;
        } else if (option == QLatin1String("--sensor")) {
            if (!SensorCode::isSensor(value))
                return usage(QStringLiteral("--sensor is one of QM5D QM5L QM5S QM5T QM5F QM5W"));
            sensor = value;
        } else if (option == QLatin1String("--units")) {
            if (value != QLatin1String("SI") && value != QLatin1String("CGS"))
                return usage(QStringLiteral("--units is SI or CGS"));
            units = value;
        } else if (option == QLatin1String("--range")) {
            // Both "1" and "1.0" are accepted for the full range; the value is stored as a float
            // in the sensor's slot below.
            if (value == QLatin1String("1.0") || value == QLatin1String("1"))
                range = 1.0f;
            else if (value == QLatin1String("0.1"))
                range = 0.1f;
            else
                return usage(QStringLiteral("--range is 1.0 or 0.1"));
        } else {
            return usage(QStringLiteral("unknown option ") + option);
        }
    }

    // When --port is given no settings are loaded, so the state keeps its defaults apart from the
    // fields set below.
    AppState state;
    if (port.isEmpty()) {
        // The port the application uses.
        QtSettingsStore store;
        LoadAllSettings(state, store);
        port = MeterRules::portDevice(state, state.Com);
    }
    // Port number 1 is pointed at the chosen device, so the protocol works on that path whatever
    // port number the settings held.
    state.Com = 1;
    state.ComDevice1 = port;
    state.Baud = baud;
    state.ActiveSensor = sensor;
    // sensor is either empty or has passed SensorCode::isSensor; slotFields returns fields for the
    // empty code and for the six listed codes.
    const SlotFields fields = *slotFields(sensor);
    state.*fields.units = units;
    state.*fields.range = range;

    // All of these objects live on this stack frame, and the context stores only their addresses,
    // so meter must not outlive them.
    SteadyClock clock;
    QtWaiter waiter(clock);
    QtSerialPort serial;
    StderrPrompter prompter;
    QtBusyPointer busy; // no pointer without windows
    StderrStatusLine status(verbose);
    AppContext context;
    context.state = &state;
    context.clock = &clock;
    context.prompter = &prompter;
    context.busy = &busy;
    context.status = &status;
    MeterProtocol meter(context, serial, waiter);

    if (action == QLatin1String("reset")) {
        meter.ResetMeter();
    } else if (action == QLatin1String("zero")) {
        meter.ZeroMeter();
    } else {
        // The reading is printed, with a period as decimal separator, only when one came back. The
        // exit code still follows lastOutcome, so a missing number gives 1 or 2.
        const std::optional<double> reading = meter.MeasureMeter();
        if (reading)
            QTextStream(stdout) << NumberText::general(*reading, QStringLiteral(".")) << '\n';
    }
    return exitCode(meter.lastOutcome());
}
