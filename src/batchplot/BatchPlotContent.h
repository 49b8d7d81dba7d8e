#pragma once

#include "app/AxisScale.h"
#include "dataset/ColumnStatistics.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DataSetModel;
struct AppState;

// What the plot of a laboratory batch (QM5T, QM5D, QM5F) shows, worked out
// from its data set: the points with their sample references, the axes, and
// the statistics of each value column. The batch plot window, its PNG and PDF
// and `ferrodex-cli sus plot` all draw from it.
//
// QM5T and QM5F: each sample's value against its place in the table, with the
// mean. QM5D: fd% against χlf, one point per sample that has both, with the
// fd% uncertainty as an error bar.
struct BatchPlotContent {
    enum class Kind { Values, FrequencyDependence };

    struct Point {
        QString reference;
        double x = 0;
        double y = 0;
        double uncertainty = 0; // QM5D: of the fd%, in percentage points
        bool uncertain = false; // QM5D: uncertainty above 1 percentage point
    };

    struct Statistics {
        QString column; // "LF", "HF", "fd%", "Sus"
        QString units; // "SI x 10^-8", "%"
        int decimals = 1; // of the column's values
        ColumnStatistics values;
    };

    Kind kind = Kind::Values;
    QString title; // "QM5D - " + BatchReference
    QString subtitle; // QM5D: "Volume specific" or "Mass specific"
    QString horizontalTitle;
    QString verticalTitle;
    QList<Point> points;
    // Values: the mean of the plotted values, drawn as a line; none without
    // points.
    std::optional<double> mean;
    // QM5D on a logarithmic χlf axis: points with χlf of 0 or less cannot be
    // placed and are left out; this many were.
    bool logarithmic = false;
    int leftOff = 0;
    AxisScale horizontal;
    AxisScale vertical;
    QList<Statistics> statistics;
};

// The plot of the open batch `model` (ActiveSensor QM5T, QM5D or QM5F, their
// units, BatchReference; numbers in number form with LocaleSeparator), or
// nothing for any other data set. `logarithmic` applies to QM5D only.
std::optional<BatchPlotContent> batchPlotContent(
    const AppState &state, const DataSetModel &model, bool logarithmic = false);

// Whether ActiveSensor names a data set that batchPlotContent draws.
bool hasBatchPlot(const QString &activeSensor);

// The units a laboratory sensor's values are given in: "SI x 10^-8" or
// "CGS x 10^-6", as the listing names them.
QString batchUnitsText(const QString &units);

// The cells of one statistics line in order: n, mean, standard deviation,
// minimum, maximum, with `separator`; the mean and standard deviation carry
// one decimal more than the values, and "-" stands for none.
QStringList statisticsCells(
    const BatchPlotContent::Statistics &statistics, const QString &separator);
// One line of plain text: "LF (SI x 10^-8): n = 3; mean = 45.63; standard
// deviation = 1.23; minimum = 44.1; maximum = 47.0".
QString statisticsLine(const BatchPlotContent::Statistics &statistics, const QString &separator);
// The headings of statisticsCells.
QStringList statisticsHeadings();
