#include "platform/PrintDialog.h"
#include "support/FakePrintDialog.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

// The seams later windows print through: what the test double hands back must
// work like a real printer.
class PlatformTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fakePrintDialogGivesPdfPrinterOrCancellation();
};

void PlatformTest::fakePrintDialogGivesPdfPrinterOrCancellation()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    FakePrintDialog dialog;
    dialog.answerPdf(pdf, 2);
    dialog.answerCancel();

    PrintChoice choice = dialog.choosePrinter();
    QVERIFY(!choice.cancelled());
    QCOMPARE(choice.copies, 2);
    QPainter painter;
    QVERIFY(painter.begin(choice.printer.get()));
    painter.drawText(100, 100, QStringLiteral("Standard Drift Test"));
    QVERIFY(painter.end());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");

    choice = dialog.choosePrinter();
    QVERIFY(choice.cancelled());
    QVERIFY(!choice.error.isEmpty());
    QCOMPARE(dialog.calls, 2);
}

QTEST_MAIN(PlatformTest)
#include "tst_platform.moc"
