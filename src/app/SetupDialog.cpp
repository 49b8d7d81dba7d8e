/*
 * Supplies the shared pieces a concrete setup dialog calls while building itself: option frames,
 * the meter units and range options, the OK and Cancel row, and the tab chain. The tab chain must
 * come after the row, since it reads the buttons the row stores. Cancel closes the dialog, as does
 * Escape while the dialog is visible and enabled. closeEvent then ends the setup in the main
 * window.
 */
#include "app/SetupDialog.h"

#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/DataSetDialog.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "app/OptionPair.h"
#include "app/TabChain.h"
#include "app/WindowKind.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

SetupDialog::SetupDialog(MainWindow &window, const QString &name, const QString &caption)
    : QDialog(&window)
    , m_window(window)
{
    setObjectName(name);
    setWindowTitle(caption);
    makeDataSetWindow(*this, window);
    // With WA_DeleteOnClose the dialog frees itself once closed, so pointers to it must not be
    // kept past closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
}

AppState &SetupDialog::state() const
{
    return *m_window.context().state;
}

QGroupBox *SetupDialog::makeOptionFrame(const QString &title, const QString &firstName,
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
    // The button group, owned by the frame, makes the two options exclusive.
    auto *group = new QButtonGroup(frame);
    group->addButton(*first);
    group->addButton(*second);
    return frame;
}

void SetupDialog::makeMeterOptions(QString AppState::*units, float AppState::*range)
{
    m_unitsFrame = makeOptionFrame(QStringLiteral("QM5 Meter Units"), QStringLiteral("OptionU1"),
        QStringLiteral("SI"), QStringLiteral("OptionU2"), QStringLiteral("CGS"), &m_unitsSI,
        &m_unitsCGS);
    m_rangeFrame = makeOptionFrame(QStringLiteral("QM5 Meter Range"), QStringLiteral("OptionR1"),
        QStringLiteral("0.1"), QStringLiteral("OptionR2"), QStringLiteral("1.0"), &m_range01,
        &m_range10);
    // With `this` as context, the connections go away when the dialog is deleted. The state is
    // captured by reference and the member pointers by value.
    AppState &s = state();
    connect(
        m_unitsSI, &QRadioButton::clicked, this, [&s, units] { s.*units = QStringLiteral("SI"); });
    connect(m_unitsCGS, &QRadioButton::clicked, this,
        [&s, units] { s.*units = QStringLiteral("CGS"); });
    // The stored literals 0.1f and 1.0f are the values showMeterOptions compares against, so a
    // stored range selects its option again.
    connect(m_range01, &QRadioButton::clicked, this, [&s, range] { s.*range = 0.1f; });
    connect(m_range10, &QRadioButton::clicked, this, [&s, range] { s.*range = 1.0f; });
}

void SetupDialog::showMeterOptions(const QString &units, float range)
{
    const AppState &s = state();
    // The comparison is exact, so a range such as 0.5 selects neither option.
    selectOption(m_range01, m_range10, range == 0.1f, range == 1.0f);
    m_range01->setText(constantToScreen(s, QStringLiteral("0.1")));
    m_range10->setText(constantToScreen(s, QStringLiteral("1.0")));
    selectOption(
        m_unitsSI, m_unitsCGS, units == QLatin1String("SI"), units == QLatin1String("CGS"));
}

QHBoxLayout *SetupDialog::makeOkCancelRow(int options)
{
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command5"));
    // setDefault also turns on autoDefault. The other branch clears the autoDefault that QDialog
    // gives its push buttons.
    if (options & OkDefault)
        ok->setDefault(true);
    else
        ok->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command3"));
    if (!(options & CancelAutoDefault))
        cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &SetupDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &SetupDialog::cancelSetup);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // Kept so orderTabChain can end the chain with OK, then Cancel.
    m_ok = ok;
    m_cancel = cancel;
    return buttons;
}

void SetupDialog::orderTabChain(const QList<QWidget *> &fields, const QList<QGroupBox *> &frames)
{
    QList<QWidget *> chain = fields;
    for (const QGroupBox *frame : frames)
        chain << tabStopsOf(frame);
    chain << m_ok << m_cancel;
    setTabChain(chain);
}

void SetupDialog::lockMenusForSetup()
{
    m_window.LockMenusForDataSet();
    m_window.setInstructions(
        QStringLiteral("Set to reflect the meter settings and other options as required"));
}

void SetupDialog::openDataSetWindow(DataSetDialog *window, const DataFileContent *content)
{
    // The window is registered and shown before the dialog hides, and openDataSet runs last, on a
    // window that is already visible.
    m_window.registerWindow(window);
    window->show();
    hide();
    window->openDataSet(content);
}

void SetupDialog::cancelSetup()
{
    close();
}

void SetupDialog::reject()
{
    // Escape is ignored while the dialog is disabled or hidden behind a data-set window, so it
    // cannot end the setup then.
    if (isVisible() && isEnabled())
        cancelSetup();
}

void SetupDialog::closeEvent(QCloseEvent *event)
{
    // EndSetup runs before the focus goes back. Accepting the event lets the close go on, which
    // deletes the dialog.
    m_window.EndSetup();
    m_window.activateWindow();
    event->accept();
}
