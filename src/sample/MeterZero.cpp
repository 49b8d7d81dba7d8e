#include "sample/MeterZero.h"

#include "app/AppState.h"
#include "meter/Meter.h"
#include "platform/Clock.h"

bool zeroWithBaseline(Meter &meter, const Clock &clock, AppState &state, bool reset)
{
    const bool zeroed = (!reset || meter.ResetMeter()) && meter.ZeroMeter();
    if (!zeroed) {
        state.MeterZeroed = false;
        return false;
    }
    state.BaselineAir = 0;
    state.BaselineTime = clock.now();
    state.MeterZeroed = true;
    return true;
}
