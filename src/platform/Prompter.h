#pragma once

#include <QString>

enum class PromptButtons { Ok, OkCancel, YesNo };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// One modal message box: title, text, buttons and the button that Enter presses.
struct Prompt {
    QString title;
    QString text;
    PromptButtons buttons = PromptButtons::Ok;
    PromptAnswer defaultButton = PromptAnswer::Ok;
};

// Asks the user a question and returns the button pressed. Windows reach every
// message box through this, so tests can answer them from a script.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer ask(const Prompt &prompt) = 0;
};

QString promptAnswerName(PromptAnswer answer);
QString promptButtonsName(PromptButtons buttons);
