#pragma once

#include "platform/Prompter.h"

class ActivityLog;

// Passes every message box to another prompter and writes it to the activity
// log: title, text and buttons when it is shown, the answer when it is given.
class LoggingPrompter : public Prompter {
public:
    LoggingPrompter(Prompter &inner, ActivityLog *log)
        : m_inner(inner)
        , m_log(log)
    { }
    PromptAnswer ask(const Prompt &prompt) override;

private:
    Prompter &m_inner;
    ActivityLog *m_log;
};
