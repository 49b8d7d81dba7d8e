#include "sample/QM5TSetupDialog.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "app/WindowKind.h"
#include "datafile/ReferenceCheck.h"
#include "platform/Prompter.h"
#include "sample/QM5TMeasureWindow.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Checks one option of an exclusive pair, or neither.
void checkOne(QRadioButton *first, QRadioButton *second, bool firstOn, bool secondOn)
{
    QButtonGroup *group = first->group();
    group->setExclusive(false);
    first->setChecked(firstOn);
    second->setChecked(secondOn);
    group->setExclusive(true);
}

} // namespace

QM5TSetupDialog::QM5TSetupDialog(MainWindow &window)
    : QDialog(&window)
    , m_window(window)
{
    setObjectName(QStringLiteral("frmQM5TSetup"));
    setWindowTitle(QStringLiteral("QM5T Sensor Setup"));
    makeDataSetWindow(*this, window);
    setAttribute(Qt::WA_DeleteOnClose);

    m_batchReference = new QLineEdit(this);
    m_batchReference->setObjectName(QStringLiteral("Refer"));
    m_batchReference->setMaxLength(50);
    m_batchReference->setMinimumWidth(m_batchReference->fontMetrics().averageCharWidth() * 32);
    m_driftLevelBox = new QLineEdit(this);
    m_driftLevelBox->setObjectName(QStringLiteral("dwl"));
    m_driftLevelBox->setAlignment(Qt::AlignRight);
    m_driftLevelBox->setMaximumWidth(m_driftLevelBox->fontMetrics().averageCharWidth() * 12);

    auto *fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignLeft);
    fields->addRow(QStringLiteral("Batch Reference"), m_batchReference);
    fields->addRow(QStringLiteral("Drift Warning Level"), m_driftLevelBox);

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

    auto *frames = new QHBoxLayout;
    frames->addWidget(units, 1);
    frames->addWidget(range, 1);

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
    layout->addLayout(frames);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each option takes effect when clicked; Cancel does not undo it.
    AppState &s = *m_window.context().state;
    connect(m_unitsSI, &QRadioButton::clicked, this, [&s] { s.QM5TUnits = QStringLiteral("SI"); });
    connect(
        m_unitsCGS, &QRadioButton::clicked, this, [&s] { s.QM5TUnits = QStringLiteral("CGS"); });
    connect(m_range01, &QRadioButton::clicked, this, [&s] { s.QM5TRange = 0.1f; });
    connect(m_range10, &QRadioButton::clicked, this, [&s] { s.QM5TRange = 1.0f; });
    connect(ok, &QPushButton::clicked, this, &QM5TSetupDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QM5TSetupDialog::cancelSetup);
}

void QM5TSetupDialog::prepare()
{
    AppState &s = *m_window.context().state;
    if (!s.OpeningFile) {
        s.MeterZeroed = false;
        m_driftLevelBox->setText(screenGeneral(s, s.QM5TDriftLimit));
        selectRange(s.QM5TRange);
        m_range01->setText(constantToScreen(s, QStringLiteral("0.1")));
        m_range10->setText(constantToScreen(s, QStringLiteral("1.0")));
        checkOne(m_unitsSI, m_unitsCGS, s.QM5TUnits == QLatin1String("SI"),
            s.QM5TUnits == QLatin1String("CGS"));
    }
    m_window.LockMenusForDataSet();
    m_window.setInstructions(
        QStringLiteral("Set to reflect the meter settings and other options as required"));
}

void QM5TSetupDialog::selectRange(float range)
{
    checkOne(m_range01, m_range10, range == 0.1f, range == 1.0f);
}

void QM5TSetupDialog::confirm()
{
    const AppContext &context = m_window.context();
    AppState &s = *context.state;
    // The batch reference goes into every data file of the batch: one that a
    // file cannot carry is refused here, before anything is set.
    if (const auto problem
        = referenceProblem(m_batchReference->text(), QStringLiteral("batch reference"))) {
        context.prompter->ask(
            { QStringLiteral("Error"), *problem, PromptButtons::Ok, PromptAnswer::Ok });
        m_batchReference->setFocus();
        return;
    }
    // A level that is not a number would leave the drift check meaningless.
    const std::optional<double> level = screenToNumber(s, m_driftLevelBox->text());
    if (!level || !std::isfinite(float(*level))) {
        context.prompter->ask(
            { QStringLiteral("Error"), QStringLiteral("The Drift Warning Level must be a number."),
                PromptButtons::Ok, PromptAnswer::Ok });
        m_driftLevelBox->setFocus();
        m_driftLevelBox->selectAll();
        return;
    }
    s.BatchReference = m_batchReference->text();
    s.QM5TDriftLimit = float(*level);
    s.ActiveSensor = SensorCode::QM5T;
    const Prompt prompt { QStringLiteral("Warning"),
        QStringLiteral("Please remove any sample from the sensor\ras the meter "
                       "will now be reset to zero."),
        PromptButtons::OkCancel, PromptAnswer::Ok };
    if (context.prompter->ask(prompt) != PromptAnswer::Ok)
        return;
    m_window.setInstructions(QStringLiteral("QM5T sensor set up"));
    setEnabled(false);
    auto *measure = new QM5TMeasureWindow(m_window);
    m_window.registerWindow(measure);
    measure->show();
    hide();
    measure->openDataSet();
}

void QM5TSetupDialog::cancelSetup()
{
    close();
}

void QM5TSetupDialog::reject()
{
    if (isVisible() && isEnabled())
        cancelSetup();
}

void QM5TSetupDialog::closeEvent(QCloseEvent *event)
{
    m_window.EndSetup();
    m_window.activateWindow();
    event->accept();
}
