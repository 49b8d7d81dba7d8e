/*
 * Helpers shared by the window benches. They read the enabled state of the menu items, trigger
 * items by name, and delete windows that have closed.
 */
#include "support/MainWindowBench.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>

QString MainWindowBench::menus() const
{
    // Example: with only Open, New Data File and Close enabled, the result is "110010000".
    QString s;
    for (const char *name : { "mnuOpen", "mnuNew", "mnuSerialPort", "mnuCheck", "mnuClose",
             "mnuSave", "mnuSaveAs", "mnuPrint", "mnuPrintPlot" })
        s += window->menuItem(QString::fromLatin1(name))->isEnabled() ? QLatin1Char('1')
                                                                      : QLatin1Char('0');
    return s;
}

void MainWindowBench::trigger(const char *menuItem)
{
    QAction *action = window->menuItem(QString::fromLatin1(menuItem));
    // On a disabled item QVERIFY2 fails the test and returns, so the action is never triggered.
    QVERIFY2(action->isEnabled(), menuItem);
    action->trigger();
}

void MainWindowBench::chooseNewDataFile(const QString &code)
{
    prompter.answer(PromptAnswer::Ok, [](const Prompt &p) {
        QVERIFY(p.text.startsWith(QStringLiteral("Connect QM5 meter to port COM")));
    });
    window->menuItem(QStringLiteral("mnu") + code)->trigger();
}

void MainWindowBench::deleteClosed()
{
    // Windows that closed with deferred deletion are destroyed now rather than on a later pass of
    // the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
