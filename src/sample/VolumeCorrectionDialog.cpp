/*
 * Builds and runs the QM5D volume-specific correction dialog: one radio button per standard
 * container, each with its volume and accuracy, a hidden option for a typed volume, and a volume
 * box. Choosing a container writes its volume into the box, while editing or clicking the box
 * switches to the hidden option, so the box always holds the volume that OK stores. OK checks the
 * text through CorrectionInputs and stores it in AppState::ContainerVolume; the dialog can be left
 * only that way.
 */
#include "sample/VolumeCorrectionDialog.h"

#include "app/AppState.h"
#include "app/NumberText.h"
#include "app/StatusLine.h"
#include "app/WindowKind.h"
#include "platform/Prompter.h"
#include "sample/CorrectionInputs.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

VolumeCorrectionDialog::VolumeCorrectionDialog(const AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("frmQM5DVolume"));
    setWindowTitle(QStringLiteral("QM5D Volume Specific Correction"));
    makeFixedDialog(*this);
    const AppState &s = *m_context.state;
    // Grid row i+1 and m_options[i] belong to entry i of this table; chooseContainer indexes the
    // same table.
    const auto &table = CorrectionInputs::ContainerTypeTable();

    auto *frame = new QGroupBox(QStringLiteral("Container Type"), this);
    auto *grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(18);
    auto heading = [frame](const QString &text) {
        auto *label = new QLabel(text, frame);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    grid->addWidget(heading(QStringLiteral("Sample volume (ml)")), 0, 1);
    grid->addWidget(heading(QStringLiteral("Accuracy")), 0, 2);
    auto *group = new QButtonGroup(frame);
    for (int i = 0; i < int(table.size()); ++i) {
        const CorrectionInputs::StandardContainer &c = table[size_t(i)];
        auto *option = new QRadioButton(c.caption, frame);
        option->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        group->addButton(option);
        auto *volume = new QLabel(constantToScreen(s, c.volume), frame);
        volume->setObjectName(QStringLiteral("VolumeLabel%1").arg(i + 1));
        volume->setAlignment(Qt::AlignCenter);
        auto *accuracy = new QLabel(constantToScreen(s, c.accuracy), frame);
        accuracy->setObjectName(QStringLiteral("AccuracyLabel%1").arg(i + 1));
        accuracy->setAlignment(Qt::AlignCenter);
        grid->addWidget(option, i + 1, 0);
        grid->addWidget(volume, i + 1, 1);
        grid->addWidget(accuracy, i + 1, 2);
        m_options[size_t(i)] = option;
        // i is captured by value, so each button names its own table entry.
        connect(option, &QRadioButton::clicked, this, [this, i] { chooseContainer(i); });
    }
    // Checked when the volume is typed, so no standard container shows as
    // chosen.
    m_typedOption = new QRadioButton(frame);
    m_typedOption->setObjectName(QStringLiteral("Option6"));
    m_typedOption->hide();
    group->addButton(m_typedOption);

    m_volume = new QLineEdit(this);
    m_volume->setObjectName(QStringLiteral("Volume"));
    m_volume->setAlignment(Qt::AlignRight);
    m_volume->setMaximumWidth(
        m_volume->fontMetrics().horizontalAdvance(QStringLiteral("0000.000")) + 16);
    // The filter catches a mouse press in the box, which switches to the typed option before any
    // edit.
    m_volume->installEventFilter(this);
    // textEdited fires only for user edits, not for setText, so filling the box from a chosen
    // container keeps that container checked.
    connect(m_volume, &QLineEdit::textEdited, this, [this] {
        if (!m_typedOption->isChecked())
            chooseTypedVolume();
    });
    auto *volumeRow = new QHBoxLayout;
    volumeRow->addWidget(new QLabel(QStringLiteral("Container volume"), this));
    volumeRow->addWidget(m_volume);
    volumeRow->addWidget(new QLabel(QStringLiteral("ml"), this));
    volumeRow->addStretch(1);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &VolumeCorrectionDialog::confirm);
    volumeRow->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(volumeRow);
    // The fixed size is kept at least as wide as titleBarWidth gives.
    layout->addStrut(titleBarWidth(*this));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Opening.
    status(QStringLiteral("Select the type of container"));
    m_volume->setText(screenGeneral(s, s.ContainerVolume));
    // A non-negative index from standardContainerFor checks that container; a negative one checks
    // the hidden option.
    const int standard = CorrectionInputs::standardContainerFor(s.ContainerVolume);
    (standard >= 0 ? m_options[size_t(standard)] : m_typedOption)->setChecked(true);
    m_volume->setFocus();
    m_volume->selectAll();
}

int VolumeCorrectionDialog::chosenContainer() const
{
    // Returns -1 when the hidden typed option, or no option, is checked.
    for (int i = 0; i < int(m_options.size()); ++i)
        if (m_options[size_t(i)]->isChecked())
            return i;
    return -1;
}

void VolumeCorrectionDialog::status(const QString &text)
{
    // Without a status line in the context, the text is dropped.
    if (m_context.status)
        m_context.status->setInstructions(text);
}

void VolumeCorrectionDialog::chooseContainer(int index)
{
    const CorrectionInputs::StandardContainer &c
        = CorrectionInputs::ContainerTypeTable()[size_t(index)];
    m_volume->setText(constantToScreen(*m_context.state, c.volume));
    status(c.status);
}

void VolumeCorrectionDialog::chooseTypedVolume()
{
    // Checking the hidden option unchecks the standard ones, since all share one button group.
    m_typedOption->setChecked(true);
    status(QStringLiteral("User defined sample volume"));
}

bool VolumeCorrectionDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_volume && event->type() == QEvent::MouseButtonPress)
        chooseTypedVolume();
    return QDialog::eventFilter(watched, event);
}

void VolumeCorrectionDialog::confirm()
{
    AppState &s = *m_context.state;
    const std::optional<float> volume = CorrectionInputs::containerVolume(s, m_volume->text());
    if (!volume) {
        // If the dialog is destroyed while the prompt is open, the guard turns null and nothing
        // more is touched.
        const QPointer<VolumeCorrectionDialog> self(this);
        m_context.prompter->ask(
            { QStringLiteral("Error"), QStringLiteral("Please enter a valid container volume"),
                PromptButtons::Ok, PromptAnswer::Ok });
        if (!self)
            return;
        m_volume->setFocus();
        m_volume->selectAll();
        return;
    }
    s.ContainerVolume = *volume;
    status(QStringLiteral("Container volume set to ") + screenGeneral(s, s.ContainerVolume)
        + QStringLiteral(" ml"));
    // Set before accept so that closeEvent lets the close through.
    m_finishing = true;
    accept();
}

void VolumeCorrectionDialog::closeEvent(QCloseEvent *event)
{
    // The frame's close (Alt+F4) is not a way out: the volume must be given.
    if (m_finishing)
        event->accept();
    else
        event->ignore();
}
