#include "app/LoggingPrompter.h"

#include "app/ActivityLog.h"

PromptAnswer LoggingPrompter::ask(const Prompt &prompt)
{
    // Logged as it appears, so a box still on screen when the program ends is in
    // the log; the answer follows when it is given.
    if (m_log)
        m_log->append(QStringLiteral("message"),
            QStringLiteral("[%1] %2 (%3)")
                .arg(prompt.title, prompt.text, promptButtonsName(prompt.buttons)));
    const PromptAnswer answer = m_inner.ask(prompt);
    if (m_log)
        m_log->append(QStringLiteral("answer"),
            QStringLiteral("[%1] %2").arg(prompt.title, promptAnswerName(answer)));
    return answer;
}
