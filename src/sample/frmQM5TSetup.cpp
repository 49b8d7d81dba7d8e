/*
 * Sets up a QM5T sensor before a batch is measured. The dialog takes a batch reference and a drift
 * warning level, and on OK stores them in the shared AppState, then hands over to a new
 * frmQM5TMeasure window. The unit and range radio buttons write to AppState the moment they are
 * clicked, apart from OK. prepare loads the current state into the fields, unless a file is being
 * opened, and locks the main window's menus. Cancel, and Escape while the dialog is shown and
 * enabled, close it through closeEvent, which ends the setup in the main window; because of
 * WA_DeleteOnClose, closing also deletes the dialog.
 */
#include "sample/frmQM5TSetup.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "datafile/ReferenceCheck.h"
#include "platform/Prompter.h"
#include "sample/frmQM5TMeasure.h"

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
    // Exclusivity is switched off for the two calls because an exclusive group will not let its
    // checked button be unchecked. With it off, both buttons can end unchecked, for example when
    // QM5TUnits is neither "SI" nor "CGS". The first button must belong to a group that also holds
    // the second.
    QButtonGroup *group = first->group();
    group->setExclusive(false);
    first->setChecked(firstOn);
    second->setChecked(secondOn);
    group->setExclusive(true);
}

} // namespace

frmQM5TSetup::frmQM5TSetup(MainWindow &window)
    : QDialog(&window)
    , m_window(window)
{
    setObjectName(QStringLiteral("frmQM5TSetup"));
    setWindowTitle(QStringLiteral("QM5T Sensor Setup"));
    // The title bar gets no close button, so the dialog is left only through OK, Cancel or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // confirm only hides the dialog, so it stays alive while the measure window runs; closing it
    // deletes it.
    setAttribute(Qt::WA_DeleteOnClose);

    m_refer = new QLineEdit(this);
    m_refer->setObjectName(QStringLiteral("Refer"));
    m_refer->setMaxLength(50);
    // The widths follow the font: room for about 32 characters here and 12 for the level.
    m_refer->setMinimumWidth(m_refer->fontMetrics().averageCharWidth() * 32);
    m_dwl = new QLineEdit(this);
    m_dwl->setObjectName(QStringLiteral("dwl"));
    m_dwl->setAlignment(Qt::AlignRight);
    m_dwl->setMaximumWidth(m_dwl->fontMetrics().averageCharWidth() * 12);

    auto *fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignLeft);
    fields->addRow(QStringLiteral("Batch Reference"), m_refer);
    fields->addRow(QStringLiteral("Drift Warning Level"), m_dwl);

    auto *units = new QGroupBox(QStringLiteral("QM5 Meter Units"), this);
    m_optionU1 = new QRadioButton(QStringLiteral("SI"), units);
    m_optionU1->setObjectName(QStringLiteral("OptionU1"));
    m_optionU2 = new QRadioButton(QStringLiteral("CGS"), units);
    m_optionU2->setObjectName(QStringLiteral("OptionU2"));
    auto *unitsLayout = new QVBoxLayout(units);
    unitsLayout->addWidget(m_optionU1);
    unitsLayout->addWidget(m_optionU2);
    // These groups make each pair exclusive, and checkOne reaches them through group().
    auto *unitsGroup = new QButtonGroup(units);
    unitsGroup->addButton(m_optionU1);
    unitsGroup->addButton(m_optionU2);

    auto *range = new QGroupBox(QStringLiteral("QM5 Meter Range"), this);
    m_optionR1 = new QRadioButton(QStringLiteral("0.1"), range);
    m_optionR1->setObjectName(QStringLiteral("OptionR1"));
    m_optionR2 = new QRadioButton(QStringLiteral("1.0"), range);
    m_optionR2->setObjectName(QStringLiteral("OptionR2"));
    auto *rangeLayout = new QVBoxLayout(range);
    rangeLayout->addWidget(m_optionR1);
    rangeLayout->addWidget(m_optionR2);
    auto *rangeGroup = new QButtonGroup(range);
    rangeGroup->addButton(m_optionR1);
    rangeGroup->addButton(m_optionR2);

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
    // The lambdas hold a reference to the AppState, so that state must outlive this dialog.
    connect(m_optionU1, &QRadioButton::clicked, this, [&s] { s.QM5TUnits = QStringLiteral("SI"); });
    connect(
        m_optionU2, &QRadioButton::clicked, this, [&s] { s.QM5TUnits = QStringLiteral("CGS"); });
    // selectRange compares against these same float literals, so a stored range checks its button
    // again.
    connect(m_optionR1, &QRadioButton::clicked, this, [&s] { s.QM5TRange = 0.1f; });
    connect(m_optionR2, &QRadioButton::clicked, this, [&s] { s.QM5TRange = 1.0f; });
    connect(ok, &QPushButton::clicked, this, &frmQM5TSetup::confirm);
    connect(cancel, &QPushButton::clicked, this, &frmQM5TSetup::cancelSetup);
}

