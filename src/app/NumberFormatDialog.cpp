/*
 * Builds the Change Number Format dialog: one framed grid row per setting, each with a period
 * option and a comma option in a button group whose ids 0 and 1 stand for "." and ",". The
 * constructor checks each row's option from the current AppState value. Only accept writes the
 * four checked choices back, and reject leaves the state untouched. Rows, options and groups carry
 * object names (radScreen, radScreen0, radScreen1, ...), so group() and findChild can reach them.
 */
#include "app/NumberFormatDialog.h"

#include "app/AppState.h"
#include "app/WindowKind.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// One framed row: its caption on the left and one option under each column
// heading. The frame lies under the caption and the options in the same grid
// row, so the options line up with the headings of the dialog.
QButtonGroup *addRow(QDialog *dialog, QGridLayout *grid, int row, const QString &name,
    const QString &caption, const QString &current)
{
    // The frame is created before the caption and options of its row, so those later siblings are
    // drawn over it.
    auto *frame = new QFrame(dialog);
    frame->setObjectName(name + QStringLiteral("Frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumHeight(34);
    grid->addWidget(frame, row, 0, 1, 3);
    auto *label = new QLabel(caption, dialog);
    // The left margin keeps the caption clear of the frame's edge.
    label->setContentsMargins(10, 0, 0, 0);
    grid->addWidget(label, row, 0, Qt::AlignVCenter);
    auto *period = new QRadioButton(dialog);
    auto *comma = new QRadioButton(dialog);
    period->setObjectName(name + QStringLiteral("0"));
    comma->setObjectName(name + QStringLiteral("1"));
    period->setAccessibleName(caption + QStringLiteral(" period"));
    comma->setAccessibleName(caption + QStringLiteral(" comma"));
    grid->addWidget(period, row, 1, Qt::AlignCenter);
    grid->addWidget(comma, row, 2, Qt::AlignCenter);
    auto *group = new QButtonGroup(dialog);
    group->setObjectName(name);
    group->addButton(period, 0);
    group->addButton(comma, 1);
    (current == QLatin1String(".") ? period : comma)->setChecked(true);
    return group;
}
} // namespace

NumberFormatDialog::NumberFormatDialog(AppState &state, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("frmNumberFormat"));
    setWindowTitle(QStringLiteral("Change Number Format"));
    // Closes only by its buttons: no window-menu box.
    makeFixedDialog(*this);

    auto *intro = new QLabel(QStringLiteral("Select the decimal separator for screen "
                                            "input/output, print output, file reading and "
                                            "file writing."),
        this);
    intro->setWordWrap(true);

    auto *grid = new QGridLayout;
    // The caption column gets twice the stretch of each option column, and the headings in row 0
    // are centred in the same columns as the options below them.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(6);
    grid->addWidget(new QLabel(QStringLiteral("Period (.)"), this), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Comma (,)"), this), 0, 2, Qt::AlignHCenter);
    m_screen = addRow(this, grid, 1, QStringLiteral("radScreen"),
        QStringLiteral("Screen input/output"), state.DecimalSeparatorScreen);
    m_print = addRow(this, grid, 2, QStringLiteral("radPrint"), QStringLiteral("Print output"),
        state.DecimalSeparatorPrint);
    m_fileRead = addRow(this, grid, 3, QStringLiteral("radFileRead"),
        QStringLiteral("File reading"), state.DecimalSeparatorFileRead);
    m_fileWrite = addRow(this, grid, 4, QStringLiteral("radFileWrite"),
        QStringLiteral("File writing"), state.DecimalSeparatorFileWrite);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    // The fixed intro width decides how its text wraps, and the dialog is then frozen at the size
    // hint that results.
    intro->setFixedWidth(400);
    setFixedSize(sizeHint());
}

QButtonGroup *NumberFormatDialog::group(const QString &name) const
{
    // Looks the group up by object name among the dialog's children; an unknown name gives null.
    return findChild<QButtonGroup *>(name);
}

void NumberFormatDialog::accept()
{
    // Id 0 is the period option; any other id, including -1 when nothing is checked, gives a
    // comma.
    auto sep = [](QButtonGroup *g) {
        return g->checkedId() == 0 ? QStringLiteral(".") : QStringLiteral(",");
    };
    m_state.DecimalSeparatorScreen = sep(m_screen);
    m_state.DecimalSeparatorPrint = sep(m_print);
    m_state.DecimalSeparatorFileRead = sep(m_fileRead);
    m_state.DecimalSeparatorFileWrite = sep(m_fileWrite);
    // The base accept runs only after the state is written, so code that acts on the dialog's
    // result already sees the new separators.
    QDialog::accept();
}
