#include "app/ApplicationIcon.h"

#include <QApplication>

QIcon applicationIcon()
{
    // PNGs only: drawing the SVG would need Qt's SVG module at run time.
    QIcon icon;
    for (int size : { 16, 32, 48, 64, 128, 256 })
        icon.addFile(
            QStringLiteral(":/icons/%1x%1/apps/ferrodex.png").arg(size), QSize(size, size));
    return icon;
}

void installApplicationIcon()
{
    QApplication::setWindowIcon(applicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("ferrodex"));
}
