#include "drifttest/DriftTestSetupDialog.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "app/WindowKind.h"
#include "app/WindowPlacement.h"
#include "drifttest/DriftTestWindow.h"
#include "platform/Prompter.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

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

// A framed pair of options.
QGroupBox *optionFrame(
    const QString &title, QRadioButton *first, QRadioButton *second, QWidget *parent)
{
    auto *frame = new QGroupBox(title, parent);
    first->setParent(frame);
    second->setParent(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(first);
    layout->addWidget(second);
    auto *group = new QButtonGroup(frame);
    group->addButton(first);
    group->addButton(second);
    return frame;
}

} // namespace

DriftTestSetupDialog::DriftTestSetupDialog(MainWindow &window)
    : QDialog(&window)
    , m_window(window)
{
    setObjectName(QStringLiteral("frmDriftTestSetup"));
    setWindowTitle(QStringLiteral("Drift Test Setup"));
    makeDataSetWindow(*this, window);
    setAttribute(Qt::WA_DeleteOnClose);

    m_unitsSI = new QRadioButton(QStringLiteral("SI"));
    m_unitsSI->setObjectName(QStringLiteral("OptionU1"));
    m_unitsCGS = new QRadioButton(QStringLiteral("CGS"));
    m_unitsCGS->setObjectName(QStringLiteral("OptionU2"));
    m_range01 = new QRadioButton(QStringLiteral("0.1"));
    m_range01->setObjectName(QStringLiteral("OptionR1"));
    m_range10 = new QRadioButton(QStringLiteral("1.0"));
    m_range10->setObjectName(QStringLiteral("OptionR2"));
    auto *frames = new QHBoxLayout;
    frames->addWidget(
        optionFrame(QStringLiteral("QM5 Meter Units"), m_unitsSI, m_unitsCGS, this), 1);
    frames->addWidget(
        optionFrame(QStringLiteral("QM5 Meter Range"), m_range01, m_range10, this), 1);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command5"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command3"));
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each option takes effect when clicked; Cancel does not undo it.
    AppState &s = *m_window.context().state;
    connect(m_unitsSI, &QRadioButton::clicked, this, [&s] { s.DTUnits = QStringLiteral("SI"); });
    connect(m_unitsCGS, &QRadioButton::clicked, this, [&s] { s.DTUnits = QStringLiteral("CGS"); });
    connect(m_range01, &QRadioButton::clicked, this, [&s] { s.DTRange = 0.1f; });
    connect(m_range10, &QRadioButton::clicked, this, [&s] { s.DTRange = 1.0f; });
    connect(ok, &QPushButton::clicked, this, &DriftTestSetupDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &DriftTestSetupDialog::cancelSetup);
    centreOnFirstShow(this);
}

void DriftTestSetupDialog::prepare()
{
    const AppState &s = *m_window.context().state;
    if (!s.OpeningFile) {
        checkOne(m_range01, m_range10, s.DTRange == 0.1f, s.DTRange == 1.0f);
        m_range01->setText(constantToScreen(s, QStringLiteral("0.1")));
        m_range10->setText(constantToScreen(s, QStringLiteral("1.0")));
        checkOne(m_unitsSI, m_unitsCGS, s.DTUnits == QLatin1String("SI"),
            s.DTUnits == QLatin1String("CGS"));
    }
    m_window.LockMenusForDataSet();
    m_window.setInstructions(
        QStringLiteral("Set to reflect the meter settings and other options as required"));
}

void DriftTestSetupDialog::confirm()
{
    const AppContext &context = m_window.context();
    if (!context.state->OpeningFile) {
        const Prompt prompt { QStringLiteral("Warning"),
            QStringLiteral("Please remove any sample from the sensor\ras the meter "
                           "will now be reset to zero."),
            PromptButtons::OkCancel, PromptAnswer::Ok };
        if (context.prompter->ask(prompt) != PromptAnswer::Ok)
            return;
    }
    m_window.setInstructions(QStringLiteral("Drift test set up"));
    setEnabled(false);
    auto *test = new DriftTestWindow(m_window);
    m_window.registerWindow(test);
    test->show();
    hide();
    test->openDataSet();
}

void DriftTestSetupDialog::cancelSetup()
{
    close();
}

void DriftTestSetupDialog::reject()
{
    if (isVisible() && isEnabled())
        cancelSetup();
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
    m_window.EndSetup();
    m_window.activateWindow();
    event->accept();
}
