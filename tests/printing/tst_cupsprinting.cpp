#include "app/MainWindow.h"
#include "platform/QtPrintDialog.h"
#include "support/PdfText.h"
#include "support/PrintBench.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>

// Print Data and Print Plot through the system's print dialog to real CUPS
// queues: a scheduler of the test's own (tests/printing/cups-fixture.sh, run by
// CTest before and after this test) with two cups-pdf queues whose paper is A4
// and Letter, each with a margin of 18 points. The print dialog is the one the
// application shows its users (QtPrintDialog, a QPrintDialog), answered as a
// user answers it; the PDFs that cups-pdf writes are read back with pdftotext
// and pdfinfo.

namespace {

// The margin the fixture gives both queues, in points.
constexpr double Margin = 18;

const QString CupsDir = qEnvironmentVariable("FERRODEX_CUPS_DIR");

// Answers the next print dialog the way a user does: picks `queue` in its list
// of printers, sets the number of copies and presses Print; with no queue it
// presses Cancel. It looks for the dialog every 20 ms while it lives, so a
// dialog that should not have come up cannot hang the test.
class PrintDialogUser {
public:
    explicit PrintDialogUser(QString queue = QString(), int copies = 1)
        : m_queue(std::move(queue))
        , m_copies(copies)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(20);
    }

    int shown = 0;
    // What the dialog offered, or why it could not be answered.
    QString problem;

private:
    void answer()
    {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        ++shown;
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        if (m_queue.isEmpty() || !buttons) {
            dialog->reject();
            return;
        }
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *copies = dialog->findChild<QSpinBox *>(QStringLiteral("copies"));
        const int index = printers ? printers->findText(m_queue) : -1;
        if (index < 0 || !copies) {
            QStringList offered;
            for (int i = 0; printers && i < printers->count(); ++i)
                offered.append(printers->itemText(i));
            problem = QStringLiteral("no %1 among the printers (%2) or no copies box")
                          .arg(m_queue, offered.join(QStringLiteral(", ")));
            dialog->reject();
            return;
        }
        printers->setCurrentIndex(index);
        copies->setValue(m_copies);
        buttons->button(QDialogButtonBox::Ok)->click();
    }

    QString m_queue;
    int m_copies;
    QTimer m_timer;
};

// The end of the scheduler's log, for a failure message.
QString schedulerLog()
{
    QFile file(CupsDir + QStringLiteral("/log/error_log"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(no scheduler log)");
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    return lines.mid(qMax(0, lines.size() - 15)).join(QLatin1Char('\n'));
}

// Jobs the scheduler has not finished (printing or waiting), as lpstat lists them.
QString pendingJobs()
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), { QStringLiteral("-o") });
    if (!lpstat.waitForFinished(10000))
        return QStringLiteral("(lpstat did not answer)");
    return QString::fromUtf8(lpstat.readAllStandardOutput()).trimmed();
}

// The fixture's queues and their paper as pdfinfo measures it, in points.
void addPapers()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QSizeF>("paper");
    QTest::newRow("A4") << "FerrodexA4" << QSizeF(595, 842);
    QTest::newRow("Letter") << "FerrodexLetter" << QSizeF(612, 792);
}

// Words of `words` that do not lie wholly inside the printable area of `paper`.
QStringList outsideMargins(const QList<PdfWord> &words, const QSizeF &paper)
{
    QStringList outside;
    for (const PdfWord &w : words) {
        if (w.left < Margin - 0.5 || w.top < Margin - 0.5 || w.right > paper.width() - Margin + 0.5
            || w.bottom > paper.height() - Margin + 0.5)
            outside.append(QStringLiteral("%1 (page %2: %3,%4 to %5,%6)")
                               .arg(w.text)
                               .arg(w.page + 1)
                               .arg(w.left)
                               .arg(w.top)
                               .arg(w.right)
                               .arg(w.bottom));
    }
    return outside;
}

} // namespace

class CupsPrintingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void listingOnEachPaper_data() { addPapers(); }
    void listingOnEachPaper();
    void threeCopiesAreThreeJobs();
    void plotOnEachPaper_data() { addPapers(); }
    void plotOnEachPaper();
    // Stops the scheduler: it runs last.
    void noPrinterOnceCupsIsStopped();

private:
    // The PDFs of the next `count` jobs, in job order, once the scheduler has no
    // job left to do; waits 30 s at most.
    QStringList printedJobs(int count);

    QSet<QString> m_seen;
};

