#include "app/WindowPlacement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// Where a window of `size` stands when it is centred on the primary screen.
QPoint centredAt(const QSize &size)
{
    return QGuiApplication::primaryScreen()->availableGeometry().center()
        - QRect(QPoint(), size).center();
}
} // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialogIsCentredOnTheScreenNotOverItsParent();
    void centredAtTheSizeItHasWhenShown();
    void laterShowsKeepWhereTheUserPutIt();
    void clearOfTheStatusPanel_data();
    void clearOfTheStatusPanel();
    void windowOfTheMainWindowLeavesItsPanelInSight();
};

void WindowPlacementTest::dialogIsCentredOnTheScreenNotOverItsParent()
{
    QWidget parent;
    parent.setGeometry(0, 0, 120, 90);
    parent.show();
    QDialog dialog(&parent);
    dialog.setFixedSize(300, 200);
    centreOnFirstShow(&dialog);
    dialog.show();
    QCOMPARE(dialog.pos(), centredAt(QSize(300, 200)));
}

void WindowPlacementTest::centredAtTheSizeItHasWhenShown()
{
    QDialog dialog;
    centreOnFirstShow(&dialog);
    // Filled in after the call, as a window builds its contents: the layout
    // settles its size only when the window is shown.
    auto *layout = new QVBoxLayout(&dialog);
    auto *content = new QWidget(&dialog);
    content->setFixedSize(400, 250);
    layout->addWidget(content);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    dialog.show();
    QVERIFY(dialog.width() >= 400);
    QCOMPARE(dialog.pos(), centredAt(dialog.size()));
}

void WindowPlacementTest::laterShowsKeepWhereTheUserPutIt()
{
    QWidget window;
    window.setFixedSize(200, 100);
    centreOnFirstShow(&window);
    window.show();
    QCOMPARE(window.pos(), centredAt(window.size()));
    window.move(10, 20);
    window.hide();
    window.show();
    QCOMPARE(window.pos(), QPoint(10, 20));
}

// A main window of 720 by 640 with a title bar of 20, centred on the screen:
// its menu titles (File first) across the top, its status panel at the foot.
MainWindowLandmarks centredMainWindow(const QSize &screen)
{
    const QPoint client((screen.width() - 720) / 2, (screen.height() - 660) / 2 + 20);
    MainWindowLandmarks landmarks;
    landmarks.menuTitles = QRect(client, QSize(400, 20));
    landmarks.fileMenuTitle = QRect(client, QSize(36, 20));
    landmarks.statusPanel = QRect(client + QPoint(268, 552), QSize(440, 76));
    return landmarks;
}

void WindowPlacementTest::clearOfTheStatusPanel_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("expected");
    // Centred, it covers nothing.
    QTest::newRow("small dialog") << QSize(1280, 1024) << QSize(300, 200) << QPoint(490, 412);
    // The profile window is taller than the room between the menu bar and the
    // panel: above the panel, to the right of File.
    QTest::newRow("profile window, 1280x1024")
        << QSize(1280, 1024) << QSize(790, 548) << QPoint(320, 202);
    QTest::newRow("profile window, 1366x768")
        << QSize(1366, 768) << QSize(790, 548) << QPoint(363, 74);
    // A wide screen keeps every menu title in sight as well: above the panel,
    // right of the menu bar's titles (nearer the centre than left of the panel).
    QTest::newRow("profile window, 1920x1080")
        << QSize(1920, 1080) << QSize(790, 548) << QPoint(1004, 230);
    // No place on the screen keeps the panel in sight: centred, the title bar
    // on the screen.
    QTest::newRow("as large as the screen")
        << QSize(1280, 1024) << QSize(1280, 1000) << QPoint(0, 12);
    QTest::newRow("taller than the screen")
        << QSize(1280, 1024) << QSize(700, 1200) << QPoint(290, 0);
}

void WindowPlacementTest::clearOfTheStatusPanel()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, frame);
    QFETCH(QPoint, expected);
    const MainWindowLandmarks landmarks = centredMainWindow(screen);
    const QPoint at = placeClearOf(QRect(QPoint(), screen), landmarks, frame);
    QCOMPARE(at, expected);
    const QRect placed(at, frame);
    const bool fits = frame.height() + 76 < screen.height();
    QCOMPARE(placed.intersects(landmarks.statusPanel), !fits);
}

void WindowPlacementTest::windowOfTheMainWindowLeavesItsPanelInSight()
{
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("&File"));
    main.menuBar()->addMenu(QStringLiteral("Help"));
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->addStretch(1);
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("StatusPanel"));
    panel->setFixedSize(300, 60);
    layout->addWidget(panel, 0, Qt::AlignRight);
    main.setCentralWidget(central);
    main.setFixedSize(400, 400);
    main.move(
        QGuiApplication::primaryScreen()->availableGeometry().center() - main.rect().center());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    // Centred on the screen it would cover the panel's top.
    QDialog dialog(&main);
    dialog.setFixedSize(300, 300);
    centreOnFirstShow(&dialog);
    dialog.show();
    const QRect panelOnScreen(panel->mapToGlobal(QPoint()), panel->size());
    QVERIFY(QRect(centredAt(dialog.size()), dialog.size()).intersects(panelOnScreen));
    QVERIFY2(!dialog.frameGeometry().intersects(panelOnScreen),
        qPrintable(QStringLiteral("%1,%2").arg(dialog.x()).arg(dialog.y())));
}

QTEST_MAIN(WindowPlacementTest)
#include "tst_windowplacement.moc"
