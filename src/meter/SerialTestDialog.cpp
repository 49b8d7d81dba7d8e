#include "meter/SerialTestDialog.h"

#include "app/AppState.h"
#include "app/KeyPreview.h"
#include "app/NumberText.h"
#include "app/StatusLine.h"
#include "app/WindowKind.h"
#include "meter/MeterProtocol.h"
#include "platform/Prompter.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QString rangeText(float range)
{
    return range == 0.1f ? QStringLiteral("0.1") : QStringLiteral("1.0");
}
} // namespace

SerialTestDialog::SerialTestDialog(const AppContext &context, MeterProtocol &meter, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_meter(meter)
{
    setObjectName(QStringLiteral("frmSerialTest"));
    setWindowTitle(QStringLiteral("Serial Port Communications Test"));
    makeFixedDialog(*this);

    auto *display = new QGroupBox(QStringLiteral("QM5"), this);
    m_reading = new QLabel(QStringLiteral("----"), display);
    m_reading->setObjectName(QStringLiteral("Reading"));
    QFont big = m_reading->font();
    big.setPointSize(24);
    big.setBold(true);
    m_reading->setFont(big);
    m_reading->setAlignment(Qt::AlignCenter);
    m_reading->setMinimumWidth(QFontMetrics(big).horizontalAdvance(QStringLiteral("-0000.00")));
    m_reading->setMinimumHeight(QFontMetrics(big).height() + 8);
    auto *displayLayout = new QVBoxLayout(display);
    displayLayout->addWidget(m_reading);

    auto *rangeFrame = new QGroupBox(QStringLiteral("QM5 Meter Range"), this);
    m_range01
        = new QRadioButton(constantToScreen(*m_context.state, QStringLiteral("0.1")), rangeFrame);
    m_range01->setObjectName(QStringLiteral("OptionR1"));
    m_range1
        = new QRadioButton(constantToScreen(*m_context.state, QStringLiteral("1.0")), rangeFrame);
    m_range1->setObjectName(QStringLiteral("OptionR2"));
    m_range1->setChecked(true);
    auto *rangeLayout = new QHBoxLayout(rangeFrame);
    rangeLayout->addWidget(m_range01);
    rangeLayout->addWidget(m_range1);
    connect(m_range01, &QRadioButton::clicked, this, [this] { rangeClicked(0.1f); });
    connect(m_range1, &QRadioButton::clicked, this, [this] { rangeClicked(1.0f); });

    m_zero = new QPushButton(QStringLiteral("&Zero"), this);
    m_zero->setObjectName(QStringLiteral("Command1"));
    m_zero->setDefault(true);
    m_measure = new QPushButton(QStringLiteral("&Measure (F9)"), this);
    m_measure->setObjectName(QStringLiteral("Command2"));
    m_measure->setAutoDefault(false);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("Command3"));
    m_close->setAutoDefault(false);
    connect(m_zero, &QPushButton::clicked, this, [this] { zero(); });
    connect(m_measure, &QPushButton::clicked, this, &SerialTestDialog::measure);
    // Escape rejects a QDialog: it answers Close.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // F9 presses Measure from any control of the window, while it is enabled,
    // once per press.
    new KeyPreview(this, { { Qt::Key_F9, m_measure } });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_zero);
    buttons->addWidget(m_measure);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(display);
    layout->addWidget(rangeFrame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The title is wider than the controls.
    layout->addStrut(titleBarWidth(*this));

    // A time-out shows "----" before its message box.
    connect(&m_meter, &MeterProtocol::measureTimedOut, this,
        [this] { m_reading->setText(QStringLiteral("----")); });
}

SerialTestDialog::~SerialTestDialog()
{
    // Deleted while a command runs (the application quitting): the job goes on
    // to its end without calling back, so the borrowed slot goes back now.
    if (m_running)
        returnSlot();
}

QString SerialTestDialog::waitingText() const
{
    return m_testRange == 0.1f ? QStringLiteral("  : . ") : QStringLiteral(":");
}

void SerialTestDialog::setRunning(bool running)
{
    m_running = running;
    setEnabled(!running);
}

