/*
 * Implements the setup dialog shared by the three profile sensors: build lays out the common
 * controls around two hooks for a sensor's own rows and frames, prepare fills them from the state,
 * and confirm checks them and opens the profile window. Settings are read and written through the
 * member pointers of the ProfileMembers record, so the same code serves each sensor. Each check
 * stores its value in the state as soon as it passes. Every message box runs an event loop, so
 * QPointer guards check that the dialog or box still exists before it is touched afterwards.
 */
#include "profile/ProfileSetupDialog.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "datafile/ReferenceCheck.h"
#include "platform/Prompter.h"
#include "profile/ProfileMembers.h"
#include "profile/ProfileWindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

ProfileSetupDialog::ProfileSetupDialog(
    MainWindow &window, const ProfileMembers &members, const Texts &texts)
    : SetupDialog(window, texts.objectName, texts.caption)
    , m_members(members)
    , m_texts(texts)
{ }

QLineEdit *ProfileSetupDialog::numberBox(const QString &name)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight);
    // About twelve average characters wide, so the width follows the font.
    box->setMaximumWidth(box->fontMetrics().averageCharWidth() * 12);
    return box;
}

void ProfileSetupDialog::build()
{
    m_reference = new QLineEdit(this);
    m_reference->setObjectName(QStringLiteral("Refer"));
    // A reference longer than 50 characters cannot be typed in.
    m_reference->setMaxLength(50);
    m_reference->setMinimumWidth(m_reference->fontMetrics().averageCharWidth() * 36);
    m_driftLevelBox = numberBox(QStringLiteral("dwl"));
    m_intervalBox = numberBox(QStringLiteral("Text1"));
    m_intervalUnits = new QComboBox(this);
    m_intervalUnits->setObjectName(QStringLiteral("Combo2"));
    // Editable with NoInsert: a typed unit stays as edit text without being added to the list, and
    // confirm reads currentText, so typed and chosen units count alike.
    m_intervalUnits->setEditable(true);
    m_intervalUnits->setInsertPolicy(QComboBox::NoInsert);
    m_intervalUnits->setMinimumWidth(m_intervalUnits->fontMetrics().averageCharWidth() * 12);
    auto *intervalRow = new QHBoxLayout;
    intervalRow->addWidget(m_intervalBox);
    intervalRow->addWidget(m_intervalUnits);
    intervalRow->addStretch(1);

    auto *fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignLeft);
    fields->addRow(m_texts.referenceLabel, m_reference);
    fields->addRow(QStringLiteral("Drift Warning Level"), m_driftLevelBox);
    fields->addRow(m_texts.intervalLabel, intervalRow);
    // The sensor's own rows go below the interval row; the boxes returned join the Tab order after
    // the common ones.
    const QList<QWidget *> ownBoxes = addOwnRows(fields);

    // Each option takes effect when clicked; Cancel does not undo it.
    makeMeterOptions(m_members.units, m_members.range);
    auto *meterFrames = new QHBoxLayout;
    meterFrames->addWidget(unitsFrame(), 1);
    meterFrames->addWidget(rangeFrame(), 1);

    // OK is not the default button: Enter in a box does not confirm the setup.
    QHBoxLayout *buttons = makeOkCancelRow(0);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(4);
    const QList<QGroupBox *> ownFrames = addOwnFrames(layout);
    layout->addLayout(meterFrames);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    // The dialog takes the size of its layout and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QList<QWidget *> boxes { m_reference, m_driftLevelBox, m_intervalBox, m_intervalUnits };
    QList<QGroupBox *> frames = ownFrames;
    frames << unitsFrame() << rangeFrame();
    // Tab visits the four common boxes, then the sensor's boxes, then the sensor's frames, then
    // the units and range frames.
    orderTabChain(boxes << ownBoxes, frames);
}

