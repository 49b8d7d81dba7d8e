#pragma once

#include <QString>

#include <array>
#include <vector>

// Sensor codes as they appear in ActiveSensor, data files and settings keys.
namespace SensorCode {
inline const QString QM5D = QStringLiteral("QM5D");
inline const QString QM5L = QStringLiteral("QM5L");
inline const QString QM5S = QStringLiteral("QM5S");
inline const QString QM5T = QStringLiteral("QM5T");
inline const QString QM5F = QStringLiteral("QM5F");
inline const QString QM5W = QStringLiteral("QM5W");
inline const QString DriftTestPrefix = QStringLiteral("DriftTest - ");
// True for the six sensor codes; anything else is treated as a drift test.
bool isSensor(const QString &code);
} // namespace SensorCode

// Upper bound of rows in any data set.
constexpr int MaxRows = 1500;

// The one record of shared application state. Each persisted setting is a field
// named after its settings key; the table in Settings.cpp maps keys to fields.
// Reals are single precision like the values the settings store and data files
// carry; times are doubles because they come from a monotonic clock whose
// seconds can be large.
struct AppState {
    // --- persisted settings, in load order ---
    QString DecimalSeparatorScreen = QStringLiteral(".");
    QString DecimalSeparatorPrint = QStringLiteral(".");
    QString DecimalSeparatorFileRead = QStringLiteral(".");
    QString DecimalSeparatorFileWrite = QStringLiteral(".");
    float QM5DDriftLimit = 5;
    float QM5LDriftLimit = 5;
    float QM5SDriftLimit = 5;
    float QM5TDriftLimit = 5;
    float QM5WDriftLimit = 5;
    QString QM5DUnits = QStringLiteral("SI");
    QString QM5LUnits = QStringLiteral("SI");
    QString QM5SUnits = QStringLiteral("SI");
    QString QM5TUnits = QStringLiteral("SI");
    QString QM5WUnits = QStringLiteral("SI");
    QString DTUnits = QStringLiteral("SI");
    float QM5DRange = 1.0f;
    float QM5LRange = 1.0f;
    float QM5SRange = 1.0f;
    float QM5TRange = 1.0f;
    float QM5WRange = 1.0f;
    float DTRange = 1.0f;
    qint16 Weight = 0;
    qint16 MeasureContainer = 0;
    QString Frequency = QStringLiteral("LF");
    float ContainerWeight = 0;
    float ContainerMSSI = 0;
    float ContainerMSCGS = 0;
    float ContainerVolume = 10;
    float QM5LInterval = 25;
    QString QM5LIntervalUnits = QStringLiteral("mm");
    qint16 DiameterCorrection = 0;
    float CoreDiameter = 100;
    float SensorDiameter = 125;
    float QM5SInterval = 25;
    QString QM5SIntervalUnits = QStringLiteral("mm");
    QString Alignment = QStringLiteral("Strata");
    QString Baud = QStringLiteral("1200");
    qint16 Com = 2;
    float QM5FDriftLimit = 5;
    QString QM5FUnits = QStringLiteral("SI");
    float QM5FRange = 1.0f;
    qint16 MeasureContainerG = 0;
    float ContainerMSSIG = -0.6908f;
    float ContainerMSCGSG = -0.55f;
    float QM5WInterval = 25;
    QString QM5WIntervalUnits = QStringLiteral("mm");
    bool AvgConfirm = true;

    // --- persisted beside the table: the device of each port number "Com" ---
    // (portDeviceKeys() in Settings.cpp; COM1 to COM4 on Windows, device paths
    // elsewhere).
#ifdef Q_OS_WIN
    QString ComDevice1 = QStringLiteral("COM1");
    QString ComDevice2 = QStringLiteral("COM2");
    QString ComDevice3 = QStringLiteral("COM3");
    QString ComDevice4 = QStringLiteral("COM4");
#else
    QString ComDevice1 = QStringLiteral("/dev/ttyS0");
    QString ComDevice2 = QStringLiteral("/dev/ttyS1");
    QString ComDevice3 = QStringLiteral("/dev/ttyS2");
    QString ComDevice4 = QStringLiteral("/dev/ttyS3");
#endif

    // --- shared fields (not persisted) ---
    QString ActiveSensor;
    QString DataFilePath;
    QString BatchReference;
    bool DataSaved = false;
    bool MeterZeroed = false;
    qint16 MeasurementCount = 0;
    bool ContainerMode = false;
    float FillHeight = 0;

    // Drift state. Times are seconds of the monotonic clock (Clock::now()).
    float BaselineAir = 0;
    double BaselineTime = 0;
    float NewAir = 0;
    double NewAirTime = 0;
    float AirDrift = 0;
    double DriftInterval = 0;
    // Rows 0..MaxRows, columns 0..3: reading times on the monotonic clock.
    std::vector<std::array<double, 4>> ReadingTimes
        = std::vector<std::array<double, 4>>(MaxRows + 1);
    bool UncorrectedReadings = false;

    // Decimal separator of the operating system's number form, found at start-up.
    QString LocaleSeparator = QStringLiteral(".");

    void clearReadingTimes();
};

// Port settings texts for the two baud rates.
inline const QString PortSettings1200 = QStringLiteral("1200,N,7,2");
inline const QString PortSettings9600 = QStringLiteral("9600,N,8,2");
