/*
 * Checks how the main window treats the windows it registers. A data-set window belongs to the
 * main window whatever its parent, and the main window's Ctrl shortcuts act from inside it but not
 * from a modal fixed dialog. A minimised window is shown again unless the main window was
 * minimised with it. Each test builds a Bench: the shown main window with counting Open, Save and
 * Exit commands, plus one registered data-set window holding a text box.
 */
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/WindowKind.h"
#include "support/FakePlatform.h"
#include "support/WindowChecks.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// The main window shown, with its Open, Save and Exit commands counted, and a
// registered data-set window holding a text box.
struct Bench : FakePlatform {
    std::unique_ptr<MainWindow> main;
    QDialog *window = nullptr;
    QLineEdit *box = nullptr;
    int opens = 0;
    int saves = 0;
    int quits = 0;

    Bench()
    {
        state.DataSaved = true;
        main = makeTestMainWindow(appContext());
        main->setCommand(Command::Open, [this] { ++opens; });
        main->setCommand(Command::Save, [this] { ++saves; });
        main->setQuitFunction([this] { ++quits; });
        main->show();
        window = new QDialog;
        box = new QLineEdit(window);
        (new QVBoxLayout(window))->addWidget(box);
        makeDataSetWindow(*window, *main);
        main->registerWindow(window);
    }

    void activate(QWidget *w)
    {
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    // Every key is sent with Ctrl held, so Qt::Key_O here is Ctrl+O.
    void press(QWidget *w, Qt::Key key) { QTest::keyClick(w, key, Qt::ControlModifier); }
};

} // namespace

class WindowKindTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dataSetWindowIsOwnedByMainWindow();
    void menuShortcutsWorkInDataSetWindow();
    void menuShortcutsDoNotReachModalDialog();
    void minimisedWindowIsShownAgain_data();
    void minimisedWindowIsShownAgain();
};

void WindowKindTest::dataSetWindowIsOwnedByMainWindow()
{
    Bench b;
    verifyDataSetWindow(*b.window, *b.main);
    // Made with another parent: the main window owns it all the same.
    QDialog other(b.window);
    new QVBoxLayout(&other);
    makeDataSetWindow(other, *b.main);
    verifyDataSetWindow(other, *b.main);

    QDialog fixed(b.window);
    (new QVBoxLayout(&fixed))->addWidget(new QLineEdit(&fixed));
    makeFixedDialog(fixed);
    verifyOwnedDialog(fixed, *b.window);
    QVERIFY(fixed.actions().isEmpty());
}

void WindowKindTest::menuShortcutsWorkInDataSetWindow()
{
    Bench b;
    b.activate(b.window);
    b.box->setFocus();

    // Items act as they do from the menu, while they are enabled.
    b.press(b.box, Qt::Key_O);
    QCOMPARE(b.opens, 1);
    b.press(b.box, Qt::Key_S);
    // Before the menus are locked for a data set, Ctrl+S does nothing.
    QCOMPARE(b.saves, 0);
    // After these two calls Open is off and Save is on: opens stays 1 while saves goes to 1.
    b.main->LockMenusForDataSet();
    b.main->EnableDataMenus();
    b.press(b.box, Qt::Key_O);
    QCOMPARE(b.opens, 1);
    b.press(b.box, Qt::Key_S);
    QCOMPARE(b.saves, 1);

    // Ctrl+Q runs the quit function once.
    b.press(b.box, Qt::Key_Q);
    QCOMPARE(b.quits, 1);
    QVERIFY(!b.settings.values.isEmpty()); // Exit saves every setting first

    // Ctrl+W closes the data-set window it was typed in.
    b.press(b.box, Qt::Key_W);
    QVERIFY(!b.window->isVisible());
}

void WindowKindTest::menuShortcutsDoNotReachModalDialog()
{
    Bench b;
    b.main->LockMenusForDataSet();
    b.main->EnableDataMenus();
    b.activate(b.window);

    QDialog dialog(b.window);
    auto *dialogBox = new QLineEdit(&dialog);
    makeFixedDialog(dialog);
    bool checked = false;
    // exec() runs its own event loop, so the keys are sent from a zero timer that fires inside it.
    // Rejecting the dialog lets exec() return, and `checked` proves the timer ran.
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialogBox->setFocus();
        for (Qt::Key key : { Qt::Key_S, Qt::Key_W, Qt::Key_Q })
            b.press(dialogBox, key);
        checked = true;
        dialog.reject();
    });
    dialog.exec();
    QVERIFY(checked);
    // None of Ctrl+S, Ctrl+W or Ctrl+Q reached the main window: no save, no quit, and the data-set
    // window is still shown.
    QCOMPARE(b.saves, 0);
    QCOMPARE(b.quits, 0);
    QVERIFY(b.window->isVisible());
}

void WindowKindTest::minimisedWindowIsShownAgain_data()
{
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("ownerMinimised");
    QTest::addColumn<bool>("shownAgain");
    QTest::newRow("modal dialog") << true << false << true;
    // Its owner is blocked while it is up: both come back.
    QTest::newRow("modal dialog, owner minimised") << true << true << true;
    QTest::newRow("data-set window") << false << false << true;
    // The user minimised the application from the main window.
    QTest::newRow("data-set window, main window minimised") << false << true << false;
}

void WindowKindTest::minimisedWindowIsShownAgain()
{
    QFETCH(bool, modal);
    QFETCH(bool, ownerMinimised);
    QFETCH(bool, shownAgain);
    Bench b;
    // Parented on the main window and used only in the modal rows; otherwise the Bench's data-set
    // window is tested.
    QDialog dialog(b.main.get());
    QWidget *window = b.window;
    if (modal) {
        makeFixedDialog(dialog);
        dialog.setWindowModality(Qt::ApplicationModal);
        window = &dialog;
    }
    window->show();
    // The owner is minimised first, then the window itself.
    if (ownerMinimised)
        b.main->setWindowState(Qt::WindowMinimized);
    window->setWindowState(Qt::WindowMinimized);
    QVERIFY(window->isMinimized());
    // Lets the minimise be handled. For example, the "data-set window, main window minimised" row
    // expects the window to stay minimised, so shownAgain is false.
    QCoreApplication::processEvents();
    QCOMPARE(!window->isMinimized(), shownAgain);
    QVERIFY(window->isVisible());
}

QTEST_MAIN(WindowKindTest)
#include "tst_windowkind.moc"
