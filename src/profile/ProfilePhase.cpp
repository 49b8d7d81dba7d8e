/*
 * Maps each command phase to what the window allows and to a name. Idle alone enables the
 * commands; Asking blocks them without counting the meter as busy; every meter phase blocks the
 * commands and marks the meter busy, which makes the window refuse to close.
 */
#include "profile/ProfilePhase.h"

namespace ProfileCommand {

Controls controlsFor(Phase phase)
{
    switch (phase) {
    case Phase::Idle:
        return { true, false };
    case Phase::Asking:
        return { false, false };
    case Phase::OpeningZero:
    case Phase::OfferedZero:
    case Phase::Reading:
    case Phase::ResetZero:
    case Phase::RangeZero:
    case Phase::CorrectionAir:
    case Phase::AnotherAir:
        break;
    }
    // Each meter phase breaks out of the switch to here.
    return { false, true };
}

QString phaseName(Phase phase)
{
    switch (phase) {
    case Phase::Idle:
        return QStringLiteral("Idle");
    case Phase::Asking:
        return QStringLiteral("Asking");
    case Phase::OpeningZero:
        return QStringLiteral("OpeningZero");
    case Phase::OfferedZero:
        return QStringLiteral("OfferedZero");
    case Phase::Reading:
        return QStringLiteral("Reading");
    case Phase::ResetZero:
        return QStringLiteral("ResetZero");
    case Phase::RangeZero:
        return QStringLiteral("RangeZero");
    case Phase::CorrectionAir:
        return QStringLiteral("CorrectionAir");
    case Phase::AnotherAir:
        return QStringLiteral("AnotherAir");
    }
    // Reached only for a value outside the listed enumerators.
    return QString();
}

} // namespace ProfileCommand
