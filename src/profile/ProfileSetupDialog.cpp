#include "profile/ProfileSetupDialog.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "app/WindowKind.h"
#include "datafile/ReferenceCheck.h"
#include "platform/Prompter.h"
#include "profile/ProfileMembers.h"
#include "profile/ProfileWindow.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

ProfileSetupDialog::ProfileSetupDialog(
    MainWindow &window, const ProfileMembers &members, const Texts &texts)
    : QDialog(&window)
    , m_window(window)
    , m_members(members)
    , m_texts(texts)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    makeDataSetWindow(*this, window);
    setAttribute(Qt::WA_DeleteOnClose);
}

AppState &ProfileSetupDialog::state() const
{
    return *m_window.context().state;
}

QLineEdit *ProfileSetupDialog::numberBox(const QString &name)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(box->fontMetrics().averageCharWidth() * 12);
    return box;
}

void ProfileSetupDialog::build()
{
    m_reference = new QLineEdit(this);
    m_reference->setObjectName(QStringLiteral("Refer"));
    m_reference->setMaxLength(50);
    m_reference->setMinimumWidth(m_reference->fontMetrics().averageCharWidth() * 36);
    m_driftLevelBox = numberBox(QStringLiteral("dwl"));
    m_intervalBox = numberBox(QStringLiteral("Text1"));
    m_intervalUnits = new QComboBox(this);
    m_intervalUnits->setObjectName(QStringLiteral("Combo2"));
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
    addOwnRows(fields);

    auto *units = new QGroupBox(QStringLiteral("QM5 Meter Units"), this);
    m_unitsSI = new QRadioButton(QStringLiteral("SI"), units);
    m_unitsSI->setObjectName(QStringLiteral("OptionU1"));
    m_unitsCGS = new QRadioButton(QStringLiteral("CGS"), units);
    m_unitsCGS->setObjectName(QStringLiteral("OptionU2"));
    auto *unitsLayout = new QVBoxLayout(units);
    unitsLayout->addWidget(m_unitsSI);
    unitsLayout->addWidget(m_unitsCGS);
    auto *unitsGroup = new QButtonGroup(units);
    unitsGroup->addButton(m_unitsSI);
    unitsGroup->addButton(m_unitsCGS);

    auto *range = new QGroupBox(QStringLiteral("QM5 Meter Range"), this);
    m_range01 = new QRadioButton(QStringLiteral("0.1"), range);
    m_range01->setObjectName(QStringLiteral("OptionR1"));
    m_range10 = new QRadioButton(QStringLiteral("1.0"), range);
    m_range10->setObjectName(QStringLiteral("OptionR2"));
    auto *rangeLayout = new QVBoxLayout(range);
    rangeLayout->addWidget(m_range01);
    rangeLayout->addWidget(m_range10);
    auto *rangeGroup = new QButtonGroup(range);
    rangeGroup->addButton(m_range01);
    rangeGroup->addButton(m_range10);

    auto *meterFrames = new QHBoxLayout;
    meterFrames->addWidget(units, 1);
    meterFrames->addWidget(range, 1);

    // OK is not the default button: Enter in a box does not confirm the setup.
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command5"));
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command3"));
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(4);
    addOwnFrames(layout);
    layout->addLayout(meterFrames);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each option takes effect when clicked; Cancel does not undo it.
    AppState &s = state();
    const ProfileMembers &m = m_members;
    connect(
        m_unitsSI, &QRadioButton::clicked, this, [&s, &m] { s.*m.units = QStringLiteral("SI"); });
    connect(
        m_unitsCGS, &QRadioButton::clicked, this, [&s, &m] { s.*m.units = QStringLiteral("CGS"); });
    connect(m_range01, &QRadioButton::clicked, this, [&s, &m] { s.*m.range = 0.1f; });
    connect(m_range10, &QRadioButton::clicked, this, [&s, &m] { s.*m.range = 1.0f; });
    connect(ok, &QPushButton::clicked, this, &ProfileSetupDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &ProfileSetupDialog::cancelSetup);
}

