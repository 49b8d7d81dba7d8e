/*
 * Builds and runs the setup dialog of a batch sensor: a batch reference box and a drift level box,
 * a grid of option frames that each sensor's dialog fills, and an OK/Cancel row. prepare fills the
 * drift level and options from AppState only for a new data set, then locks the menus. confirm
 * checks the reference and then the level, stores both with ActiveSensor, runs the sensor's
 * correction dialogs, asks for the sensor to be emptied unless the meter is already zeroed, and
 * then disables the dialog and opens the measurement window. Every prompt and modal dialog runs an
 * event loop that may delete this dialog, so a QPointer is checked after each one.
 */
#include "sample/BatchSetupDialog.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "app/SensorInfo.h"
#include "datafile/ReferenceCheck.h"
#include "platform/Prompter.h"
#include "sample/BatchMeasureWindow.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

BatchSetupDialog::BatchSetupDialog(MainWindow &window, const BatchSetupSensor &sensor)
    : SetupDialog(window, sensor.dialogName, sensor.caption)
    , m_sensor(sensor)
{

    m_batchReference = new QLineEdit(this);
    m_batchReference->setObjectName(QStringLiteral("Refer"));
    m_batchReference->setMaxLength(50);
    m_batchReference->setMinimumWidth(m_batchReference->fontMetrics().averageCharWidth() * 32);
    // "5" stays in the box unless prepare replaces it with the stored setting, which it does only
    // for a new data set.
    m_driftLevelBox = new QLineEdit(QStringLiteral("5"), this);
    m_driftLevelBox->setObjectName(QStringLiteral("dwl"));
    m_driftLevelBox->setAlignment(Qt::AlignRight);
    m_driftLevelBox->setMaximumWidth(m_driftLevelBox->fontMetrics().averageCharWidth() * 12);

    auto *fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignLeft);
    fields->addRow(QStringLiteral("Batch Reference"), m_batchReference);
    fields->addRow(QStringLiteral("Drift Warning Level"), m_driftLevelBox);

    // Each option takes effect when clicked; Cancel does not undo it.
    const SensorSettings &settings = sensorInfo(sensor.code).settings;
    makeMeterOptions(settings.units, settings.range);
    // Two columns with equal stretch, so the option frames in a row share its width evenly.
    m_frames = new QGridLayout;
    m_frames->setColumnStretch(0, 1);
    m_frames->setColumnStretch(1, 1);

    QHBoxLayout *buttons = makeOkCancelRow(OkDefault | CancelAutoDefault);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(4);
    layout->addLayout(m_frames);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void BatchSetupDialog::prepare(const DataFileContent *content)
{
    AppState &s = state();
    if (!content) {
        // Cleared so that confirm asks to zero the meter, unless something during the correction
        // dialogs sets the flag again.
        s.MeterZeroed = false;
        const SensorInfo &info = sensorInfo(m_sensor.code);
        // driftLimit is a member pointer into AppState, so this reads the field of this sensor's
        // own limit.
        m_driftLevelBox->setText(screenGeneral(s, s.*info.settings.driftLimit));
        showMeterOptions(info.units(s), info.range(s));
        showSensorOptions();
    }
    // Runs both for a new data set and for a file being opened.
    lockMenusForSetup();
}

void BatchSetupDialog::orderTabChain(const QList<QGroupBox *> &frames)
{
    SetupDialog::orderTabChain({ m_batchReference, m_driftLevelBox }, frames);
}

QString BatchSetupDialog::removeSampleText() const
{
    return QStringLiteral("Please remove any sample from the sensor\r\nas the meter will now be "
                          "reset to zero.");
}

bool BatchSetupDialog::runModal(QDialog *dialog)
{
    // exec() runs a nested event loop in which either this dialog or the correction dialog may be
    // deleted. Deleting the guarded pointer does nothing if it is already null. The return value
    // tells the caller whether this dialog still exists.
    QPointer<BatchSetupDialog> self(this);
    QPointer<QDialog> guarded(dialog);
    if (m_hook)
        m_hook(*dialog);
    dialog->exec();
    delete guarded.data();
    return bool(self);
}

void BatchSetupDialog::confirm()
{
    const AppContext &context = mainWindow().context();
    AppState &s = state();
    QPointer<BatchSetupDialog> self(this);
    // The box is only focused if this dialog outlived the prompt; otherwise `box` would belong to
    // a deleted widget.
    auto error = [&](const QString &text, QLineEdit *box) {
        context.prompter->ask(
            { QStringLiteral("Error"), text, PromptButtons::Ok, PromptAnswer::Ok });
        if (!self)
            return;
        box->setFocus();
        box->selectAll();
    };
    // The batch reference goes into every data file of the batch: one that a
    // file cannot carry is refused here, before anything is set.
    if (const auto problem
        = referenceProblem(m_batchReference->text(), QStringLiteral("batch reference"))) {
        error(*problem, m_batchReference);
        return;
    }
    // A level that is not a number would leave the drift check meaningless.
    const std::optional<double> level = screenToNumber(s, m_driftLevelBox->text());
    // The number is checked as the float it will be stored as, so a value that is not finite as a
    // float is refused just like text that is not a number.
    if (!level || !std::isfinite(float(*level))) {
        error(QStringLiteral("The Drift Warning Level must be a number."), m_driftLevelBox);
        return;
    }
    // Nothing is stored until both checks pass, so a refused entry leaves the settings as they
    // were.
    s.BatchReference = m_batchReference->text();
    s.*sensorInfo(m_sensor.code).settings.driftLimit = float(*level);
    s.ActiveSensor = m_sensor.code;
    // On false, this dialog is gone, so the method returns without touching any member.
    if (!runCorrectionDialogs())
        return;
    // A container measurement has just zeroed the meter: no second zero.
    if (!s.MeterZeroed) {
        const Prompt prompt { QStringLiteral("Warning"), removeSampleText(),
            PromptButtons::OkCancel, PromptAnswer::Ok };
        const PromptAnswer answer = context.prompter->ask(prompt);
        // On Cancel, the values just stored are kept, and the dialog stays open and enabled.
        if (!self || answer != PromptAnswer::Ok)
            return;
    }
    mainWindow().setInstructions(m_sensor.code + QStringLiteral(" sensor set up"));
    // Disabled so that a second OK cannot open a second measurement window.
    setEnabled(false);
    showMeasureWindow(nullptr);
}

void BatchSetupDialog::showMeasureWindow(const DataFileContent *content)
{
    // The subclass builds the window, and openDataSetWindow receives it with the file content,
    // which is null for a new data set.
    openDataSetWindow(makeMeasureWindow(), content);
}
