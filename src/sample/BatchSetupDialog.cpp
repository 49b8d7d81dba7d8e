#include "sample/BatchSetupDialog.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "app/WindowKind.h"
#include "datafile/ReferenceCheck.h"
#include "platform/Prompter.h"
#include "sample/BatchMeasureWindow.h"
#include "sample/OptionPair.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

BatchSetupDialog::BatchSetupDialog(MainWindow &window, const BatchSetupSensor &sensor)
    : QDialog(&window)
    , m_window(window)
    , m_sensor(sensor)
{
    setObjectName(sensor.dialogName);
    setWindowTitle(sensor.caption);
    makeDataSetWindow(*this, window);
    setAttribute(Qt::WA_DeleteOnClose);

    m_batchReference = new QLineEdit(this);
    m_batchReference->setObjectName(QStringLiteral("Refer"));
    m_batchReference->setMaxLength(50);
    m_batchReference->setMinimumWidth(m_batchReference->fontMetrics().averageCharWidth() * 32);
    m_driftLevelBox = new QLineEdit(QStringLiteral("5"), this);
    m_driftLevelBox->setObjectName(QStringLiteral("dwl"));
    m_driftLevelBox->setAlignment(Qt::AlignRight);
    m_driftLevelBox->setMaximumWidth(m_driftLevelBox->fontMetrics().averageCharWidth() * 12);

    auto *fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignLeft);
    fields->addRow(QStringLiteral("Batch Reference"), m_batchReference);
    fields->addRow(QStringLiteral("Drift Warning Level"), m_driftLevelBox);

    m_unitsFrame = makeOptionFrame(QStringLiteral("QM5 Meter Units"), QStringLiteral("OptionU1"),
        QStringLiteral("SI"), QStringLiteral("OptionU2"), QStringLiteral("CGS"), &m_unitsSI,
        &m_unitsCGS);
    m_rangeFrame = makeOptionFrame(QStringLiteral("QM5 Meter Range"), QStringLiteral("OptionR1"),
        QStringLiteral("0.1"), QStringLiteral("OptionR2"), QStringLiteral("1.0"), &m_range01,
        &m_range10);
    m_frames = new QGridLayout;
    m_frames->setColumnStretch(0, 1);
    m_frames->setColumnStretch(1, 1);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command5"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command3"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(4);
    layout->addLayout(m_frames);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each option takes effect when clicked; Cancel does not undo it.
    AppState &s = state();
    QString AppState::*units = sensor.units;
    float AppState::*range = sensor.range;
    connect(
        m_unitsSI, &QRadioButton::clicked, this, [&s, units] { s.*units = QStringLiteral("SI"); });
    connect(m_unitsCGS, &QRadioButton::clicked, this,
        [&s, units] { s.*units = QStringLiteral("CGS"); });
    connect(m_range01, &QRadioButton::clicked, this, [&s, range] { s.*range = 0.1f; });
    connect(m_range10, &QRadioButton::clicked, this, [&s, range] { s.*range = 1.0f; });
    connect(ok, &QPushButton::clicked, this, &BatchSetupDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &BatchSetupDialog::cancelSetup);
}

AppState &BatchSetupDialog::state() const
{
    return *m_window.context().state;
}

QGroupBox *BatchSetupDialog::makeOptionFrame(const QString &title, const QString &firstName,
    const QString &firstCaption, const QString &secondName, const QString &secondCaption,
    QRadioButton **first, QRadioButton **second)
{
    auto *frame = new QGroupBox(title, this);
    *first = new QRadioButton(firstCaption, frame);
    (*first)->setObjectName(firstName);
    *second = new QRadioButton(secondCaption, frame);
    (*second)->setObjectName(secondName);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(*first);
    layout->addWidget(*second);
    auto *group = new QButtonGroup(frame);
    group->addButton(*first);
    group->addButton(*second);
    return frame;
}

void BatchSetupDialog::prepare()
{
    AppState &s = state();
    if (!s.OpeningFile) {
        s.MeterZeroed = false;
        m_driftLevelBox->setText(screenGeneral(s, s.*m_sensor.driftLimit));
        const float range = s.*m_sensor.range;
        selectOption(m_range01, m_range10, range == 0.1f, range == 1.0f);
        m_range01->setText(constantToScreen(s, QStringLiteral("0.1")));
        m_range10->setText(constantToScreen(s, QStringLiteral("1.0")));
        const QString &units = s.*m_sensor.units;
        selectOption(
            m_unitsSI, m_unitsCGS, units == QLatin1String("SI"), units == QLatin1String("CGS"));
        showSensorOptions();
    }
    m_window.LockMenusForDataSet();
    m_window.setInstructions(
        QStringLiteral("Set to reflect the meter settings and other options as required"));
}

QString BatchSetupDialog::removeSampleText() const
{
    return QStringLiteral("Please remove any sample from the sensor\r\nas the meter will now be "
                          "reset to zero.");
}

bool BatchSetupDialog::runModal(QDialog *dialog)
{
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
    const AppContext &context = m_window.context();
    AppState &s = state();
    QPointer<BatchSetupDialog> self(this);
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
    if (!level || !std::isfinite(float(*level))) {
        error(QStringLiteral("The Drift Warning Level must be a number."), m_driftLevelBox);
        return;
    }
    s.BatchReference = m_batchReference->text();
    s.*m_sensor.driftLimit = float(*level);
    s.ActiveSensor = m_sensor.code;
    if (!runCorrectionDialogs())
        return;
    // A container measurement has just zeroed the meter: no second zero.
    if (!s.MeterZeroed) {
        const Prompt prompt { QStringLiteral("Warning"), removeSampleText(),
            PromptButtons::OkCancel, PromptAnswer::Ok };
        const PromptAnswer answer = context.prompter->ask(prompt);
        if (!self || answer != PromptAnswer::Ok)
            return;
    }
    m_window.setInstructions(m_sensor.code + QStringLiteral(" sensor set up"));
    setEnabled(false);
    showMeasureWindow();
}

void BatchSetupDialog::showMeasureWindow()
{
    BatchMeasureWindow *measure = makeMeasureWindow();
    m_window.registerWindow(measure);
    measure->show();
    hide();
    measure->openDataSet();
}

void BatchSetupDialog::cancelSetup()
{
    close();
}

void BatchSetupDialog::reject()
{
    if (isVisible() && isEnabled())
        cancelSetup();
}

void BatchSetupDialog::closeEvent(QCloseEvent *event)
{
    m_window.EndSetup();
    m_window.activateWindow();
    event->accept();
}