void frmQM5TSetup::prepare()
{
    AppState &s = *m_window.context().state;
    // While a file is being opened, the fields and MeterZeroed are left alone; the menus are
    // locked either way.
    if (!s.OpeningFile) {
        s.MeterZeroed = false;
        m_dwl->setText(screenGeneral(s, s.QM5TDriftLimit));
        selectRange(s.QM5TRange);
        // The range labels are built again through constantToScreen on each call, replacing the
        // constructor's literal text.
        m_optionR1->setText(constantToScreen(s, QStringLiteral("0.1")));
        m_optionR2->setText(constantToScreen(s, QStringLiteral("1.0")));
        checkOne(m_optionU1, m_optionU2, s.QM5TUnits == QLatin1String("SI"),
            s.QM5TUnits == QLatin1String("CGS"));
    }
    m_window.LockMenusForDataSet();
    m_window.setInstructions(
        QStringLiteral("Set to reflect the meter settings and other options as required"));
}

void frmQM5TSetup::selectRange(float range)
{
    // The floats are compared exactly, so a range of 0.5f checks neither button.
    checkOne(m_optionR1, m_optionR2, range == 0.1f, range == 1.0f);
}

void frmQM5TSetup::confirm()
{
    const AppContext &context = m_window.context();
    AppState &s = *context.state;
    // The batch reference goes into every data file of the batch: one that a
    // file cannot carry is refused here, before anything is set.
    if (const auto problem = referenceProblem(m_refer->text(), QStringLiteral("batch reference"))) {
        context.prompter->ask(
            { QStringLiteral("Error"), *problem, PromptButtons::Ok, PromptAnswer::Ok });
        m_refer->setFocus();
        return;
    }
    // A level that is not a number would leave the drift check meaningless.
    const std::optional<double> level = screenToNumber(s, m_dwl->text());
    // The test runs after narrowing to float, so a finite double such as 1e40 becomes infinity and
    // is refused.
    if (!level || !std::isfinite(float(*level))) {
        context.prompter->ask(
            { QStringLiteral("Error"), QStringLiteral("The Drift Warning Level must be a number."),
                PromptButtons::Ok, PromptAnswer::Ok });
        m_dwl->setFocus();
        m_dwl->selectAll();
        return;
    }
    // Nothing is stored until both checks pass; a Cancel on the warning below leaves these values
    // set and the dialog open.
    s.BatchReference = m_refer->text();
    s.QM5TDriftLimit = float(*level);
    s.ActiveSensor = SensorCode::QM5T;
    const Prompt prompt { QStringLiteral("Warning"),
        QStringLiteral("Please remove any sample from the sensor\ras the meter "
                       "will now be reset to zero."),
        PromptButtons::OkCancel, PromptAnswer::Ok };
    if (context.prompter->ask(prompt) != PromptAnswer::Ok)
        return;
    m_window.setInstructions(QStringLiteral("QM5T sensor set up"));
    // Disabled and then hidden rather than closed, the dialog skips closeEvent, so EndSetup does
    // not run, and reject ignores Escape.
    setEnabled(false);
    auto *measure = new frmQM5TMeasure(m_window);
    m_window.registerWindow(measure);
    measure->show();
    hide();
    measure->openDataSet();
}

void frmQM5TSetup::cancelSetup()
{
    close();
}

void frmQM5TSetup::reject()
{
    // Once confirm has disabled and hidden the dialog, Escape does nothing.
    if (isVisible() && isEnabled())
        cancelSetup();
}

void frmQM5TSetup::closeEvent(QCloseEvent *event)
{
    // The event is always accepted, so every close ends the setup and returns focus to the main
    // window.
    m_window.EndSetup();
    m_window.activateWindow();
    event->accept();
}
