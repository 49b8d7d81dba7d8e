/*
 * Asks for the mass of the empty QM5D container and, once CorrectionInputs::containerMass accepts
 * the text, stores it in ContainerWeight and closes. The box opens with the stored mass selected,
 * and a click in it empties it. OK runs confirm(), which on a refused entry warns through the
 * prompter and reselects the text. Only after a valid mass does it set m_finishing and accept;
 * closeEvent refuses any close before that.
 */
#include "sample/MassCorrectionDialog.h"

#include "app/AppState.h"
#include "app/NumberText.h"
#include "app/StatusLine.h"
#include "app/WindowKind.h"
#include "platform/Prompter.h"
#include "sample/CorrectionInputs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

MassCorrectionDialog::MassCorrectionDialog(const AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("frmQM5DWeight"));
    setWindowTitle(QStringLiteral("QM5D Mass Specific Correction"));
    makeFixedDialog(*this);
    const AppState &s = *m_context.state;

    m_mass = new QLineEdit(this);
    m_mass->setObjectName(QStringLiteral("Emptyweight"));
    m_mass->setAlignment(Qt::AlignRight);
    // Wide enough for a mass such as 0000.000, plus 16 pixels.
    m_mass->setMaximumWidth(
        m_mass->fontMetrics().horizontalAdvance(QStringLiteral("0000.000")) + 16);
    m_mass->installEventFilter(this);
    auto *massRow = new QHBoxLayout;
    massRow->addWidget(new QLabel(QStringLiteral("Mass of empty container"), this));
    massRow->addWidget(m_mass);
    massRow->addWidget(new QLabel(QStringLiteral("g"), this));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &MassCorrectionDialog::confirm);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(massRow);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The strut keeps the fixed-size dialog at least as wide as titleBarWidth gives for it.
    layout->addStrut(titleBarWidth(*this));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Opening.
    status(QStringLiteral("Enter a value for the container mass"));
    m_mass->setText(screenGeneral(s, s.ContainerWeight));
    m_mass->setFocus();
    m_mass->selectAll();
}

void MassCorrectionDialog::status(const QString &text)
{
    if (m_context.status)
        m_context.status->setInstructions(text);
}

bool MassCorrectionDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A click in the box starts a new mass.
    if (watched == m_mass && event->type() == QEvent::MouseButtonPress) {
        m_mass->clear();
        m_mass->setFocus();
    }
    // Passing the press on lets the box still take it after being cleared, so the click also
    // places the cursor.
    return QDialog::eventFilter(watched, event);
}

void MassCorrectionDialog::confirm()
{
    AppState &s = *m_context.state;
    const std::optional<float> mass = CorrectionInputs::containerMass(s, m_mass->text());
    if (!mass) {
        // The prompt may run its own event loop in which the dialog can be destroyed; the guard
        // stops any use of it afterwards.
        const QPointer<MassCorrectionDialog> self(this);
        m_context.prompter->ask(
            { QStringLiteral("Warning"), QStringLiteral("Enter a valid container mass please"),
                PromptButtons::Ok, PromptAnswer::Ok });
        if (!self)
            return;
        m_mass->setFocus();
        m_mass->selectAll();
        return;
    }
    s.ContainerWeight = *mass;
    status(QStringLiteral("Container mass set to ") + screenGeneral(s, s.ContainerWeight));
    // Set before accept() so that a close arriving with the end through OK is let through by
    // closeEvent.
    m_finishing = true;
    accept();
}

void MassCorrectionDialog::closeEvent(QCloseEvent *event)
{
    // The frame's close (Alt+F4) is not a way out: the mass must be given.
    if (m_finishing)
        event->accept();
    else
        event->ignore();
}
