#pragma once

#include <QString>

struct AppState;

// What the averaged-measurement dialog takes from the window that opens it,
// read from that window's boxes at the moment it opens.
struct AvgMeasureInput {
    // The sample reference box (not used for a container).
    QString reference;
    // QM5D: the sample weight box, as typed (screen separator).
    QString weightText;
    // QM5F: the fill height box, as typed (screen separator).
    QString fillText;
};

// The title and the information lines of the averaged-measurement dialog for
// the sensor in ActiveSensor, a sample or (ContainerMode) the empty container.
struct AvgMeasureHeading {
    QString title;
    QString unitsAndRange;
    QString reference;
    QString thirdLabel;
    QString thirdValue;
    QString setting1;
    QString setting2;
    QString setting3;

    static AvgMeasureHeading of(
        const AppState &state, const AvgMeasureInput &input, float fillFactor);
};

// "Drift warning level set to " and the level written in full.
QString driftWarningLine(float limit, const QString &separator);
