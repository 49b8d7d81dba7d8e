#include "app/AppState.h"
#include "datafile/CsvExport.h"

#include <QTest>

Q_DECLARE_METATYPE(CsvLayout)

// The CSV that File > Export as CSV... and `ferrodex-cli sus csv` write: every
// column kind of the data file (references as typed, depths converted, numbers
// formatted, the QM5D's volume from the settings) with each separator set-up.

namespace {

struct DataSet {
    AppState state;
    QList<QStringList> rows; // cells in number form
};

// The data sets below in number form with `locale` as LocaleSeparator: "#"
// stands for it.
DataSet dataSet(const QString &name, const QString &locale)
{
    DataSet d;
    d.state.LocaleSeparator = locale;
    const auto number = [&locale](QString text) { return text.replace(QLatin1Char('#'), locale); };
    if (name == QLatin1String("QM5T")) {
        d.state.ActiveSensor = SensorCode::QM5T;
        // References holding each delimiter, a quote and a line break; an empty
        // reading; a reading with more digits than the reading format keeps.
        d.rows = { { "S1", number("12#3") }, { "S;2", number("-0#4") }, { "S3, top", "" },
            { QString::fromUtf8("B\u00FCrde \"\u00D8\"\nx"), number("1234#56") } };
    } else if (name == QLatin1String("QM5D volume")) {
        d.state.ActiveSensor = SensorCode::QM5D;
        d.state.Weight = 0;
        d.state.ContainerVolume = 10.5f;
        d.rows = { { "V1", "", number("45#6"), number("44#9"), number("1#54") },
            { "V2", "", number("-2#0"), "", "" } };
    } else if (name == QLatin1String("QM5L")) {
        d.state.ActiveSensor = SensorCode::QM5L;
        d.rows = { { "0", number("10#5") }, { number("12#5"), number("11#04") } };
    }
    d.state.MeasurementCount = qint16(d.rows.size());
    return d;
}

CsvLayout layout(char delimiter, char decimal, bool bom)
{
    CsvLayout l;
    l.delimiter = QLatin1Char(delimiter);
    l.decimalSeparator = QString(QLatin1Char(decimal));
    l.byteOrderMark = bom;
    return l;
}

const QByteArray Bom("\xEF\xBB\xBF");

} // namespace

class CsvExportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bytes_data();
    void bytes();
    void qm5dUncertaintyTakesTheReadingSpreads();
};

void CsvExportTest::bytes_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<CsvLayout>("layout");
    QTest::addColumn<QByteArray>("expected");

    // "Bürde "Ø"" and a line break, in UTF-8, quoted with its quotes doubled.
    const QByteArray burde = "\"B\xC3\xBCrde \"\"\xC3\x98\"\"\nx\"";
    const QByteArray qm5tPlain
        = "Sample,Reading\r\nS1,12.3\r\nS;2,-0.4\r\n\"S3, top\",\r\n" + burde + ",1234.6\r\n";
    const QByteArray qm5tSemicolons
        = "Sample;Reading\r\nS1;12,3\r\n\"S;2\";-0,4\r\nS3, top;\r\n" + burde + ";1234,6\r\n";
    const QByteArray qm5tCommas
        = "Sample,Reading\r\nS1,\"12,3\"\r\nS;2,\"-0,4\"\r\n\"S3, top\",\r\n" + burde
        + ",\"1234,6\"\r\n";
    // After fd%: its uncertainty and LF − HF. V1 without spreads, each value
    // known to 0.05: u = (100 / 45.6) × 0.05 × √((44.9 / 45.6)² + 1)
    // = 2.19298 × 0.05 × 1.40340 = 0.1539; LF − HF = 0.7. V2 has no fd%.
    const QByteArray qm5dPlain
        = "Sample,Volume,LF Sus,HF Sus,Freq.Dep.%,Freq.Dep.% uncertainty,Abs. Freq.Dep.\r\n"
          "V1,10.5,45.6,44.9,1.54,0.15,0.7\r\nV2,10.5,-2.0,,,,\r\n";
    const QByteArray qm5dSemicolons
        = "Sample;Volume;LF Sus;HF Sus;Freq.Dep.%;Freq.Dep.% uncertainty;Abs. Freq.Dep.\r\n"
          "V1;10,5;45,6;44,9;1,54;0,15;0,7\r\nV2;10,5;-2,0;;;;\r\n";
    const QByteArray qm5lPlain = "Depth,Value\r\n0,10.5\r\n12.5,11.0\r\n";
    const QByteArray qm5lSemicolons = "Depth;Value\r\n0;10,5\r\n12,5;11,0\r\n";

    const QString period = QStringLiteral(".");
    const QString comma = QStringLiteral(",");
    QTest::newRow("QM5T , .") << "QM5T" << period << layout(',', '.', false) << qm5tPlain;
    QTest::newRow("QM5T ; , BOM") << "QM5T" << period << layout(';', ',', true)
                                  << Bom + qm5tSemicolons;
    QTest::newRow("QM5T , , quotes decimal commas")
        << "QM5T" << period << layout(',', ',', false) << qm5tCommas;
    // Number forms with a comma (the system's locale) reach the CSV with the
    // layout's separator all the same.
    QTest::newRow("comma locale , . BOM")
        << "QM5T" << comma << layout(',', '.', true) << Bom + qm5tPlain;
    QTest::newRow("comma locale ; ,")
        << "QM5T" << comma << layout(';', ',', false) << qm5tSemicolons;
    QTest::newRow("QM5D volume , .")
        << "QM5D volume" << comma << layout(',', '.', false) << qm5dPlain;
    QTest::newRow("QM5D volume ; , BOM")
        << "QM5D volume" << period << layout(';', ',', true) << Bom + qm5dSemicolons;
    QTest::newRow("QM5L depths , .") << "QM5L" << comma << layout(',', '.', false) << qm5lPlain;
    QTest::newRow("QM5L depths ; ,")
        << "QM5L" << period << layout(';', ',', false) << qm5lSemicolons;
}

void CsvExportTest::bytes()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, locale);
    QFETCH(CsvLayout, layout);
    QFETCH(QByteArray, expected);
    const DataSet d = ::dataSet(dataSet, locale);
    const QByteArray bytes = csvBytes(
        d.state, [&d](int row, int column) { return d.rows.value(row - 1).value(column); }, layout);
    QCOMPARE(bytes.size(), expected.size());
    QCOMPARE(bytes, expected);
}

// An open data set hands over the spreads of its averaged readings: an LF value
// averaged from three readings 0.5 apart counts with 0.5 instead of 0.05.
// u = 2.19298 × √(0.96953 × 0.25 + 0.0025) = 2.19298 × 0.49486 = 1.0852
void CsvExportTest::qm5dUncertaintyTakesTheReadingSpreads()
{
    const DataSet d = dataSet(QStringLiteral("QM5D volume"), QStringLiteral("."));
    const CellSpread spreads = [](int row, int column) {
        return row == 1 && column == 2 ? ReadingSpread { 3, 0.5 } : ReadingSpread { 1, 0 };
    };
    const QByteArray bytes = csvBytes(
        d.state, [&d](int row, int column) { return d.rows.value(row - 1).value(column); },
        layout(',', '.', false), spreads);
    QCOMPARE(bytes.split('\n').at(1), QByteArray("V1,10.5,45.6,44.9,1.54,1.09,0.7\r"));
}

QTEST_GUILESS_MAIN(CsvExportTest)
#include "tst_csvexport.moc"
