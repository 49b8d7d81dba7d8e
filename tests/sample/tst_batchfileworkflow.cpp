// QM5D and QM5F data files through the real windows: File > Open fills the
// measurement window, File > Save writes its table back. What is read is what
// is written (the date and path of line 3 aside, and the frequency, at which
// every QM5D window starts anew).

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "sample/BatchMeasureWindow.h"
#include "sample/BatchSetupDialog.h"
#include "sample/DataGrid.h"
#include "support/BatchBench.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives empty bytes when the file cannot be opened, so a caller cannot tell a missing file from an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads from the GOLDEN_DIR build directory. Empty bytes stop the whole run with qFatal rather
// than failing one row, so no row compares against nothing.
QByteArray golden(const QString &name)
{
    const QByteArray bytes = fileBytes(QStringLiteral(GOLDEN_DIR "/") + name);
    if (bytes.isEmpty())
        qFatal("missing golden file %s", qPrintable(name));
    return bytes;
}

// QVERIFY here returns only from this helper. If the open fails, the caller carries on and the
// later open or compare fails instead.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The bytes with line 3 as a save to `path` on 05-03-2024 at 10:07 writes it.
QByteArray savedAs(QByteArray bytes, const QString &path)
{
    const qsizetype start = bytes.indexOf("\r\n", bytes.indexOf("\r\n") + 2) + 2;
    const qsizetype end = bytes.indexOf("\r\n", start);
    return bytes.replace(
        start, end - start, "\"05-03-2024 10:07\",\"" + path.toUtf8() + "\",\"Ferrodex 32/2.44\"");
}

// Every occurrence of `from` is replaced. An edit whose target is absent aborts the run, so a
// golden file that no longer matches the edit cannot pass unedited.
QByteArray replaced(QByteArray bytes, const QByteArray &from, const QByteArray &to)
{
    if (!bytes.contains(from))
        qFatal("edit target not found: %s", from.constData());
    return bytes.replace(from, to);
}

// AvgConfirm is cleared before makeWindow, so the window is built with it already off.
struct Bench : BatchBench {
    Bench()
    {
        state.AvgConfirm = false;
        makeWindow(true);
    }
    // QCOMPARE in a destructor only records a failure. Any prompt left unanswered or busy depth
    // left open fails the test that owned the bench.
    ~Bench()
    {
        QCOMPARE(prompter.pending(), 0);
        QCOMPARE(busy.depth, 0);
    }

    // Opens the file and saves it again under `target`.
    void openAndSave(const QString &file, const QString &target)
    {
        // Both answers are queued before their menus are triggered, since each file dialog takes
        // its answer from the queue when it opens.
        files.openAnswers.enqueue(file);
        trigger("mnuOpen");
        QVERIFY(measure());
        files.saveAnswers.enqueue(target);
        trigger("mnuSave");
        QCOMPARE(window->instructions(), QStringLiteral("Data saved"));
    }
};

} // namespace

class BatchFileWorkflowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goldenFilesThroughTheWindows_data();
    void goldenFilesThroughTheWindows();
    void weightFlagOtherThanOneOrZero();
    void damagedWeightSettingKeepsVolume();
};

// The shown rows are the texts the window displays, one list per sample. The QM5D rows have
// reference, weight, LF, HF and fd%, and the QM5F rows have reference, fill and value.
void BatchFileWorkflowTest::goldenFilesThroughTheWindows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QList<QStringList>>("shown");
    const QList<QStringList> mass { { "A1", "15.20", "123.4", "120.1", "2.67" },
        { "A2", "14.00", "98.0", "", "" } };
    const QList<QStringList> volume { { "V1", "", "45.6", "44.9", "1.54" },
        { "V2", "", "-2.0", "", "" } };
    const QList<QStringList> fill { { "F1", "18.5", "33.3" }, { "F2", "22.0", "-1.2" } };
    QTest::newRow("QM5D mass") << "qm5d_mass.sus"
                               << "." << mass;
    QTest::newRow("QM5D volume") << "qm5d_volume.sus"
                                 << "." << volume;
    QTest::newRow("QM5F") << "qm5f.sus"
                          << "." << fill;
    // The rows are taken by value, so mass and fill keep their dots. Every column but the
    // reference swaps '.' for ',', so "15.20" becomes "15,20".
    const auto commas = [](QList<QStringList> rows) {
        for (QStringList &row : rows)
            for (int c = 1; c < row.size(); ++c)
                row[c].replace(QLatin1Char('.'), QLatin1Char(','));
        return rows;
    };
    QTest::newRow("QM5D mass, comma screen") << "qm5d_mass.sus"
                                             << "," << commas(mass);
    QTest::newRow("QM5F, comma screen") << "qm5f.sus"
                                        << "," << commas(fill);
}

