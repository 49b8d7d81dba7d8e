/*
 * Checks that applicationIcon matches the PNG files under ICONS_DIR pixel for pixel in six sizes,
 * and that installApplicationIcon sets the desktop file name "ferrodex" and gives a new window the
 * same icon.
 */
#include "app/ApplicationIcon.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

// The icon the windows show is the one installed for the desktop entry, built
// into the program in every size drawn for it.
class ApplicationIconTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everySizeIsTheInstalledDrawing();
    void windowsShowTheIcon();
};

void ApplicationIconTest::everySizeIsTheInstalledDrawing()
{
    const QIcon icon = applicationIcon();
    // The sizes must appear in exactly this order, from 16 up to 256.
    QCOMPARE(icon.availableSizes(),
        (QList<QSize> {
            { 16, 16 }, { 32, 32 }, { 48, 48 }, { 64, 64 }, { 128, 128 }, { 256, 256 } }));
    for (int size : { 16, 32, 48, 64, 128, 256 }) {
        const QString file = QStringLiteral(ICONS_DIR "/%1x%1/apps/ferrodex.png").arg(size);
        const QImage drawn(file);
        QVERIFY2(!drawn.isNull(), qPrintable(file));
        const QImage built = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(built.size(), QSize(size, size));
        // Both images are converted to one format first, so only their pixels are compared, not
        // how they are stored.
        QCOMPARE(built.convertToFormat(QImage::Format_ARGB32_Premultiplied),
            drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

void ApplicationIconTest::windowsShowTheIcon()
{
    installApplicationIcon();
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("ferrodex"));
    QWidget window;
    // The window never sets an icon: it gets the one installed for the application.
    QCOMPARE(window.windowIcon().availableSizes(), applicationIcon().availableSizes());
    QCOMPARE(window.windowIcon().pixmap(QSize(32, 32)).toImage(),
        applicationIcon().pixmap(QSize(32, 32)).toImage());
}

QTEST_MAIN(ApplicationIconTest)
#include "tst_applicationicon.moc"
