/*
 * Maps each measurement phase to its fixed set of four control flags and to its name text. Idle
 * and Sample each have their own set, and every other phase shares one set with only the fourth
 * flag true.
 */
#include "sample/AvgMeasurePhase.h"

namespace AvgMeasure {

Controls controlsFor(Phase phase)
{
    switch (phase) {
    case Phase::Idle:
        return { true, false, true, false };
    case Phase::Sample:
        return { false, true, false, true };
    case Phase::FirstAir:
    case Phase::LastAir:
    case Phase::AnotherAir:
    case Phase::ResetZero:
    case Phase::ClearAll:
        // These phases fall through to the shared set below the switch.
        break;
    }
    return { false, false, false, true };
}

QString phaseName(Phase phase)
{
    switch (phase) {
    case Phase::Idle:
        return QStringLiteral("Idle");
    case Phase::FirstAir:
        return QStringLiteral("FirstAir");
    case Phase::Sample:
        return QStringLiteral("Sample");
    case Phase::LastAir:
        return QStringLiteral("LastAir");
    case Phase::AnotherAir:
        return QStringLiteral("AnotherAir");
    case Phase::ResetZero:
        return QStringLiteral("ResetZero");
    case Phase::ClearAll:
        return QStringLiteral("ClearAll");
    }
    // Reached only for a value outside the listed enumerators, which gives an empty name.
    return QString();
}

} // namespace AvgMeasure
