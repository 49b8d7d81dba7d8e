/*
 * Tells what each batch phase allows: Idle enables the window with the meter free, and each zero
 * phase disables it and marks the meter busy.
 */
#include "sample/BatchPhase.h"

namespace BatchCommand {

Controls controlsFor(Phase phase)
{
    switch (phase) {
    case Phase::Idle:
        return { true, false };
    case Phase::OpeningZero:
    case Phase::OfferedZero:
    case Phase::RangeZero:
    case Phase::FrequencyZero:
        break;
    }
    return { false, true };
}

QString phaseName(Phase phase)
{
    switch (phase) {
    case Phase::Idle:
        return QStringLiteral("Idle");
    case Phase::OpeningZero:
        return QStringLiteral("OpeningZero");
    case Phase::OfferedZero:
        return QStringLiteral("OfferedZero");
    case Phase::RangeZero:
        return QStringLiteral("RangeZero");
    case Phase::FrequencyZero:
        return QStringLiteral("FrequencyZero");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

} // namespace BatchCommand
