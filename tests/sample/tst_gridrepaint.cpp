// What the data grid repaints when a reading is added: the rows it touches,
// not the whole table, and no more late in a long data set than early. Each
// case drives the grid as one of the measurement windows does per reading and
// counts the area its viewport paints.

#include "dataset/DataSetModel.h"
#include "sample/DataGrid.h"
#include "sample/SampleTable.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>

namespace {

// Sums the area of every paint event of a widget.
class PaintArea : public QObject {
public:
    explicit PaintArea(QWidget *widget) { widget->installEventFilter(this); }
    qint64 area = 0;
    int events = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++events;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                area += qint64(r.width()) * r.height();
        }
        return false;
    }
};

// One reading as each window writes it.
void addReading(const QString &window, DataGrid &grid, int row)
{
    const QString value = QString::number(row % 17) + QStringLiteral(".5");
    if (window == QLatin1String("drift")) {
        grid.setText(row, 0, QString::number(row));
        if (row > 6) {
            grid.setRows(row + 2);
            grid.setTopRow(row - 5);
        }
        grid.setNumber(row, 1, value, value);
        grid.setNumber(row, 2, value, value);
    } else if (window == QLatin1String("profile")) {
        if (row > 6)
            grid.setRows(SampleTable::rowsFor(row));
        grid.setNumber(row, 0, QString::number(row), QString::number(row));
        if (row > 7)
            grid.setTopRow(row - 6);
        grid.setNumber(row, 1, value, value);
        grid.dataSet().setMark(row, RowMark::Uncorrected);
        grid.setCurrentGridRow(row);
    } else { // batch: a sample's row, then its value once measured
        if (row > 6) {
            grid.setRows(SampleTable::rowsFor(row));
            grid.setTopRow(SampleTable::topRowFor(row));
        }
        grid.setText(row, 0, QStringLiteral("S") + QString::number(row));
        grid.setCurrentGridRow(row);
        grid.setNumber(row, 1, value, value);
        grid.setNumber(row, 2, value, value);
    }
}

} // namespace

class GridRepaintTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readingRepaintsItsRowsOnly_data();
    void readingRepaintsItsRowsOnly();
};

void GridRepaintTest::readingRepaintsItsRowsOnly_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("drift test") << "drift";
    QTest::newRow("profile") << "profile";
    QTest::newRow("batch") << "batch";
}

void GridRepaintTest::readingRepaintsItsRowsOnly()
{
    QFETCH(QString, window);
    DataSetModel model(3);
    model.setMarkedColumn(1);
    DataGrid grid(model, 12);
    grid.setRows(8);
    grid.fitColumnsTo(QStringLiteral("00000.0"));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    PaintArea painted(grid.viewport());

    const int rowHeight = grid.rowHeight(0);
    const qint64 whole = qint64(grid.viewport()->width()) * grid.viewport()->height();
    // A reading may repaint its own row, the row that was current before it,
    // and the row the scroll brings into sight.
    const qint64 rowsAllowed = 3 * qint64(grid.viewport()->width()) * rowHeight;
    QList<qint64> perReading;
    for (int row = 1; row <= 200; ++row) {
        QCoreApplication::processEvents();
        painted.area = 0;
        addReading(window, grid, row);
        QCoreApplication::processEvents();
        perReading.append(painted.area);
    }
    // Once the grid scrolls, each reading repaints a few rows, never the grid.
    for (int row = 20; row <= 200; ++row) {
        const qint64 area = perReading.at(row - 1);
        QVERIFY2(area <= rowsAllowed,
            qPrintable(QStringLiteral("reading %1 painted %2 of %3 pixels (a row is %4)")
                           .arg(row)
                           .arg(area)
                           .arg(whole)
                           .arg(qint64(grid.viewport()->width()) * rowHeight)));
    }
    // The grid shows the newest reading.
    QCOMPARE(grid.text(200, 0).isEmpty(), false);
    QVERIFY(grid.topRow() > 180);
}

QTEST_MAIN(GridRepaintTest)
#include "tst_gridrepaint.moc"
