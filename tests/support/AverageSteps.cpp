/*
 * Builds a reusable script for an averaged-measurement dialog. The script queues a sample reading
 * and then an air reading on the fake meter, and drives the dialog through measure, last air and
 * save. With no value, it cancels the dialog instead.
 */
#include "support/AverageSteps.h"

#include "app/AppState.h"
#include "sample/AveragedMeasurementDialog.h"
#include "support/FakeMeter.h"

std::function<void(AveragedMeasurementDialog &)> measuringSteps(
    FakeMeter &meter, const AppState &state, std::optional<double> value)
{
    return [&meter, &state, value](AveragedMeasurementDialog &d) {
        if (!value) {
            d.cancelMeasurement();
            return;
        }
        // `state` is captured by reference, so BaselineAir is read when the steps run, not when
        // they are built. With value 4 and a baseline of 10, the meter queues 14 and then 10.
        meter.queue(*value + double(state.BaselineAir));
        meter.queue(double(state.BaselineAir));
        d.measureSample();
        d.lastAir();
        d.saveValue();
    };
}
