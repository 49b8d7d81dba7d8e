#pragma once

#include <functional>
#include <optional>

class AveragedMeasurementDialog;
class FakeMeter;
struct AppState;

// Steps for an averaged-measurement dialog that measure `value` above the air
// (the air stays at the baseline) and save it; with no value, they cancel the
// measurement. The readings are queued on `meter` when the steps run.
std::function<void(AveragedMeasurementDialog &)> measuringSteps(
    FakeMeter &meter, const AppState &state, std::optional<double> value);
