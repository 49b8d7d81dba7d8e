/*
 * Measures time in seconds on a steady clock, counted from when the SteadyClock was constructed.
 */
#include "platform/Clock.h"

#include <chrono>

namespace {
long long steadyNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

SteadyClock::SteadyClock()
    : m_originNs(steadyNs())
{ }

double SteadyClock::now() const
{
    return double(steadyNs() - m_originNs) / 1e9;
}