void ProfileSetupDialog::prepare(const DataFileContent *content)
{
    AppState &s = state();
    // A new data set counts the meter as not zeroed; the window's opening reset and zero sets it.
    if (!content)
        s.MeterZeroed = false;
    // Cleared before refilling so repeated prepares do not stack the three units.
    m_intervalUnits->clear();
    m_intervalUnits->addItems(
        { QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("inches") });
    m_intervalBox->setText(screenGeneral(s, s.*m_members.interval));
    m_driftLevelBox->setText(screenGeneral(s, s.*m_members.driftLimit));
    // Set as edit text, so a stored unit outside the list is still shown as it is.
    m_intervalUnits->setEditText(s.*m_members.intervalUnits);
    showOwnSettings(s);
    showMeterOptions(s.*m_members.units, s.*m_members.range);
    lockMenusForSetup();
}

void ProfileSetupDialog::refuse(const QString &text, QLineEdit *box)
{
    // The message box runs an event loop, in which the dialog may go.
    QPointer<QLineEdit> stillThere(box);
    mainWindow().context().prompter->ask(
        { QStringLiteral("Error"), text, PromptButtons::Ok, PromptAnswer::Ok });
    // The box went with the dialog: nothing to focus.
    if (!stillThere)
        return;
    box->setFocus();
    box->selectAll();
}

bool ProfileSetupDialog::askWarning(const QString &text)
{
    const Prompt prompt { QStringLiteral("Warning"), text, PromptButtons::OkCancel,
        PromptAnswer::Ok };
    QPointer<ProfileSetupDialog> self(this);
    const PromptAnswer answer = mainWindow().context().prompter->ask(prompt);
    // A dialog that went away counts as Cancel whatever the answer was.
    return self && answer == PromptAnswer::Ok;
}

void ProfileSetupDialog::confirm()
{
    const AppContext &context = mainWindow().context();
    AppState &s = state();
    // The reference and the units go into every data file of the data set:
    // texts a file cannot carry are refused here.
    if (const auto problem
        = referenceProblem(m_reference->text(), m_texts.referenceLabel.toLower())) {
        refuse(*problem, m_reference);
        return;
    }
    // The reference is taken first, whatever is refused after it.
    s.BatchReference = m_reference->text();
    // Refused without refuse(): the units control is a combo box, not a QLineEdit.
    if (const auto problem
        = referenceProblem(m_intervalUnits->currentText(), QStringLiteral("interval unit"))) {
        QPointer<ProfileSetupDialog> self(this);
        context.prompter->ask(
            { QStringLiteral("Error"), *problem, PromptButtons::Ok, PromptAnswer::Ok });
        if (self)
            m_intervalUnits->setFocus();
        return;
    }
    // A level that is not a number would leave the drift check meaningless.
    const std::optional<double> level = screenToNumber(s, m_driftLevelBox->text());
    // Checked after narrowing to float: a number such as 1e300 passes screenToNumber but becomes
    // infinite as a float and is refused.
    if (!level || !std::isfinite(float(*level))) {
        refuse(QStringLiteral("The Drift Warning Level must be a number."), m_driftLevelBox);
        return;
    }
    s.*m_members.driftLimit = float(*level);
    // An interval that is no number is refused like one that is not above 0.
    const std::optional<double> interval = screenToNumber(s, m_intervalBox->text());
    // !(x > 0) also refuses NaN, and a tiny value such as 1e-50 becomes 0 as a float and is
    // refused.
    if (!interval || !(float(*interval) > 0) || !std::isfinite(float(*interval))) {
        refuse(m_texts.intervalRefused, m_intervalBox);
        return;
    }
    s.*m_members.interval = float(*interval);
    s.*m_members.intervalUnits = m_intervalUnits->currentText();
    // A false return stops the OK with the reference, drift level, interval and units already
    // stored.
    if (!takeOwnSettings(s))
        return;
    if (!confirmMeterReset(s))
        return;
    mainWindow().setInstructions(m_members.sensorCode + QStringLiteral(" sensor set up"));
    s.ActiveSensor = m_members.sensorCode;
    // The dialog stays open but disabled behind the window.
    setEnabled(false);
    // The window is built on the same members record the dialog uses.
    openDataSetWindow(new ProfileWindow(mainWindow(), m_members), nullptr);
}
