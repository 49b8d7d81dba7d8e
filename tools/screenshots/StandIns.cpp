/*
 * StandInMeter advances its clock per reading and returns queued values before model values;
 * StandInPrompter answers from its queue, then with each prompt's default; StandInPlatform starts
 * with startup settings and hands out pointers to its own members.
 */
#include "StandIns.h"

#include "app/Startup.h"

std::optional<double> StandInMeter::MeasureMeter()
{
    // The clock moves before the value is taken, so the model sees the time after this reading.
    m_clock.seconds += secondsPerReading;
    const double value = queued.isEmpty() ? model(m_clock.seconds) : queued.dequeue();
    if (afterReading)
        afterReading();
    return value;
}

PromptAnswer StandInPrompter::ask(const Prompt &prompt)
{
    return answers.isEmpty() ? prompt.defaultButton : answers.dequeue();
}

StandInPlatform::StandInPlatform()
{
    // The settings every user starts with, in the C locale.
    StartUp(state, settings, QLocale::c());
}

AppContext StandInPlatform::context(Prompter *prompts)
{
    AppContext context;
    context.state = &state;
    context.settings = &settings;
    context.clock = &clock;
    // A null prompter selects the platform's own.
    context.prompter = prompts ? prompts : &prompter;
    context.busy = &busy;
    context.files = &files;
    context.meter = &meter;
    return context;
}
