#pragma once

#include "platform/Prompter.h"

class ActivityLog;

// Passes every message box to another prompter and writes title, text, buttons
// and the answer to the activity log.
class LoggingPrompter : public Prompter {
public:
    LoggingPrompter(Prompter &inner, ActivityLog *log) : m_inner(inner), m_log(log) {}
    PromptAnswer ask(const Prompt &prompt) override;

private:
    Prompter &m_inner;
    ActivityLog *m_log;
};
