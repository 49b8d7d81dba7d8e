#pragma once

#include "platform/Prompter.h"

// Message boxes shown with QMessageBox over the active window.
class QtPrompter : public Prompter {
public:
    PromptAnswer ask(const Prompt &prompt) override;
};
