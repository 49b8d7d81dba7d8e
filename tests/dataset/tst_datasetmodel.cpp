/*
 * Exercises DataSetModel, a table model whose row 0 holds the column headings and whose data rows
 * from 1 up appear in the view one row higher, so model row 2 is index row 1. Each cell keeps a
 * number form with the locale separator beside the text shown on screen, and may carry a reading
 * spread and a note that a new value drops. Rows also carry a mark, painted on one chosen column,
 * and a reading time. The tests write through the setters and read back through the getters, the
 * item-model roles and the change signals.
 */
#include "dataset/DataSetModel.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>
#include <QTest>

// Registers RowMark with the meta-type system so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(RowMark)

class TestDataSetModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void staysConsistentThroughEdits();
    void cellsKeepNumberFormBesideShownText_data();
    void cellsKeepNumberFormBesideShownText();
    void markPaintsTheMarkedColumnOnly_data();
    void markPaintsTheMarkedColumnOnly();
    void changeSignalsCoverTheChangedRowAlone();
    void writesOutsideTheRowsAreDropped();
    void cellTextReadsTheRowsAsTheyNowStand();
    void notesAndSpreadsGoWithTheirValue();
};

// The model checked by QAbstractItemModelTester while rows come and go and
// cells, headings and marks change: any broken begin/end pairing, index or
// row count fails the test.
void TestDataSetModel::staysConsistentThroughEdits()
{
    DataSetModel model(3);
    // The tester watches the model's signals from here on, so every later call is checked, and it
    // reports each broken rule as a QtTest failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setMarkedColumn(2);
    model.setText(0, 0, QStringLiteral("Place"));
    // Growing to 8 rows, then 9, then shrinking to 4 makes the tester see both inserts and
    // removals; row 7, written below, is among the rows setRows(4) drops, so its shown text reads
    // back empty.
    model.setRows(8);
    model.setNumber(1, 1, QStringLiteral("1.5"), QStringLiteral("1,5"));
    model.setText(7, 2, QStringLiteral("-"));
    model.setMark(7, RowMark::Uncorrected);
    model.setRows(9);
    model.setRows(4);
    QCOMPARE(model.rowCount(), 4);
    // Row 1 survives the shrink and keeps its number form "1.5", although "1,5" is what is shown.
    QCOMPARE(model.numberForm(1, 1), QStringLiteral("1.5"));
    QCOMPARE(model.shownText(7, 2), QString());
    // clear removes every data row but keeps the headings, so heading(0) still reads the text
    // written to row 0.
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.heading(0), QStringLiteral("Place"));
}

void TestDataSetModel::cellsKeepNumberFormBesideShownText_data()
{
    QTest::addColumn<bool>("number");
    QTest::addColumn<QString>("numberForm");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("expectedNumberForm");
    QTest::addColumn<QString>("localeSeparator");
    // An invalid QVariant means the cell must yield no number.
    QTest::addColumn<QVariant>("expectedNumber");

    // The screen separator at writing time stays on screen; the number form
    // keeps LocaleSeparator whatever the screen shows.
    QTest::newRow("comma on screen, point locale") << true << "24.7"
                                                   << "24,7"
                                                   << "24.7"
                                                   << "." << QVariant(24.7);
    // Here the number form holds the comma, so number() is read with "," as the separator and the
    // shown "-12.3" plays no part.
    QTest::newRow("point on screen, comma locale") << true << "-12,3"
                                                   << "-12.3"
                                                   << "-12,3"
                                                   << "," << QVariant(-12.3);
    // A text cell's number form is its text.
    QTest::newRow("reference text") << false << ""
                                    << "S-12"
                                    << "S-12"
                                    << "." << QVariant();
    // A text cell still yields a number when its text parses as one with the given separator.
    QTest::newRow("text that reads as a number") << false << ""
                                                 << "7"
                                                 << "7"
                                                 << "." << QVariant(7.0);
    // An emptied reading: the number form is empty even though a text is shown.
    QTest::newRow("empty number form") << true << ""
                                       << "x"
                                       << ""
                                       << "." << QVariant();
}

