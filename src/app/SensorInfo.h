#pragma once

#include "app/AppState.h"
#include "app/NumberText.h"

#include <QString>

#include <variant>
#include <vector>

// The fixed facts of every kind of data set in one table: the six sensors and
// the drift test. Windows, the data file, the printouts and the meter exchange
// read a sensor's columns, settings and file parameters here instead of
// branching on its code.

// The kinds of data set, one per sensor and one for the drift test. Any
// ActiveSensor other than the six sensor codes is a drift test.
enum class DataSection { QM5T, QM5D, QM5F, QM5L, QM5S, QM5W, DriftTest };

enum class SensorKind {
    Batch, // laboratory samples, each by an air-sample-air cycle (QM5T, QM5D, QM5F)
    Profile, // readings at places along a core or a hole (QM5L, QM5S, QM5W)
    DriftTest, // readings in air against time
};

// What a table column holds, which decides how it is written and printed.
enum class ColumnKind {
    Reference, // a sample or drift-test reference: kept as typed
    Place, // a depth or position: written with its digits as typed, printed formatted
    Number, // a value: written and printed in the column's format
};

struct SensorColumn {
    ColumnKind kind;
    // The digits a Number column is written and printed with, and a Place
    // column printed with.
    NumberFormat format;
    QString heading; // on screen
    QString fileHeading; // in the data file's heading line
    QString printHeading; // in the printed listing
    // True for a column that holds the meter's readings.
    bool reading = false;
    // The QM5D's sample weight: headed only in a mass-specific data set; a
    // volume-specific one leaves it unheaded on screen and out of the listing,
    // and the data file stores the sample volume in it.
    bool massSpecificOnly = false;
};

// A setting as a field of the state record.
using SettingField = std::variant<float AppState::*, qint16 AppState::*, QString AppState::*>;

// One parameter line of a data file's section: its label and the setting it
// holds. The QM5D's container amount line stores the container weight or the
// sample volume, depending on `Weight`.
struct FileParameter {
    const char *label;
    SettingField field;
    bool containerAmount = false;
};

// The settings of one sensor, as fields of the state record (each field keeps
// the name of its settings key: "QM5DRange", "DTUnits", ...). Null where the
// sensor has no such setting.
struct SensorSettings {
    float AppState::*driftLimit = nullptr;
    QString AppState::*units = nullptr;
    float AppState::*range = nullptr;
    // Profile sensors: the step between places and its unit.
    float AppState::*interval = nullptr;
    QString AppState::*intervalUnits = nullptr;
    // QM5D and QM5F: the container correction flag and the container's
    // susceptibility in each unit system.
    qint16 AppState::*containerCorrection = nullptr;
    float AppState::*containerSI = nullptr;
    float AppState::*containerCGS = nullptr;
};

// How long the meter is busy after a reset or zero with this sensor: seconds
// on range 1.0 and on range 0.1 in CGS units; SI takes `siFactor` times as long.
struct MeterWaits {
    double range1;
    double range01;
    double siFactor;
};

struct SensorInfo {
    DataSection section;
    // "QM5T"; empty for the drift test, whose ActiveSensor names the sensor it
    // was run for.
    QString code;
    SensorKind kind;
    SensorSettings settings;
    std::vector<SensorColumn> columns;
    std::vector<FileParameter> fileParameters;
    MeterWaits meterWaits;
    // True when the data set prints as a plot page (profile sensors and the
    // drift test); the batch sensors have the batch plot instead.
    bool hasPlot;

    int columnCount() const { return int(columns.size()); }
    // The columns that hold the meter's readings (a QM5D row has two).
    std::vector<int> readingColumns() const;

    QString units(const AppState &state) const { return state.*settings.units; }
    float range(const AppState &state) const { return state.*settings.range; }
};

// The entry of an ActiveSensor: one of the six sensors, or the drift test for
// any other text.
const SensorInfo &sensorInfo(const QString &activeSensor);
const SensorInfo &sensorInfo(DataSection section);
// Every entry: the six sensors, then the drift test.
const std::vector<SensorInfo> &sensorTable();
