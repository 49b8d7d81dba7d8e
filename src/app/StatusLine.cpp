/*
 * Each recording setter keeps the new value and appends it to a history, in call order.
 */
#include "app/StatusLine.h"

void RecordingStatusLine::setInstructions(const QString &text)
{
    m_instructions = text;
    history.append(text);
}

void RecordingStatusLine::setProgressLevel(int level)
{
    m_level = level;
    levels.append(level);
}
