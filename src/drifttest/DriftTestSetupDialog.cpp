#include "drifttest/DriftTestSetupDialog.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/SensorInfo.h"
#include "app/WindowPlacement.h"
#include "drifttest/DriftTestWindow.h"
#include "platform/Prompter.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

DriftTestSetupDialog::DriftTestSetupDialog(MainWindow &window)
    : SetupDialog(window, QStringLiteral("frmDriftTestSetup"), QStringLiteral("Drift Test Setup"))
{
    // Each option takes effect when clicked; Cancel does not undo it.
    const SensorSettings &settings = sensorInfo(DataSection::DriftTest).settings;
    makeMeterOptions(settings.units, settings.range);
    auto *frames = new QHBoxLayout;
    frames->addWidget(unitsFrame(), 1);
    frames->addWidget(rangeFrame(), 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addSpacing(4);
    layout->addLayout(makeOkCancelRow(OkDefault));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    centreOnFirstShow(this);
}

void DriftTestSetupDialog::prepare(const DataFileContent *content)
{
    const AppState &s = state();
    if (!content)
        showMeterOptions(sensorInfo(DataSection::DriftTest).units(s),
            sensorInfo(DataSection::DriftTest).range(s));
    lockMenusForSetup();
}

void DriftTestSetupDialog::confirm()
{
    const AppContext &context = mainWindow().context();
    const Prompt prompt { QStringLiteral("Warning"),
        QStringLiteral("Please remove any sample from the sensor\ras the meter "
                       "will now be reset to zero."),
        PromptButtons::OkCancel, PromptAnswer::Ok };
    // The message box runs an event loop, in which a close asked for by the
    // window system (queued as Cancel) may end this dialog.
    QPointer<DriftTestSetupDialog> self(this);
    const PromptAnswer answer = context.prompter->ask(prompt);
    if (!self || answer != PromptAnswer::Ok)
        return;
    mainWindow().setInstructions(QStringLiteral("Drift test set up"));
    setEnabled(false);
    // OK starts a new test; a test read from a file opens its window without
    // this dialog being shown.
    openDataSetWindow(new DriftTestWindow(mainWindow()), nullptr);
}

void DriftTestSetupDialog::closeEvent(QCloseEvent *event)
{
    // Asked by the window system (the dialog has no close button, but a window
    // manager may still ask): taken as Cancel while the dialog is in use, refused
    // while it waits hidden behind the test window.
    if (event->spontaneous()) {
        event->ignore();
        if (isVisible() && isEnabled())
            QMetaObject::invokeMethod(
                this, &DriftTestSetupDialog::cancelSetup, Qt::QueuedConnection);
        return;
    }
    SetupDialog::closeEvent(event);
}
