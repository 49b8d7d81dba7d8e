/*
 * Saves widget pictures as PNG files in one folder, created on construction, and records each
 * path. shoot shows the window, waits up to 3 s for it to be exposed, lets events run 400 ms more,
 * then grabs it.
 */
#include "Camera.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

Camera::Camera(QString folder)
    : m_folder(std::move(folder))
{
    QDir().mkpath(m_folder);
}

void Camera::settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        // Each pass handles events for at most 20 ms and sleeps 10 ms, so waiting does not spin;
        // the total can pass ms by one pass.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

void Camera::shoot(QWidget *window, const QString &name)
{
    window->show();
    window->raise();
    window->activateWindow();
    // On the screen once the window manager has mapped it; then the frame, the
    // layouts and the charts settle.
    QElapsedTimer waited;
    waited.start();
    while (
        !(window->windowHandle() && window->windowHandle()->isExposed()) && waited.elapsed() < 3000)
        settle(20);
    settle(400);
    QPixmap picture;
    // On X11 the screen area under the frame geometry is grabbed, title bar included; a null
    // picture falls back to the widget drawing itself.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QRect frame = window->frameGeometry();
        picture
            = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    if (picture.isNull())
        picture = window->grab();
    save(picture.toImage(), name);
}

void Camera::save(const QImage &image, const QString &name)
{
    const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
    // Most compression: the pictures are kept in the repository.
    if (!image.convertToFormat(QImage::Format_RGB888).save(path, "PNG", 0))
        qWarning("cannot write %s", qPrintable(path));
    // The path is recorded even when the write failed.
    m_written.append(path);
}
