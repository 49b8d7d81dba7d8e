/*
 * Derives the data-set menu flags from the lock, shown-data and run-hold facts, with the sensor's
 * plot flag choosing between Print Plot and Show Batch Plot.
 */
#include "app/MenuRules.h"

#include "app/AppState.h"
#include "app/SensorInfo.h"

bool sensorHasPlot(const QString &sensorCode)
{
    return sensorInfo(sensorCode).hasPlot;
}

DataSetMenus dataSetMenusFor(bool locked, bool dataShown, const QString &sensorCode, bool runHolds)
{
    DataSetMenus menus;
    menus.startItems = !locked;
    menus.close = locked && !runHolds;
    menus.saveAndPrint = dataShown && !runHolds;
    menus.printPlot = dataShown && !runHolds && sensorHasPlot(sensorCode);
    // Unlike the other data items, Show Batch Plot does not look at runHolds.
    menus.batchPlot = dataShown && !sensorHasPlot(sensorCode);
    return menus;
}
