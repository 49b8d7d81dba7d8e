/*
 * Shows a Prompt as a QMessageBox and returns the button pressed. The box's parent is the active
 * modal widget, else the active window. Its icon comes from the title text, its buttons from the
 * prompt's button set and its Enter button from defaultButton. The busy pointer becomes the arrow
 * while the box is open. A box closed without a button counts as No, Cancel or Ok, by its button
 * set.
 */
#include "platform/QtPrompter.h"

#include <QApplication>
#include <QMessageBox>

namespace {
// Maps an answer to its QMessageBox button; the final return serves only values outside the four
// enumerators.
QMessageBox::StandardButton toStandard(PromptAnswer answer)
{
    switch (answer) {
    case PromptAnswer::Ok:
        return QMessageBox::Ok;
    case PromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case PromptAnswer::Yes:
        return QMessageBox::Yes;
    case PromptAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// Matches exact title texts only; any other title, the empty one included, gets the Information
// icon.
QMessageBox::Icon iconFor(const QString &title)
{
    if (title == QLatin1String("Warning"))
        return QMessageBox::Warning;
    if (title == QLatin1String("Error") || title == QLatin1String("Communications Error"))
        return QMessageBox::Critical;
    if (title == QLatin1String("Confirm"))
        return QMessageBox::Question;
    return QMessageBox::Information;
}
} // namespace

PromptAnswer QtPrompter::ask(const Prompt &prompt)
{
    // An open modal dialog is preferred as parent, so the box stacks over it rather than behind
    // it.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(
        iconFor(prompt.title), prompt.title, prompt.text, QMessageBox::NoButton, parent);
    switch (prompt.buttons) {
    case PromptButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case PromptButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case PromptButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    box.setDefaultButton(toStandard(prompt.defaultButton));
    // A command may be showing the busy pointer while it reports a failure; the
    // box itself wants the normal one, and the busy pointer returns after it.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    // exec() returns the pressed standard button's value, so each case maps one button back to its
    // answer.
    switch (result) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    default:
        break;
    }
    // Closed by its frame or Escape without a matching button.
    return prompt.buttons == PromptButtons::YesNo   ? PromptAnswer::No
        : prompt.buttons == PromptButtons::OkCancel ? PromptAnswer::Cancel
                                                    : PromptAnswer::Ok;
}
