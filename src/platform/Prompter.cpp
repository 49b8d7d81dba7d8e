/*
 * Gives the fixed display names of prompt answers and button sets, which the logging prompter
 * writes.
 */
#include "platform/Prompter.h"

QString promptAnswerName(PromptAnswer answer)
{
    switch (answer) {
    case PromptAnswer::Ok:
        return QStringLiteral("OK");
    case PromptAnswer::Cancel:
        return QStringLiteral("Cancel");
    case PromptAnswer::Yes:
        return QStringLiteral("Yes");
    case PromptAnswer::No:
        return QStringLiteral("No");
    }
    // A value that matches no case gets an empty name.
    return QString();
}

QString promptButtonsName(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return QStringLiteral("OK");
    case PromptButtons::OkCancel:
        return QStringLiteral("OK/Cancel");
    case PromptButtons::YesNo:
        return QStringLiteral("Yes/No");
    }
    // As above, unmatched button values give an empty name.
    return QString();
}