void TestDataSetModel::cellsKeepNumberFormBesideShownText()
{
    QFETCH(bool, number);
    QFETCH(QString, numberForm);
    QFETCH(QString, shown);
    QFETCH(QString, expectedNumberForm);
    QFETCH(QString, localeSeparator);
    QFETCH(QVariant, expectedNumber);

    DataSetModel model(2);
    // Three data rows, so model row 2 is view index row 1, the cell checked below.
    model.setRows(3);
    // Overwrite a cell of the other kind first: a rewrite must not keep it.
    if (number) {
        model.setText(2, 1, QStringLiteral("old"));
        model.setNumber(2, 1, numberForm, shown);
    } else {
        model.setNumber(2, 1, QStringLiteral("9.9"), QStringLiteral("9,9"));
        model.setText(2, 1, shown);
    }
    // index(1, 1) is model row 2, because row 0 of the model holds the headings and is not a view
    // row.
    const QModelIndex cell = model.index(1, 1);
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), shown);
    QCOMPARE(cell.data(DataSetModel::NumberFormRole).toString(), expectedNumberForm);
    QCOMPARE(model.numberForm(2, 1), expectedNumberForm);
    QCOMPARE(model.shownText(2, 1), shown);
    // The cell is centred whichever kind of value it holds.
    QCOMPARE(cell.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // number() parses the number form, not the shown text.
    const std::optional<double> value = model.number(2, 1, localeSeparator);
    QCOMPARE(value.has_value(), expectedNumber.isValid());
    if (value)
        QCOMPARE(*value, expectedNumber.toDouble());
}

void TestDataSetModel::markPaintsTheMarkedColumnOnly_data()
{
    QTest::addColumn<RowMark>("mark");
    QTest::addColumn<QColor>("background"); // invalid: no brush
    QTest::addColumn<bool>("hasToolTip");

    // With no mark the marked column gets no brush at all, while Corrected paints an explicit
    // white.
    QTest::newRow("none") << RowMark::None << QColor() << false;
    QTest::newRow("uncorrected") << RowMark::Uncorrected << QColor(255, 204, 204) << false;
    QTest::newRow("corrected") << RowMark::Corrected << QColor(255, 255, 255) << false;
    QTest::newRow("uncorrectable") << RowMark::Uncorrectable << QColor(255, 226, 160) << true;
    QTest::newRow("no reading") << RowMark::NoReading << QColor(255, 225, 225) << true;
}

void TestDataSetModel::markPaintsTheMarkedColumnOnly()
{
    QFETCH(RowMark, mark);
    QFETCH(QColor, background);
    QFETCH(bool, hasToolTip);

    DataSetModel model(3);
    model.setMarkedColumn(1);
    model.setRows(2);
    model.setNumber(2, 1, QStringLiteral("1.0"), QStringLiteral("1.0"));
    // Row 2 gets the mark and row 1 stays unmarked, to show the paint stays on its own row.
    model.setMark(2, mark);

    QCOMPARE(model.mark(2), mark);
    // The mark is read back through MarkRole on column 0, a column that is itself left unpainted.
    QCOMPARE(model.index(1, 0).data(DataSetModel::MarkRole).toInt(), int(mark));
    const QVariant brush = model.index(1, 1).data(Qt::BackgroundRole);
    QCOMPARE(brush.isValid(), background.isValid());
    if (background.isValid()) {
        QCOMPARE(brush.value<QBrush>().color(), background);
        QCOMPARE(brush.value<QBrush>().style(), Qt::SolidPattern);
    }
    QCOMPARE(!model.index(1, 1).data(Qt::ToolTipRole).toString().isEmpty(), hasToolTip);
    // The other columns and the other row stay unpainted.
    QVERIFY(!model.index(1, 0).data(Qt::BackgroundRole).isValid());
    QVERIFY(!model.index(1, 2).data(Qt::BackgroundRole).isValid());
    QVERIFY(!model.index(0, 1).data(Qt::BackgroundRole).isValid());
    QCOMPARE(model.mark(1), RowMark::None);
}

void TestDataSetModel::changeSignalsCoverTheChangedRowAlone()
{
    DataSetModel model(3);
    model.setMarkedColumn(2);
    model.setRows(10);
    // The spy starts after the setup, so only the signals of the steps below are counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    struct Step {
        const char *name;
        std::function<void()> apply;
        int column; // -1: the whole row
    };
    // Each step writes to model row 4, which must surface as view row 3; a cell write covers only
    // its own column, while a mark covers columns 0 to 2.
    const std::vector<Step> steps {
        { "number", [&] { model.setNumber(4, 1, QStringLiteral("2.5"), QStringLiteral("2,5")); },
            1 },
        { "text", [&] { model.setText(4, 0, QStringLiteral("S-4")); }, 0 },
        { "mark", [&] { model.setMark(4, RowMark::Uncorrected); }, -1 },
    };
    for (const Step &step : steps) {
        changed.clear();
        step.apply();
        QVERIFY2(changed.size() == 1, step.name);
        const QModelIndex first = changed.at(0).at(0).value<QModelIndex>();
        const QModelIndex last = changed.at(0).at(1).value<QModelIndex>();
        QVERIFY2(first.row() == 3 && last.row() == 3, step.name);
        QVERIFY2(first.column() == (step.column < 0 ? 0 : step.column), step.name);
        QVERIFY2(last.column() == (step.column < 0 ? 2 : step.column), step.name);
    }
    // The same mark again changes nothing, and says nothing.
    changed.clear();
    // Setting the mark the row already has emits no dataChanged.
    model.setMark(4, RowMark::Uncorrected);
    QCOMPARE(changed.size(), 0);
    // A heading is no row: it says so through the header signal.
    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
    // Row 0 is the heading row, so writing there emits headerDataChanged and no dataChanged.
    model.setText(0, 2, QStringLiteral("Reading"));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(header.size(), 1);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Reading"));
}

