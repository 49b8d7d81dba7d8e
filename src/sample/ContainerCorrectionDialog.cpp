/*
 * Holds the container susceptibility step of a laboratory sensor's setup. The subclass builds the
 * dialog and then calls fillOnOpening, which sets ContainerMode, clears MeterZeroed and proposes a
 * value in the sensor's units. Start Measurement first asks for the sensor to be emptied, then
 * runs an asynchronous meter reset and zero job. When that job finishes, the averaged-measurement
 * dialog runs, and its result is written into the box. m_busy makes OK and Start Measurement do
 * nothing while the job runs, and m_finishing is set just before accept so that reject and
 * closeEvent let that exit through. confirm checks the typed text through CorrectionInputs and
 * stores the value in both unit systems through the sensor table's member pointers.
 */
#include "sample/ContainerCorrectionDialog.h"

#include "app/AppState.h"
#include "app/KeyPreview.h"
#include "app/NumberText.h"
#include "app/SensorInfo.h"
#include "app/StatusLine.h"
#include "app/WindowKind.h"
#include "meter/Meter.h"
#include "platform/Prompter.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/CorrectionInputs.h"
#include "sample/MeterZero.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ContainerCorrectionDialog::ContainerCorrectionDialog(
    const AppContext &context, const ContainerSensor &sensor, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_sensor(sensor)
{
    setObjectName(sensor.dialogName);
    setWindowTitle(sensor.caption);
    makeFixedDialog(*this);

    m_container = new QLineEdit(this);
    m_container->setObjectName(QStringLiteral("Container"));
    m_container->setAlignment(Qt::AlignRight);
    // Wide enough for a value such as "-00000.000", plus 16 px for the frame and margins.
    m_container->setMaximumWidth(
        m_container->fontMetrics().horizontalAdvance(QStringLiteral("-00000.000")) + 16);
    // Lets eventFilter see mouse presses in the box.
    m_container->installEventFilter(this);
    m_unitsLabel = new QLabel(this);
    m_unitsLabel->setObjectName(QStringLiteral("Label2"));
    // Room for the longer of the two texts, so the dialog keeps its size.
    m_unitsLabel->setMinimumWidth(
        m_unitsLabel->fontMetrics().horizontalAdvance(QStringLiteral("(CGS units)")));
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(new QLabel(QStringLiteral("Container susceptibility"), this));
    valueRow->addWidget(m_container);
    valueRow->addWidget(m_unitsLabel);
    valueRow->addStretch(1);

    m_measure = new QPushButton(QStringLiteral("Start &Measurement (F9)"), this);
    m_measure->setObjectName(QStringLiteral("Command2"));
    // Without auto-default, Enter does not move to this button when it has focus, so OK stays the
    // default.
    m_measure->setAutoDefault(false);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Command5"));
    m_ok->setDefault(true);
    connect(m_measure, &QPushButton::clicked, this, &ContainerCorrectionDialog::startMeasurement);
    connect(m_ok, &QPushButton::clicked, this, &ContainerCorrectionDialog::confirm);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_measure);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(valueRow);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The layout never becomes narrower than titleBarWidth reports, even though SetFixedSize fits
    // the dialog to its contents.
    layout->addStrut(titleBarWidth(*this));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The preview maps F9 to m_measure, and only sensors whose f9Measures is set get it.
    if (sensor.f9Measures)
        new KeyPreview(this, { { Qt::Key_F9, m_measure } });
}

void ContainerCorrectionDialog::fillOnOpening()
{
    AppState &s = *m_context.state;
    status(QStringLiteral("Enter a value for the container susceptibility or click on measure "
                          "to use the meter and sensor"));
    s.ContainerMode = true;
    s.MeterZeroed = false;
    const QString units = sensorInfo(m_sensor.code).units(s);
    // With any other units, the label and the box keep the text they were built with.
    if (units == QLatin1String("SI") || units == QLatin1String("CGS")) {
        const bool cgs = units == QLatin1String("CGS");
        m_unitsLabel->setText(cgs ? QStringLiteral("(CGS units)") : QStringLiteral("(SI units)"));
        m_container->setText(proposedValue(cgs));
    }
    // The proposal is selected, so typing replaces it.
    m_container->setFocus();
    m_container->selectAll();
}

void ContainerCorrectionDialog::status(const QString &text)
{
    if (m_context.status)
        m_context.status->setInstructions(text);
}

bool ContainerCorrectionDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A click in the box starts a new value.
    if (watched == m_container && event->type() == QEvent::MouseButtonPress) {
        m_container->clear();
        m_container->setFocus();
    }
    // The press is not consumed, so after the box is cleared the click still reaches it and places
    // the cursor.
    return QDialog::eventFilter(watched, event);
}

