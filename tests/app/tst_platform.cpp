#include "platform/PrintDialog.h"
#include "platform/ProcessMemory.h"
#include "support/FakePrintDialog.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FERRODEX_OWN_ALLOCATOR
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FERRODEX_OWN_ALLOCATOR
#endif

// The seams later windows print through: what the test double hands back must
// work like a real printer.
class PlatformTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // First: what the C library does depends on the blocks freed before.
    void largeBlocksGoBackWhenFreed();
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
// A large block freed goes back to the system, also after one of its size was
// freed before (which, left to itself, the C library answers by keeping the
// next one in its heap).
void PlatformTest::largeBlocksGoBackWhenFreed()
{
#if !defined(__GLIBC__) || defined(FERRODEX_OWN_ALLOCATOR)
    QSKIP("the C library's own allocator is not in use");
#else
    ProcessMemory::handBackLargeBlocks();
    // Larger than what the test framework has freed before.
    constexpr size_t Block = 16 * 1024 * 1024;
    const auto useAndFree = [] {
        void *block = std::malloc(Block);
        QVERIFY(block);
        std::memset(block, 1, Block);
        std::free(block);
    };
    useAndFree();
    const size_t heapBefore = mallinfo2().arena;
    useAndFree();
    useAndFree();
    QCOMPARE_LT(mallinfo2().arena, heapBefore + Block / 2);
#endif
}

#include "tst_platform.moc"
