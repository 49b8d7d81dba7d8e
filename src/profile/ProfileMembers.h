#pragma once

#include "app/AppState.h"

#include <QString>

#include <optional>

// What differs between the three profile windows (QM5L core logging, QM5S
// surface scanning, QM5W down-hole): captions, the place's name, the settings
// the window works on, its messages and the correction that follows the drift
// correction of each row. ProfileWindow is one class driven by one of these.
struct ProfileMembers {
    QString sensorCode; // "QM5L"
    QString windowName; // objectName of the window, "frmQM5LMeasure"
    QString captionPrefix; // followed by BatchReference
    QString place; // "Depth" or "Position": place label and column 0 title
    QString measureCaption;
    QString closeCaption;

    // Settings of the sensor, as fields of the state record (from its entry in
    // the sensor table).
    float AppState::*interval;
    QString AppState::*intervalUnits;
    QString AppState::*units;
    float AppState::*range;
    float AppState::*driftLimit;

    // Messages of the window.
    QString placeRefused; // depth or position not greater than zero
    QString zeroWarning; // Reset Zero with uncorrected readings
    QString zeroInstruction;
    QString rangeWarningLine; // second line of the range change's warning
    QString rangeInstruction01; // followed by the screen separator and "1"
    QString rangeInstruction10; // followed by the screen separator and "0"
    // The range still in use after the warning is refused is written with the
    // screen separator (true) or always with a period.
    bool rangeKeptWithScreenSeparator;
    QString correctionInstruction;
    QString driftLastLine; // last line of the first drift message
    QString rejectedStatus;
    QString endStatus;
    // The QM5L's texts when its diameter correction takes part in the pass.
    QString driftLastLineWithRowCorrection;
    QString endStatusWithRowCorrection;

    // The correction after each row's drift correction: the divisor its shown
    // value is divided by, or none when the sensor has none or it is off. Null
    // for sensors that never have one.
    std::optional<double> (*rowCorrectionDivisor)(const AppState &) = nullptr;
    // The line above the drift warning line in "Settings and Adjustments", or
    // null for none.
    QString (*adjustmentLine)(const AppState &) = nullptr;
    // The warning to show once a data set of this sensor has been read from a
    // file, or null when its settings need no check.
    std::optional<QString> (*loadedSettingsWarning)(const AppState &) = nullptr;

    static const ProfileMembers &QM5L();
    static const ProfileMembers &QM5S();
    static const ProfileMembers &QM5W();
    // The members of a sensor code, or null.
    static const ProfileMembers *forSensor(const QString &code);
};
