/*
 * Opens the drift-test window from the menu through its prompts and setup dialog. It waits out the
 * opening zero on the scripted meter and records each reading that the run reports. It also
 * presses Start and waits, up to two minutes, for the run to end. controls() gives the window's
 * button and table state as a compact string for comparison.
 */
#include "support/DriftTestBench.h"

#include "datafile/DataFileWiring.h"
#include "drifttest/DriftTestRun.h"
#include "drifttest/DriftTestSetupDialog.h"
#include "drifttest/DriftTestWindow.h"
#include "drifttest/DriftTestWiring.h"
#include "sample/DataGrid.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

void DriftTestBench::makeWindow(Meter *link)
{
    window = makeTestMainWindow(appContext());
    installDriftTest(*window);
    // savedAt is copied when the window is made, so changing it afterwards does not change the
    // saved files.
    const QDateTime at = savedAt;
    installDataFileCommands(*window, [at] { return at; });
    window->setMeter(link ? link : &meter);
    window->show();
}

QString DriftTestBench::controls() const
{
    DriftTestWindow *w = test();
    if (!w)
        return QStringLiteral("no window");
    QString s;
    // The result is one digit per control, for example "1010": Start enabled, Stop disabled, Close
    // enabled, table read-only.
    for (const char *name : { "Command2", "Command1", "Command3" })
        s += in<QPushButton>(w, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    s += w->tableTakesInput() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

DriftTestSetupDialog *DriftTestBench::setup() const
{
    return window->findChild<DriftTestSetupDialog *>();
}

DriftTestWindow *DriftTestBench::test() const
{
    return window->findChild<DriftTestWindow *>();
}

DataGrid *DriftTestBench::table() const
{
    return test()->table();
}

DriftTestWindow *DriftTestBench::openTest(const char *entry)
{
    // Answers are taken in order: this one for the connect prompt that the menu entry raises, and
    // the next one for the remove-sample warning.
    prompter.answer(PromptAnswer::Ok); // connect the meter
    window->menuItem(QString::fromLatin1(entry))->trigger();
    DriftTestSetupDialog *dialog = setup();
    if (!dialog)
        return nullptr;
    prompter.answer(PromptAnswer::Ok); // remove any sample
    click(dialog, "Command5");
    // QPointer turns null if the window is destroyed while we wait, so both the wait and the
    // connect stop safely.
    QPointer<DriftTestWindow> opened = test();
    // The opening's reset and zero run from the event loop (at once on the
    // scripted meter): the test goes on once they have ended, unless it holds
    // the scripted meter's jobs to answer them itself.
    const auto opening
        = [&opened] { return opened && opened->phase() == DriftTest::Phase::Zeroing; };
    // With held jobs, the zeroing never ends on its own, so the bench returns the window still in
    // Zeroing for the test to answer.
    if (!meter.holdJobs && opening() && !QTest::qWaitFor([&] { return !opening(); }, 120000))
        return nullptr;
    if (auto *run = opened ? opened->findChild<DriftTestRun *>() : nullptr)
        QObject::connect(run, &DriftTestRun::readingTaken, opened,
            [this](int, std::optional<double> value) { reported.append(value); });
    return opened;
}

bool DriftTestBench::runToEnd()
{
    DriftTestWindow *w = test();
    QSignalSpy ended(w, &DriftTestWindow::runEnded);
    click(w, "Command2");
    // The scripted meter can end the run inside click(), so an already caught signal counts before
    // waiting.
    return !ended.isEmpty() || ended.wait(120000);
}

bool DriftTestBench::waitForEnd()
{
    QSignalSpy ended(test(), &DriftTestWindow::runEnded);
    return ended.wait(120000);
}

void DriftTestBench::click(QWidget *w, const char *name)
{
    auto *button = in<QPushButton>(w, name);
    // QVERIFY2 returns from this helper on failure, so a missing or disabled button is never
    // clicked.
    QVERIFY2(button, name);
    QVERIFY2(button->isEnabled(), name);
    button->click();
}
