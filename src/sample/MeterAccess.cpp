/*
 * Guards each meter call against a null meter; measure also turns an empty reading into 0.
 */
#include "sample/MeterAccess.h"

#include "meter/Meter.h"

double MeterAccess::measure(Meter *meter)
{
    if (!meter)
        return 0;
    return meter->MeasureMeter().value_or(0.0);
}

void MeterAccess::reset(Meter *meter)
{
    if (meter)
        meter->ResetMeter();
}

void MeterAccess::zero(Meter *meter)
{
    if (meter)
        meter->ZeroMeter();
}
