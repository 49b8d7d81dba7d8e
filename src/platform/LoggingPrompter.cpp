/*
 * Forwards each prompt to the wrapped prompter. When a log is present, it also records one line
 * such as "[Warning] text (OK/Cancel) -> OK".
 */
#include "platform/LoggingPrompter.h"

#include "app/ActivityLog.h"

PromptAnswer LoggingPrompter::ask(const Prompt &prompt)
{
    const PromptAnswer answer = m_inner.ask(prompt);
    if (m_log)
        m_log->append(QStringLiteral("message"),
                      QStringLiteral("[%1] %2 (%3) -> %4")
                          .arg(prompt.title, prompt.text, promptButtonsName(prompt.buttons),
                               promptAnswerName(answer)));
    return answer;
}
