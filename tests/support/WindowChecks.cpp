/*
 * Checks with QtTest macros that a widget is a fixed-size dialog owned by another window, down to
 * its native window, and that a data-set window also carries four of the main window's menu
 * actions. The macros return from the function at the first failure, so the caller sees it only as
 * a failed test.
 */
#include "support/WindowChecks.h"

#include "app/MainWindow.h"

#include <QAction>
#include <QLayout>
#include <QTest>
#include <QWidget>
#include <QWindow>

void verifyOwnedDialog(QWidget &window, QWidget &owner)
{
    QCOMPARE(window.windowType(), Qt::Dialog);
    QCOMPARE(window.parentWidget(), &owner);
    // The native windows: a dialog's is made transient for its owner's, which
    // on X11 becomes WM_TRANSIENT_FOR (only for dialog-type windows).
    owner.window()->winId();
    // winId() creates both native windows now, so windowHandle() is not null and the transient
    // parent is set before it is compared.
    window.winId();
    QVERIFY(window.windowHandle());
    QCOMPARE(window.windowHandle()->type(), Qt::Dialog);
    QCOMPARE(window.windowHandle()->transientParent(), owner.window()->windowHandle());

    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    // The mask takes all four button hints at once, so any one of them left on fails the check.
    QCOMPARE(flags
            & (Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
        Qt::WindowFlags());

    // What showing does first.
    window.ensurePolished();
    // Activating the layout applies its size constraint now, so the minimum and maximum sizes are
    // the ones the shown window would have.
    if (window.layout())
        window.layout()->activate();
    QCOMPARE(window.minimumSize(), window.maximumSize());
}

void verifyDataSetWindow(QWidget &window, MainWindow &main)
{
    verifyOwnedDialog(window, main);
    for (const char *name : { "mnuClose", "mnuOpen", "mnuSave", "mnuExit" })
        QVERIFY2(window.actions().contains(main.menuItem(QString::fromLatin1(name))), name);
}
