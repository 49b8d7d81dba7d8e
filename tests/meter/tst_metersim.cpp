// The simulated meter's reading of its input: commands whole, split over reads
// or run together.

#include "CommandSplitter.h"

#include <QTest>

// Tests that CommandSplitter cuts a byte stream into meter commands however the reads split it.
class MeterSimTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitsCommands_data();
    void splitsCommands();
    void loneTIsSettledLater();
};

// Rows show TR and ZR kept as two-byte commands, and a T followed by anything but R given as a
// command of its own. MR stays whole even when split across reads. Line ends, noise and a stray M
// are dropped.
void MeterSimTest::splitsCommands_data()
{
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("reset") << QStringList { "TR" } << QStringList { "TR" };
    QTest::newRow("reset split") << QStringList { "T", "R" } << QStringList { "TR" };
    QTest::newRow("measure in one read") << QStringList { "TMR" } << QStringList { "T", "MR" };
    QTest::newRow("measure in two") << QStringList { "T", "MR" } << QStringList { "T", "MR" };
    QTest::newRow("measure split inside MR")
        << QStringList { "TM", "R" } << QStringList { "T", "MR" };
    QTest::newRow("byte by byte") << QStringList { "Z", "R", "T", "M", "R" }
                                  << QStringList { "ZR", "T", "MR" };
    QTest::newRow("all at once") << QStringList { "TRZRTMR" }
                                 << QStringList { "TR", "ZR", "T", "MR" };
    QTest::newRow("line ends and noise")
        << QStringList { "\r\nTR\r\nxx", "MR" } << QStringList { "TR", "MR" };
    QTest::newRow("two T") << QStringList { "TT", "MR" } << QStringList { "T", "T", "MR" };
    QTest::newRow("stray M") << QStringList { "MZR" } << QStringList { "ZR" };
}

void MeterSimTest::splitsCommands()
{
    QFETCH(QStringList, reads);
    QFETCH(QStringList, commands);
    CommandSplitter splitter;
    QStringList got;
    for (const QString &read : reads) {
        const QByteArray bytes = read.toLatin1();
        // Commands come out as soon as a read completes them, so the outputs of all reads are
        // joined before comparing.
        for (const std::string &c : splitter.feed(bytes.constData(), std::size_t(bytes.size())))
            got.append(QString::fromStdString(c));
    }
    QCOMPARE(got, commands);
    // Every row ends on a finished command, so no T may be left waiting.
    QVERIFY(!splitter.holdsLoneT());
}

void MeterSimTest::loneTIsSettledLater()
{
    CommandSplitter splitter;
    // A T with nothing after it may still become TR, so it is held back until settle releases it
    // as a command on its own.
    QVERIFY(splitter.feed("T", 1).empty());
    QVERIFY(splitter.holdsLoneT());
    const std::vector<std::string> settled = splitter.settle();
    QCOMPARE(settled.size(), std::size_t(1));
    QCOMPARE(settled.front(), std::string("T"));
    QVERIFY(!splitter.holdsLoneT());
    // After settle the splitter starts fresh, and the next input splits normally.
    QVERIFY(splitter.feed("MR", 2) == std::vector<std::string> { "MR" });
}

QTEST_GUILESS_MAIN(MeterSimTest)
#include "tst_metersim.moc"