void CupsPrintingTest::initTestCase()
{
    QVERIFY2(!CupsDir.isEmpty(), "FERRODEX_CUPS_DIR is not set: run this test through ctest");
    QFile unavailable(CupsDir + QStringLiteral("/unavailable"));
    if (unavailable.open(QIODevice::ReadOnly))
        QSKIP(qPrintable(QString::fromUtf8(unavailable.readAll()).trimmed()));
    const QStringList queues = QPrinterInfo::availablePrinterNames();
    QVERIFY2(queues.contains(QStringLiteral("FerrodexA4"))
            && queues.contains(QStringLiteral("FerrodexLetter")),
        qPrintable(QStringLiteral("queues on %1: %2")
                       .arg(qEnvironmentVariable("CUPS_SERVER"), queues.join(QLatin1Char(' ')))));
}

// The jobs a case left behind, a failed one too, are not counted by the next.
void CupsPrintingTest::cleanup()
{
    QElapsedTimer waited;
    waited.start();
    while (!pendingJobs().isEmpty() && waited.elapsed() < 30000)
        QTest::qWait(100);
    for (const QString &name : QDir(CupsDir + QStringLiteral("/pdf")).entryList(QDir::Files))
        m_seen.insert(name);
}

QStringList CupsPrintingTest::printedJobs(int count)
{
    static const QRegularExpression jobNumber(QStringLiteral(R"(job_(\d+)\.pdf$)"));
    const QDir folder(CupsDir + QStringLiteral("/pdf"));
    QMap<int, QString> jobs;
    const auto done = [&] {
        jobs.clear();
        for (const QString &name : folder.entryList({ QStringLiteral("*.pdf") }, QDir::Files)) {
            const QRegularExpressionMatch m = jobNumber.match(name);
            if (m.hasMatch() && !m_seen.contains(name))
                jobs.insert(m.captured(1).toInt(), folder.filePath(name));
        }
        return jobs.size() >= count && pendingJobs().isEmpty();
    };
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 30000)
        QTest::qWait(100);
    for (const QString &path : jobs)
        m_seen.insert(QFileInfo(path).fileName());
    if (jobs.size() != count)
        qWarning("%d jobs printed, %d expected; pending: %s\n%s", int(jobs.size()), count,
            qPrintable(pendingJobs()), qPrintable(schedulerLog()));
    return jobs.values();
}

// A drift test of 150 readings fills pages to the bottom of the printable area
// of the queue's paper and goes on to the next, no line lost, none outside the
// margins, whatever the paper.
void CupsPrintingTest::listingOnEachPaper()
{
    QFETCH(QString, queue);
    QFETCH(QSizeF, paper);
    StandInWindow table;
    table.fill(150, 3, [](int row, int column) {
        return column == 0 ? QString::number(row) : QStringLiteral("%1.5").arg(row);
    });
    QtPrintDialog dialog;
    PrintBench b(&dialog);
    b.state.ActiveSensor = QStringLiteral("DriftTest - QM5T");
    b.state.BatchReference = QStringLiteral("Standard Drift Test");
    b.state.MeasurementCount = 150;
    b.window->setDataSetWindow(&table);
    b.window->EnableDataMenus();

    PrintDialogUser user(queue);
    b.trigger("mnuPrint");
    QCOMPARE(user.shown, 1);
    QVERIFY2(user.problem.isEmpty(), qPrintable(user.problem));
    QCOMPARE(
        b.statuses(), QStringList({ "Sending data to printer (copy 1 )", "Data sent to printer" }));
    const QStringList jobs = printedJobs(1);
    QCOMPARE(jobs.size(), 1);

    const PdfInfo info = pdfInfo(jobs.first());
    QCOMPARE(info.pageSize.toSize(), paper.toSize());
    const QStringList pages = pdfPages(jobs.first());
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    QCOMPARE(info.pages, pages.size());
    // Every line once, in order, whatever page it landed on.
    const QStringList lines = wordLines(pages.join(QLatin1Char('\n')));
    QCOMPARE(lines.size(), 7 + 1 + 150 + 6);
    QCOMPARE(lines.at(8), QStringLiteral("1 1.5 1.5"));
    QCOMPARE(lines.at(157), QStringLiteral("150 150.5 150.5"));
    QCOMPARE(lines.constLast(), QStringLiteral("Ferrodex 32/2.44"));

    const QList<PdfWord> words = pdfWords(jobs.first());
    const QStringList outside = outsideMargins(words, paper);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char('\n'))));
    // A page goes on to the next only when no further line fits: the last line
    // of every page but the last ends less than a line above the bottom margin.
    for (int page = 0; page + 1 < info.pages; ++page) {
        QList<double> tops;
        double lowest = 0;
        for (const PdfWord &w : words) {
            if (w.page != page)
                continue;
            if (!tops.contains(w.top))
                tops.append(w.top);
            lowest = qMax(lowest, w.bottom);
        }
        std::sort(tops.begin(), tops.end());
        double pitch = paper.height();
        for (int i = 1; i < tops.size(); ++i)
            pitch = qMin(pitch, tops.at(i) - tops.at(i - 1));
        const double left = paper.height() - Margin - lowest;
        QVERIFY2(left < pitch,
            qPrintable(QStringLiteral("page %1 stops %2 pt above the margin, lines are %3 pt apart")
                           .arg(page + 1)
                           .arg(left)
                           .arg(pitch)));
    }
    QCOMPARE(table.focused, 1);
}

