#pragma once

#include <QString>

// Which of the main window's data-set menu items are offered. The items follow
// three facts: whether a data set's windows are open (from its setup dialog until
// it is closed: `locked`), whether its data is shown in a measurement window
// (`dataShown`), with the sensor deciding whether there is a plot to print, and
// whether a drift-test run holds the data set (`runHolds`: it cannot be closed,
// saved or printed until the run ends).
struct DataSetMenus {
    // New Data File, Open..., Serial Port and Check Drift.
    bool startItems = true;
    bool close = false;
    // Save, Save As and Print Data; Export as CSV and Export Data as PDF follow
    // Save and Print Data.
    bool saveAndPrint = false;
    // Print Plot; Export Plot as PDF follows it.
    bool printPlot = false;
    // Show Batch Plot: the laboratory batches' own plot window, offered where
    // there is no plot page to print.
    bool batchPlot = false;
};

// True for the data sets that have a plot page: the profile sensors and drift
// tests.
bool sensorHasPlot(const QString &sensorCode);

DataSetMenus dataSetMenusFor(
    bool locked, bool dataShown, const QString &sensorCode, bool runHolds = false);
