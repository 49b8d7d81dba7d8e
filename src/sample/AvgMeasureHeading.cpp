/*
 * Builds the title and information lines of the averaged-measurement dialog from the application
 * state, choosing the lines by the active sensor and, for QM5F and QM5D, by ContainerMode. The
 * sensor's settings table supplies member pointers into AppState, so its drift limit and container
 * correction are read from the state at the moment the heading is built. Two helpers shape single
 * lines: the container-correction line and a typed number shown in a fixed format.
 */
#include "sample/AvgMeasureHeading.h"

#include "app/AppState.h"
#include "app/NumberText.h"
#include "app/SensorInfo.h"
#include "sample/SampleCorrections.h"

namespace {

// "Automatic container correction (Container K is …)" or the line saying there
// is none, for the given flag and the value in the sensor's units.
QString containerLine(
    qint16 measureContainer, const QString &units, float si, float cgs, const QString &separator)
{
    // Any flag value other than 1 gives the no-correction line.
    if (measureContainer != 1)
        return QStringLiteral("No container susceptibility correction");
    // Units text "CGS" picks the CGS value; any other units text picks the SI value.
    const float k = units == QLatin1String("CGS") ? cgs : si;
    return QStringLiteral("Automatic container correction (Container K is ")
        + NumberText::general(k, separator) + QLatin1Char(')');
}

// A typed number shown in a fixed format; the text as typed when it is no number.
QString typedNumber(
    const AppState &state, const QString &typed, NumberFormat fmt, const QString &separator)
{
    const std::optional<double> value = screenToNumber(state, typed);
    // Text that does not parse is shown unchanged, so a box holding "abc" shows "abc" followed by
    // the unit the caller appends.
    return value ? NumberText::format(*value, fmt, separator) : typed;
}

} // namespace

QString driftWarningLine(float limit, const QString &separator)
{
    return QStringLiteral("Drift warning level set to ") + NumberText::general(limit, separator);
}

AvgMeasureHeading AvgMeasureHeading::of(
    const AppState &state, const AvgMeasureInput &input, float fillFactor)
{
    // Fields a branch does not assign stay empty strings; for example, QM5T leaves thirdLabel and
    // thirdValue empty.
    AvgMeasureHeading h;
    const QString dash = QStringLiteral("-");
    const QString sampleTitle = QStringLiteral("Measurement for Sample ") + input.reference;
    // QM5F and QM5D measure the empty container too: no reference, no sample lines.
    const auto containerLines = [&h, &dash] {
        h.title = QStringLiteral("Measurement for Container");
        h.reference = QStringLiteral("Container");
        h.setting1 = dash;
        h.setting2 = dash;
    };
    // QM5T and QM5F lines keep the locale's separator; QM5D lines show the
    // screen separator.
    const QString &locale = state.LocaleSeparator;
    const QString &screen = state.DecimalSeparatorScreen;
    const QString sep = QStringLiteral(" / ");

    const SensorInfo &info = sensorInfo(state.ActiveSensor);
    // The member pointer is resolved on each call against the current state.
    const auto driftLimit = [&] { return state.*info.settings.driftLimit; };
    const auto sensorContainerLine = [&](const QString &separator) {
        const SensorSettings &set = info.settings;
        return containerLine(state.*set.containerCorrection, info.units(state),
            state.*set.containerSI, state.*set.containerCGS, separator);
    };
    const QString unitsAndRange = info.units(state) + sep;

    // QM5T has no container branch, so it shows the sample title even in ContainerMode.
    if (state.ActiveSensor == SensorCode::QM5T) {
        h.title = sampleTitle;
        h.unitsAndRange = unitsAndRange + NumberText::general(info.range(state), locale);
        h.reference = input.reference;
        h.setting1 = driftWarningLine(driftLimit(), locale);
        h.setting2 = dash;
        h.setting3 = dash;
    } else if (state.ActiveSensor == SensorCode::QM5F) {
        h.unitsAndRange = unitsAndRange + NumberText::general(info.range(state), locale);
        h.setting3 = driftWarningLine(driftLimit(), locale);
        if (state.ContainerMode) {
            containerLines();
        } else {
            h.title = sampleTitle;
            h.reference = input.reference;
            h.thirdLabel = QStringLiteral("Fill Height");
            h.thirdValue = typedNumber(state, input.fillText, FillHeightFormat, locale)
                + QStringLiteral(" mm");
            h.setting1 = sensorContainerLine(locale);
            h.setting2 = QStringLiteral("Fill correction factor is ")
                + SampleCorrections::fillFactorText(fillFactor, locale);
        }
    } else if (state.ActiveSensor == SensorCode::QM5D) {
        // The range text goes through ToScreenText before the space and the frequency are
        // appended.
        h.unitsAndRange = unitsAndRange
            + ToScreenText(state, NumberText::general(info.range(state), locale)) + QLatin1Char(' ')
            + state.Frequency;
        // The whole drift line goes through ToScreenText, unlike the QM5F line, which keeps the
        // locale separator.
        h.setting3 = ToScreenText(state, driftWarningLine(driftLimit(), locale));
        if (state.ContainerMode) {
            containerLines();
        } else {
            h.title = sampleTitle;
            h.reference = input.reference;
            // Weight equal to 1 selects the mass-specific lines; any other value selects the
            // volume lines. Only the mass branch uses the typed weight box.
            if (state.Weight == 1) {
                h.thirdLabel = QStringLiteral("Weight");
                h.thirdValue = typedNumber(state, input.weightText, MassFormat, screen)
                    + QStringLiteral(" g");
                h.setting1 = QStringLiteral("Mass specific (Container weight is ")
                    + NumberText::general(state.ContainerWeight, screen) + QStringLiteral(" g)");
            } else {
                h.thirdLabel = QStringLiteral("Volume");
                // The volume shown comes from ContainerVolume in the state, not from a typed box.
                h.thirdValue = screenNumber(state, state.ContainerVolume, VolumeFormat)
                    + QStringLiteral(" ml");
                h.setting1 = QStringLiteral("Volume specific (Container volume is ")
                    + NumberText::general(state.ContainerVolume, screen) + QStringLiteral(" ml)");
            }
            h.setting2 = sensorContainerLine(screen);
        }
    } else {
        // Any sensor code not matched above gets placeholder lines and an error line.
        h.title = QStringLiteral("Measurements");
        h.unitsAndRange = dash;
        h.reference = dash;
        h.setting1 = QStringLiteral("Invalid Sensor type");
        h.setting2 = dash;
        h.setting3 = dash;
    }
    return h;
}
