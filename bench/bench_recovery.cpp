// Recovery file benchmark: the cost of keeping the open data set on disk after a
// change, as the recovery keeper does after every reading. It prints figures;
// it asserts nothing.
//
//   bench_recovery [FOLDER]     FOLDER: where to write (a temporary folder in
//                               the system's temporary location by default;
//                               give one on the disk that holds the per-user
//                               data folder to measure that disk)
//
// For a QM5D data set (five columns, the widest rows) and a QM5L data set of 10
// and 1500 rows, the median and 90th percentile over 200 writes of:
//   bytes   building the data file's bytes (the data file writer) and the notes
//   write   the whole write: both files replaced and synced to the disk
// Goal: the median write of 1500 rows under 3 ms.

#include "app/AppState.h"
#include "app/NumberText.h"
#include "datafile/RecoveryFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Figures {
    double median;
    double p90;
};

Figures figures(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return { times[times.size() / 2], times[times.size() * 9 / 10] };
}

// A data set of `rows` rows of the sensor, with readings of the usual size.
AppState dataSet(const QString &sensor, int rows)
{
    AppState state;
    state.ActiveSensor = sensor;
    state.BatchReference = QStringLiteral("Lake 7, core B");
    state.MeasurementCount = qint16(rows);
    return state;
}

// The table of such a data set, held as a window holds its cells: texts in
// number form, handed over without work.
CellText cells(const QString &sensor, int rows)
{
    const bool profile = sensor == SensorCode::QM5L;
    const QString point = QStringLiteral(".");
    auto table = std::make_shared<std::vector<QStringList>>();
    for (int row = 1; row <= rows; ++row) {
        const QString reading
            = NumberText::format(100.0 + (row * 37 % 500) / 10.0, ReadingFormat, point);
        if (profile)
            table->push_back({ QString::number(row * 25), reading });
        else
            table->push_back({ QStringLiteral("Sample %1").arg(row), QString(), reading,
                NumberText::format(99.0 + (row * 41 % 500) / 10.0, ReadingFormat, point),
                NumberText::format(1.0 + (row % 300) / 100.0, FrequencyDependenceFormat, point) });
    }
    return [table](int row, int column) { return table->at(size_t(row - 1)).value(column); };
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QTextStream out(stdout);
    out << "Recovery file writes in " << folder << " (median / 90th percentile, ms)\n";
    constexpr int Repeats = 200;
    for (const QString &sensor : { SensorCode::QM5D, SensorCode::QM5L }) {
        for (int rows : { 10, 1500 }) {
            const AppState state = dataSet(sensor, rows);
            const CellText table = cells(sensor, rows);
            std::vector<double> bytesTimes;
            std::vector<double> writeTimes;
            qint64 size = 0;
            RecoveryFile file(folder);
            for (int i = 0; i < Repeats; ++i) {
                const RecoveryNotes notes { QDateTime::currentDateTime(), QString(), false,
                    sensor == SensorCode::QM5L ? QList<int> { rows } : QList<int> {} };
                QElapsedTimer timer;
                timer.start();
                const QByteArray data = dataFileBytes(state, table, notes.changedAt);
                const QByteArray notesBytes
                    = recoveryNotesBytes(notes, state.DecimalSeparatorFileWrite, rows, data);
                bytesTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
                size = data.size() + notesBytes.size();
                timer.start();
                if (const auto failure = file.write(state, table, notes)) {
                    out << "write failed: " << *failure << "\n";
                    return 1;
                }
                writeTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            file.remove();
            const Figures bytes = figures(bytesTimes);
            const Figures write = figures(writeTimes);
            out << QStringLiteral("%1 %2 rows (%3 kB): bytes %4 / %5, write %6 / %7\n")
                       .arg(sensor)
                       .arg(rows, 4)
                       .arg(double(size) / 1024.0, 0, 'f', 1)
                       .arg(bytes.median, 0, 'f', 3)
                       .arg(bytes.p90, 0, 'f', 3)
                       .arg(write.median, 0, 'f', 3)
                       .arg(write.p90, 0, 'f', 3);
            out.flush();
        }
    }
    return 0;
}
