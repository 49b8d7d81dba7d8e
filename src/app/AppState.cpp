#include "app/AppState.h"

bool SensorCode::isSensor(const QString &code)
{
    return code == QM5D || code == QM5L || code == QM5S || code == QM5T || code == QM5F
        || code == QM5W;
}

void AppState::clearReadingTimes()
{
    for (auto &row : ReadingTimes)
        row.fill(0.0);
}
