#pragma once

#include "app/ActivityLog.h"
#include "dataset/DataSetModel.h"
#include "dataset/DataSetWindow.h"
#include "support/FakePrintDialog.h"
#include "support/QM5TBench.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

class QM5TMeasureWindow;
class PrintDialog;

// The data-set window of a profile or drift-test data set, whose windows are not
// part of the printing tests: the plot reads the chart points it is given, not
// the table.
class StandInWindow : public DataSetWindow {
public:
    const DataSetModel &model() const override { return table; }
    void focusDataWindow() override { ++focused; }
    QList<QPointF> chartPoints() const override { return points; }
    // Fills rows 1 to `rows`, columns 0 to `columns` - 1, from `cell`.
    void fill(int rows, int columns, const std::function<QString(int, int)> &cell)
    {
        table.setRows(rows);
        for (int row = 1; row <= rows; ++row)
            for (int column = 0; column < columns; ++column)
                table.setText(row, column, cell(row, column));
    }
    DataSetModel table { 5 };
    QList<QPointF> points;
    int focused = 0;
};

// The main window with the QM5T windows and the print commands installed, a
// print dialog (the fake one handing back PDF printers, unless another is
// given) and an activity log from which the status texts are read back in
// order. Each footer time asked for is one minute later than the one before,
// from 05-03-2024 10:07.
struct PrintBench : QM5TBench {
    FakePrintDialog printDialog;
    QTemporaryDir dir;
    ActivityLog log { dir.filePath(QStringLiteral("activity.log")) };
    int minute = 7;

    explicit PrintBench(PrintDialog *dialog = nullptr);
    ~PrintBench();

    QString path(const QString &name) const { return dir.filePath(name); }

    // The status texts written so far, in order.
    QStringList statuses() const;
    // The status texts written since `before` (a statuses() count).
    QStringList statusesSince(int before) const { return statuses().mid(before); }

    // A QM5T batch "Lake core, batch 7", range 0.1, CGS, measured in the real
    // window: S1 12.34, S2 whose measurement was cancelled (no value), S3 -0.44.
    QM5TMeasureWindow *measuredBatch();
    void measureSample(const QString &reference, std::optional<double> value);

    // A QM5S data set "Scan 3" held by `standIn`, its settings in the state
    // record, as its window keeps them.
    void scanDataSet(StandInWindow &standIn);
};

// The lines of the listing of measuredBatch() printed at 10:`minute`, each with
// its runs of blanks made one space (see wordLines).
QStringList batchListing(int minute);

// How every "Print error " message ends.
extern const QString PrintErrorEnd;
