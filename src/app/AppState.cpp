/*
 * Marks which codes are sensors, going by the sensor table's kind, and clears the per-row reading
 * times.
 */
#include "app/AppState.h"

#include "app/SensorInfo.h"

bool SensorCode::isSensor(const QString &code)
{
    return sensorInfo(code).kind != SensorKind::DriftTest;
}

void AppState::clearReadingTimes()
{
    // Zeroes all MaxRows + 1 rows and their four columns without changing the table's size.
    for (auto &row : ReadingTimes)
        row.fill(0.0);
}