void SerialTestDialog::borrowSlot()
{
    AppState &state = *m_context.state;
    m_savedUnits = state.QM5DUnits;
    m_savedRange = state.QM5DRange;
    state.ActiveSensor = SensorCode::QM5D;
    state.QM5DUnits = QStringLiteral("SI");
    state.QM5DRange = m_testRange;
}

void SerialTestDialog::returnSlot()
{
    AppState &state = *m_context.state;
    state.QM5DUnits = m_savedUnits;
    state.QM5DRange = m_savedRange;
    state.ActiveSensor.clear();
}

void SerialTestDialog::zero(const std::function<void()> &then)
{
    setRunning(true);
    borrowSlot();
    m_reading->setText(waitingText());
    MeterJob *reset = m_meter.startReset();
    // Connected to the dialog: one deleted meanwhile is not called back.
    connect(reset, &MeterJob::finished, this, [this, then] {
        // Zeroed even after a failed reset, which has told the user already.
        MeterJob *zeroing = m_meter.startZero();
        connect(zeroing, &MeterJob::finished, this, [this, then](const MeterResult &result) {
            zeroEnded(result.ok);
            if (then)
                then();
        });
        zeroing->start();
    });
    // Either job may end before start() returns: nothing follows the call.
    reset->start();
}

void SerialTestDialog::zeroEnded(bool zeroed)
{
    // After a failed zero the meter may show anything: no zero is displayed, and
    // the status line keeps the failure rather than asking to check a zero.
    if (zeroed)
        m_reading->setText(m_testRange == 0.1f ? QStringLiteral("000.0") : QStringLiteral("0000"));
    else
        m_reading->setText(QStringLiteral("----"));
    returnSlot();
    setRunning(false);
    m_context.state->ActiveSensor.clear();
    if (zeroed)
        m_context.status->setInstructions(QStringLiteral("Check QM5 meter is set to zero"));
}

void SerialTestDialog::measure()
{
    setRunning(true);
    borrowSlot();
    m_reading->setText(waitingText());
    MeterJob *job = m_meter.startMeasure();
    connect(job, &MeterJob::finished, this,
        [this](const MeterResult &result) { measureEnded(result.reading); });
    job->start();
}

void SerialTestDialog::measureEnded(const std::optional<double> &reading)
{
    AppState &state = *m_context.state;
    // A failed reading shows no number: the test must not seem to agree with a
    // meter that was never read. The status line keeps the failure.
    if (reading) {
        // In the operating system's number form, whatever the screen separator,
        // as a single-precision value: at most seven significant digits.
        m_reading->setText(NumberText::general(float(*reading), state.LocaleSeparator));
    } else {
        m_reading->setText(QStringLiteral("----"));
    }
    returnSlot();
    setRunning(false);
    state.ActiveSensor.clear();
    if (reading)
        m_context.status->setInstructions(
            QStringLiteral("Check measurements on meter and displayed above agree"));
}

void SerialTestDialog::rangeClicked(float range)
{
    if (range == m_testRange)
        return;
    const PromptAnswer answer = m_context.prompter->ask(Prompt { QStringLiteral("Warning"),
        QStringLiteral("Remove sample from sensor and set Range switch on meter to ")
            + rangeText(range) + QStringLiteral("\r\nThen press OK.  Zero will be reset."),
        PromptButtons::OkCancel, PromptAnswer::Ok });
    if (answer == PromptAnswer::Ok) {
        m_testRange = range;
        // Said once the zero has ended, after its own status line.
        zero([this, range] {
            m_context.status->setInstructions(
                QStringLiteral("Range now set to x") + rangeText(range));
        });
    } else {
        (m_testRange == 0.1f ? m_range01 : m_range1)->setChecked(true);
        m_context.status->setInstructions(QStringLiteral("Range still x") + rangeText(m_testRange));
    }
}

void SerialTestDialog::done(int result)
{
    // Not in the middle of a command: its port, pointer and borrowed slot are
    // still in use.
    if (m_running)
        return;
    QDialog::done(result);
    m_context.status->setInstructions(QString());
    if (QWidget *main = parentWidget())
        main->activateWindow();
}

void SerialTestDialog::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
