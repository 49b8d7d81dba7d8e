#pragma once

#include "app/AxisScale.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

struct AppState;

// What the plot page of a profile data set or a drift test shows, taken from the
// state record and the chart table of the data set's window: the page form's
// name and caption, the chart's titles and points, axis scales that hold every
// point, and the three footer lines.
struct PlotPageContent {
    QString formName; // frmPrintQM5LChart, ..., frmPrintDriftTestChart
    QString caption; // "QM5L Chart", ..., "Drift Test Chart"
    QString chartTitle;
    QString horizontalTitle;
    QString verticalTitle;
    QList<QPointF> points; // those of the chart table that hold two numbers
    // Whether the points are joined by a line in table order, as the drift-test
    // window draws them (its readings come in time order), or drawn as dots, as
    // the profile window draws them: a profile's table is in the order the
    // places were typed, which need not be their order along the core.
    bool joined = false;
    // Each axis a little beyond the values it holds, so that no point sits on
    // the plot's edge, with its ticks.
    AxisScale horizontal;
    AxisScale vertical;
    // Top to bottom: the maker's name, its web address, and the date and time
    // the page was built, a space and DataFilePath.
    QString footer1;
    QString footer2;
    QString footer3;
};

// The page for ActiveSensor QM5L, QM5S or QM5W (their interval units and
// units), or for any text that is not a sensor code (a drift test: DTUnits),
// drawing `chartPoints`, the chart table of the data set's window
// (DataSetWindow::chartPoints). Nothing for the batch sensors QM5T, QM5D and
// QM5F, which have no plot.
std::optional<PlotPageContent> plotPageContent(
    const AppState &state, const QList<QPointF> &chartPoints, const QDateTime &builtAt);