void TestDataSetModel::writesOutsideTheRowsAreDropped()
{
    DataSetModel model(2);
    model.setRows(2);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Each write misses the table: row 3 lies beyond 2 rows, column 2 beyond columns 0 and 1, and
    // rows -1 and 5 are out of range; none may grow the model or emit dataChanged.
    model.setText(3, 0, QStringLiteral("x"));
    model.setNumber(1, 2, QStringLiteral("1"), QStringLiteral("1"));
    model.setMark(-1, RowMark::Corrected);
    model.setReadingTime(5, 10);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(model.rowCount(), 2);
    // Reads outside the rows give empty defaults: an empty text, RowMark::None and a time of 0.
    QCOMPARE(model.numberForm(3, 0), QString());
    QCOMPARE(model.mark(3), RowMark::None);
    QCOMPARE(model.readingTime(5), 0.0);
}

void TestDataSetModel::cellTextReadsTheRowsAsTheyNowStand()
{
    DataSetModel model(2);
    model.setRows(1);
    model.setText(0, 0, QStringLiteral("Place"));
    // The callable is taken before the writes below and still sees them, so it reads the model as
    // it stands rather than a copy, giving the number form "3.0", not the shown "3,0".
    const auto cells = model.cellText();
    model.setNumber(1, 1, QStringLiteral("3.0"), QStringLiteral("3,0"));
    model.setReadingTime(1, 42.5);
    QCOMPARE(cells(1, 1), QStringLiteral("3.0"));
    QCOMPARE(cells(0, 0), QStringLiteral("Place"));
    QCOMPARE(model.readingTime(1), 42.5);
}

// A cell's note and the spread of its readings describe the value written with
// them: a new value, or a text, drops both. A mark's colour and tooltip on the
// marked column stay above a note's colour.
void TestDataSetModel::notesAndSpreadsGoWithTheirValue()
{
    DataSetModel model(3);
    model.setRows(2);
    model.setMarkedColumn(1);
    // Column 2 is not the marked column, so the note alone decides its colour.
    model.setNumber(1, 2, QStringLiteral("5.00"), QStringLiteral("5.00"));
    model.setReadingSpread(1, 2, { 3, 0.2 });
    QSignalSpy changed(&model, &DataSetModel::dataChanged);
    // One note emits a single dataChanged; its text becomes the tooltip and, with its second field
    // true, it paints the cell in flagColour.
    model.setNote(1, 2, { QStringLiteral("5.00 ± 1.20 %"), true });
    QCOMPARE(changed.size(), 1);
    const QModelIndex cell = model.index(0, 2);
    QCOMPARE(model.data(cell, Qt::ToolTipRole).toString(), QStringLiteral("5.00 ± 1.20 %"));
    QCOMPARE(model.data(cell, Qt::BackgroundRole), QVariant(QBrush(DataSetModel::flagColour())));
    QCOMPARE(model.readingSpread(1, 2).count, 3);

    // A new number on the same cell drops the note and resets the spread count to 0.
    model.setNumber(1, 2, QStringLiteral("6.00"), QStringLiteral("6.00"));
    QVERIFY(!model.data(cell, Qt::ToolTipRole).isValid());
    QVERIFY(!model.data(cell, Qt::BackgroundRole).isValid());
    QCOMPARE(model.readingSpread(1, 2).count, 0);
    model.setNote(1, 2, { QStringLiteral("x"), true });
    // Writing a text, even an empty one, also drops the note set just before.
    model.setText(1, 2, QString());
    QVERIFY(!model.data(cell, Qt::BackgroundRole).isValid());

    model.setNote(2, 1, { QStringLiteral("note"), true });
    // Column 1 is the marked column, so once row 2 is Uncorrectable the mark's colour wins over
    // the note's flag colour.
    model.setMark(2, RowMark::Uncorrectable);
    QVERIFY(model.data(model.index(1, 1), Qt::BackgroundRole)
        != QVariant(QBrush(DataSetModel::flagColour())));
}

// QTEST_GUILESS_MAIN supplies a main that runs every private slot without a GUI application; the
// moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