void BatchFileWorkflowTest::goldenFilesThroughTheWindows()
{
    QFETCH(QString, file);
    QFETCH(QString, screen);
    QFETCH(QList<QStringList>, shown);
    QTemporaryDir dir;
    const QString opened = dir.filePath(file);
    const QByteArray bytes = golden(file);
    writeFile(opened, bytes);
    Bench b;
    // The screen separator is set before the open, so the rows are filled with it.
    b.state.DecimalSeparatorScreen = screen;
    b.files.openAnswers.enqueue(opened);
    b.trigger("mnuOpen");
    BatchMeasureWindow *m = b.measure();
    QVERIFY(m);
    QCOMPARE(m->objectName(),
        file.startsWith(QLatin1String("qm5f")) ? QStringLiteral("frmQM5FMeasure")
                                               : QStringLiteral("frmQM5DMeasure"));
    QCOMPARE(b.shownRows(), shown);
    // The grid has 8 rows, although the file holds two samples.
    QCOMPARE(b.table()->rows(), 8);
    QCOMPARE(b.menus(), QStringLiteral("000011110"));
    // An opened file leaves DataFilePath empty, so Save asks for a path, and that is why a save
    // answer is queued.
    QVERIFY(b.state.DataFilePath.isEmpty());

    const QString target = dir.filePath(QStringLiteral("written.sus"));
    b.files.saveAnswers.enqueue(target);
    b.trigger("mnuSave");
    QCOMPARE(b.window->instructions(), QStringLiteral("Data saved"));
    QByteArray expected = savedAs(bytes, target);
    // The mass-specific data set was saved at HF; its window starts at LF.
    if (file == QLatin1String("qm5d_mass.sus"))
        expected = replaced(expected, "\"Frequency\",\"HF\"", "\"Frequency\",\"LF\"");
    const QByteArray written = fileBytes(target);
    // Comparing sizes first gives a short message before the full byte comparison.
    QCOMPARE(written.size(), expected.size());
    QCOMPARE(written, expected);
}

// A file whose weight flag is neither 0 nor 1 is read as mass-specific, and so
// it is saved again: the container weight and every sample weight stay.
void BatchFileWorkflowTest::weightFlagOtherThanOneOrZero()
{
    QTemporaryDir dir;
    const QString opened = dir.filePath(QStringLiteral("flag2.sus"));
    const QByteArray bytes = replaced(golden(QStringLiteral("qm5d_mass.sus")),
        "\"Weight Correction\",\"1\"", "\"Weight Correction\",\"2\"");
    writeFile(opened, bytes);
    Bench b;
    // A container volume of 7 set beforehand must come through the open unchanged, which shows the
    // mass-specific read leaves it alone.
    b.state.ContainerVolume = 7;
    const QString target = dir.filePath(QStringLiteral("written.sus"));
    b.openAndSave(opened, target);
    QCOMPARE(b.state.Weight, qint16(1));
    QCOMPARE(b.state.ContainerWeight, 12.27f);
    QCOMPARE(b.state.ContainerVolume, 7.0f);
    QCOMPARE(b.table()->text(0, 1), QStringLiteral("Weight"));
    QCOMPARE(b.table()->text(1, 1), QStringLiteral("15.20"));
    QVERIFY(b.in<QLineEdit>("SWeight")->isVisibleTo(b.measure()));
    const QByteArray expected = replaced(savedAs(golden(QStringLiteral("qm5d_mass.sus")), target),
        "\"Frequency\",\"HF\"", "\"Frequency\",\"LF\"");
    QCOMPARE(fileBytes(target), expected);
}

// A settings store that holds a weight flag of 2 gives a volume-specific data
// set (only 1 is mass-specific); its file says so, so the sample volume is
// read back as a volume, not as a container weight.
void BatchFileWorkflowTest::damagedWeightSettingKeepsVolume()
{
    QTemporaryDir dir;
    Bench b;
    // Weight and ContainerWeight are set before New Data File so the setup dialog starts from
    // them. A flag of 2 still leaves the volume option OptionW1 checked.
    b.state.Weight = 2;
    b.state.ContainerWeight = 4;
    BatchSetupDialog *setup = b.newDataFile(SensorCode::QM5D);
    QVERIFY(b.in<QRadioButton>(setup, "OptionW1")->isChecked());
    b.onCorrectionDialogs({ [](QDialog &d) {
        QCOMPARE(d.objectName(), QStringLiteral("frmQM5DVolume"));
        d.findChild<QRadioButton *>(QStringLiteral("Option3"))->click();
        d.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    } });
    b.prompter.answer(PromptAnswer::Ok);
    b.in<QPushButton>(setup, "Command5")->click();
    b.measureSample(QStringLiteral("V1"), 12.16);
    QCOMPARE(b.shownRows(), (QList<QStringList> { { "V1", "", "10.0", "", "" } }));
    const QString saved = dir.filePath(QStringLiteral("v.sus"));
    b.files.saveAnswers.enqueue(saved);
    b.trigger("mnuSave");
    const QByteArray bytes = fileBytes(saved);
    QVERIFY2(bytes.contains("\"Volume Correction\",\"0\"\r\n\"Container volume\",\"12.16\"\r\n"),
        bytes.constData());
    QVERIFY2(bytes.endsWith("\"V1\",\"12.16\",\"10.0\",\"\",\"\"\r\n"), bytes.constData());

    // The window is closed and deleted before reopening, so measure() and shownRows() see only the
    // reopened window.
    b.trigger("mnuClose");
    b.deleteClosed();
    // The volume is reset to 1 so that the 12.16 checked below can only come from the saved file.
    b.state.ContainerVolume = 1;
    b.files.openAnswers.enqueue(saved);
    b.trigger("mnuOpen");
    QCOMPARE(b.state.Weight, qint16(0));
    QCOMPARE(b.state.ContainerVolume, 12.16f);
    // The container weight of 4 survives the round trip, because a volume-specific file does not
    // overwrite it.
    QCOMPARE(b.state.ContainerWeight, 4.0f);
    QCOMPARE(b.shownRows(), (QList<QStringList> { { "V1", "", "10.0", "", "" } }));
}

QTEST_MAIN(BatchFileWorkflowTest)
#include "tst_batchfileworkflow.moc"