void ContainerCorrectionDialog::startMeasurement()
{
    // This check blocks F9 and Escape as well as clicks while the zero job runs or while the
    // button is disabled during a measurement.
    if (m_busy || !m_measure->isEnabled())
        return;
    // The prompt runs an event loop that may delete the dialog.
    const QPointer<ContainerCorrectionDialog> self(this);
    AppState &s = *m_context.state;
    // The whole dialog stays disabled through the prompt and the zero job. It is enabled again on
    // Cancel, on a failed zero, or when the averaged measurement ends.
    setEnabled(false);
    const PromptAnswer answer = m_context.prompter->ask({ QStringLiteral("Warning"),
        QStringLiteral(" With sensor empty press OK to zero the meter."), PromptButtons::OkCancel,
        PromptAnswer::Ok });
    if (!self)
        return;
    if (answer != PromptAnswer::Ok) {
        setEnabled(true);
        return;
    }
    // The reset and zero run as a job; its end carries the measurement on. A
    // dialog deleted meanwhile is not called back.
    m_busy = true;
    MeterJob *job = startZeroWithBaseline(*m_context.meter, *m_context.clock, s, true);
    connect(job, &MeterJob::finished, this, [this](const MeterResult &result) {
        m_busy = false;
        measureContainer(result.ok);
    });
    job->start();
}

void ContainerCorrectionDialog::measureContainer(bool zeroed)
{
    AppState &s = *m_context.state;
    if (!zeroed) {
        // The meter has reported the failure; a container measured on a meter
        // that was not zeroed would correct every sample wrongly.
        setEnabled(true);
        m_measure->setFocus();
        return;
    }

    // The button stays disabled while the averaged dialog runs. runOver gets this dialog, the hook
    // and m_busy.
    m_measure->setEnabled(false);
    const AveragedMeasurementDialog::Outcome outcome
        = AveragedMeasurementDialog::runOver(this, m_context, {}, m_averageDialogHook, m_busy);
    // If this dialog was deleted during the averaged measurement, none of its members may be
    // touched.
    if (!outcome.callerAlive)
        return;

    setEnabled(true);
    m_measure->setEnabled(true);
    // An empty value means the averaged dialog was cancelled, and the box keeps its earlier text.
    if (outcome.value) {
        m_container->setText(screenNumber(s, *outcome.value, ReadingFormat));
        status(QStringLiteral("Container magnetic susceptibility measured"));
        m_ok->setFocus();
    } else {
        status(QStringLiteral("Container measurement cancelled"));
        m_container->setFocus();
    }
}

void ContainerCorrectionDialog::confirm()
{
    // OK does nothing while a measurement is under way.
    if (m_busy)
        return;
    AppState &s = *m_context.state;
    const QString units = sensorInfo(m_sensor.code).units(s);
    const bool cgs = units == QLatin1String("CGS");
    if (!cgs && units != QLatin1String("SI")) {
        // Units the sensor does not have: there is no unit to read the value
        // in, and nothing is stored.
        m_finishing = true;
        accept();
        return;
    }
    // On success, k holds the value both in the typed units and converted to the other units.
    const auto k = CorrectionInputs::containerSusceptibility(s, m_container->text(), units);
    if (!k) {
        // The prompt's event loop may delete the dialog, so focus is restored only if it still
        // exists.
        const QPointer<ContainerCorrectionDialog> self(this);
        m_context.prompter->ask({ QStringLiteral("Warning"),
            QStringLiteral("Enter a valid container susceptibility please"), PromptButtons::Ok,
            PromptAnswer::Ok });
        if (!self)
            return;
        m_container->setFocus();
        m_container->selectAll();
        return;
    }
    const SensorSettings &settings = sensorInfo(m_sensor.code).settings;
    // Both fields are written, whichever unit system the value was typed in.
    s.*settings.containerSI = k->si;
    s.*settings.containerCGS = k->cgs;
    status(QStringLiteral("Container susceptibility set to ")
        + screenGeneral(s, cgs ? k->cgs : k->si)
        + (cgs ? QStringLiteral(" (CGS units)") : QStringLiteral(" (SI units)")));
    // Set before accept, so a reject or close that follows lets the dialog go.
    m_finishing = true;
    accept();
}

void ContainerCorrectionDialog::reject()
{
    if (m_finishing) {
        QDialog::reject();
        return;
    }
    // While the dialog is disabled (prompt, zero job or measurement), Escape does nothing.
    if (isEnabled())
        startMeasurement();
}

void ContainerCorrectionDialog::closeEvent(QCloseEvent *event)
{
    // The frame's close (Alt+F4) is not a way out: OK stores the value.
    if (m_finishing)
        event->accept();
    else
        event->ignore();
}