// Each copy is a job of its own on the queue, with the whole listing and the
// time it was printed.
void CupsPrintingTest::threeCopiesAreThreeJobs()
{
    QtPrintDialog dialog;
    PrintBench b(&dialog);
    QVERIFY(b.measuredBatch());
    PrintDialogUser user(QStringLiteral("FerrodexA4"), 3);
    const int before = b.statuses().size();
    b.trigger("mnuPrint");
    QCOMPARE(user.shown, 1);
    QVERIFY2(user.problem.isEmpty(), qPrintable(user.problem));
    QCOMPARE(b.statusesSince(before),
        QStringList({ "Sending data to printer (copy 1 )", "Data sent to printer",
            "Sending data to printer (copy 2 )", "Data sent to printer",
            "Sending data to printer (copy 3 )", "Data sent to printer" }));
    const QStringList jobs = printedJobs(3);
    QCOMPARE(jobs.size(), 3);
    for (int copy = 0; copy < 3; ++copy) {
        const QStringList pages = pdfPages(jobs.at(copy));
        QCOMPARE(pages.size(), 1);
        QCOMPARE(wordLines(pages.first()), batchListing(7 + copy));
    }
}

// The plot page fits the printable area of the queue's paper, its titles and
// footer on it.
void CupsPrintingTest::plotOnEachPaper()
{
    QFETCH(QString, queue);
    QFETCH(QSizeF, paper);
    QtPrintDialog dialog;
    PrintBench b(&dialog);
    StandInWindow standIn;
    b.scanDataSet(standIn);
    PrintDialogUser user(queue);
    b.trigger("mnuPrintPlot");
    QCOMPARE(user.shown, 1);
    QVERIFY2(user.problem.isEmpty(), qPrintable(user.problem));
    QCOMPARE(
        b.statuses(), QStringList({ "Sending graph data to printer", "Plot sent to printer" }));
    const QStringList jobs = printedJobs(1);
    QCOMPARE(jobs.size(), 1);

    const PdfInfo info = pdfInfo(jobs.first());
    QCOMPARE(info.pages, 1);
    QCOMPARE(info.pageSize.toSize(), paper.toSize());
    const QStringList lines = wordLines(pdfPages(jobs.first()).value(0));
    for (const char *expected :
        { "QM5S - Scan 3", "Position (cm)", "CGS Sus", "Kestrand Instruments Limited",
            "www.kestrand.example", "05-03-2024 10:07 /data/scan3.sus" })
        QVERIFY2(lines.contains(QString::fromLatin1(expected)),
            qPrintable(QStringLiteral("%1 is not on the page:\n%2")
                           .arg(QString::fromLatin1(expected), lines.join(QLatin1Char('\n')))));
    const QStringList outside = outsideMargins(pdfWords(jobs.first()), paper);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char('\n'))));
    QCOMPARE(standIn.focused, 1);
}

// With the scheduler stopped the machine has no printer: the print dialog is not
// shown, and the message names the PDF exports, as on a machine without CUPS.
void CupsPrintingTest::noPrinterOnceCupsIsStopped()
{
    QProcess stop;
    stop.start(QStringLiteral("bash"),
        { QStringLiteral(CUPS_FIXTURE), QStringLiteral("stop"), CupsDir,
            qEnvironmentVariable("CUPS_SERVER") });
    QVERIFY(stop.waitForFinished(30000));
    QCOMPARE(stop.exitCode(), 0);

    QtPrintDialog dialog;
    PrintBench b(&dialog);
    StandInWindow standIn;
    b.scanDataSet(standIn);
    PrintDialogUser user;
    for (const auto &[item, status] : { std::pair { "mnuPrint", "Print data cancelled" },
             std::pair { "mnuPrintPlot", "Print graph data cancelled" } }) {
        b.prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
            QCOMPARE(p.title, QStringLiteral("Error"));
            QCOMPARE(p.text,
                QStringLiteral("Print error No printer is installed. File > Export Data as "
                               "PDF... and Export Plot as PDF... write the same pages to a file.")
                    + PrintErrorEnd);
        });
        b.trigger(item);
        QCOMPARE(b.window->instructions(), QString::fromLatin1(status));
    }
    QCOMPARE(user.shown, 0);
    QCOMPARE(standIn.focused, 0);
}

QTEST_MAIN(CupsPrintingTest)
#include "tst_cupsprinting.moc"