void ProfileSetupDialog::checkOne(
    QRadioButton *first, QRadioButton *second, bool firstOn, bool secondOn)
{
    QButtonGroup *group = first->group();
    group->setExclusive(false);
    first->setChecked(firstOn);
    second->setChecked(secondOn);
    group->setExclusive(true);
}

void ProfileSetupDialog::prepare()
{
    AppState &s = state();
    if (!s.OpeningFile)
        s.MeterZeroed = false;
    m_intervalUnits->clear();
    m_intervalUnits->addItems(
        { QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("inches") });
    m_intervalBox->setText(screenGeneral(s, s.*m_members.interval));
    m_driftLevelBox->setText(screenGeneral(s, s.*m_members.driftLimit));
    m_intervalUnits->setEditText(s.*m_members.intervalUnits);
    showOwnSettings(s);
    checkOne(m_range01, m_range10, s.*m_members.range == 0.1f, s.*m_members.range == 1.0f);
    checkOne(m_unitsSI, m_unitsCGS, s.*m_members.units == QLatin1String("SI"),
        s.*m_members.units == QLatin1String("CGS"));
    m_range01->setText(constantToScreen(s, QStringLiteral("0.1")));
    m_range10->setText(constantToScreen(s, QStringLiteral("1.0")));
    m_window.LockMenusForDataSet();
    m_window.setInstructions(
        QStringLiteral("Set to reflect the meter settings and other options as required"));
}

void ProfileSetupDialog::refuse(const QString &text, QLineEdit *box)
{
    // The message box runs an event loop, in which the dialog may go.
    QPointer<QLineEdit> stillThere(box);
    m_window.context().prompter->ask(
        { QStringLiteral("Error"), text, PromptButtons::Ok, PromptAnswer::Ok });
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
    const PromptAnswer answer = m_window.context().prompter->ask(prompt);
    return self && answer == PromptAnswer::Ok;
}

void ProfileSetupDialog::confirm()
{
    const AppContext &context = m_window.context();
    AppState &s = state();
    // The reference and the units go into every data file of the data set:
    // texts a file cannot carry are refused here.
    if (const auto problem
        = referenceProblem(m_reference->text(), m_texts.referenceLabel.toLower())) {
        refuse(*problem, m_reference);
        return;
    }
    if (const auto problem
        = referenceProblem(m_intervalUnits->currentText(), QStringLiteral("interval unit"))) {
        QPointer<ProfileSetupDialog> self(this);
        context.prompter->ask(
            { QStringLiteral("Error"), *problem, PromptButtons::Ok, PromptAnswer::Ok });
        if (self)
            m_intervalUnits->setFocus();
        return;
    }
    s.BatchReference = m_reference->text();
    // A level that is not a number would leave the drift check meaningless.
    const std::optional<double> level = screenToNumber(s, m_driftLevelBox->text());
    if (!level || !std::isfinite(float(*level))) {
        refuse(QStringLiteral("The Drift Warning Level must be a number."), m_driftLevelBox);
        return;
    }
    s.*m_members.driftLimit = float(*level);
    // An interval that is no number is refused like one that is not above 0.
    const std::optional<double> interval = screenToNumber(s, m_intervalBox->text());
    if (!interval || !(float(*interval) > 0) || !std::isfinite(float(*interval))) {
        refuse(m_texts.intervalRefused, m_intervalBox);
        return;
    }
    s.*m_members.interval = float(*interval);
    s.*m_members.intervalUnits = m_intervalUnits->currentText();
    if (!takeOwnSettings(s))
        return;
    if (!confirmMeterReset(s))
        return;
    m_window.setInstructions(m_members.sensorCode + QStringLiteral(" sensor set up"));
    s.ActiveSensor = m_members.sensorCode;
    setEnabled(false);
    auto *measure = new ProfileWindow(m_window, m_members);
    m_window.registerWindow(measure);
    measure->show();
    hide();
    measure->openDataSet();
}

void ProfileSetupDialog::cancelSetup()
{
    close();
}

void ProfileSetupDialog::reject()
{
    if (isVisible() && isEnabled())
        cancelSetup();
}

void ProfileSetupDialog::closeEvent(QCloseEvent *event)
{
    m_window.EndSetup();
    m_window.activateWindow();
    event->accept();
}
