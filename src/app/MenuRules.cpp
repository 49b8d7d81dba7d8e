#include "app/MenuRules.h"

#include "app/AppState.h"

bool sensorHasPlot(const QString &sensorCode)
{
    return sensorCode != SensorCode::QM5D && sensorCode != SensorCode::QM5T
        && sensorCode != SensorCode::QM5F;
}

DataSetMenus dataSetMenusFor(bool locked, bool dataShown, const QString &sensorCode, bool runHolds)
{
    DataSetMenus menus;
    menus.startItems = !locked;
    menus.close = locked && !runHolds;
    menus.saveAndPrint = dataShown && !runHolds;
    menus.printPlot = dataShown && !runHolds && sensorHasPlot(sensorCode);
    menus.batchPlot = dataShown && !sensorHasPlot(sensorCode);
    return menus;
}
