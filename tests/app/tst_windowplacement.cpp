#include "app/WindowPlacement.h"

#include <QDialog>
#include <QGuiApplication>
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

QTEST_MAIN(WindowPlacementTest)
#include "tst_windowplacement.moc"
