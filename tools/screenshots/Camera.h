#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

// Writes windows as PNG files into one folder. On a display with a window
// manager the picture is taken from the screen, frame and title bar included;
// elsewhere (the offscreen platform) the window draws itself.
class Camera {
public:
    explicit Camera(QString folder);

    // Shows the window on top, lets it settle (layouts, the window manager's
    // frame, charts) and writes it to `name`.png.
    void shoot(QWidget *window, const QString &name);
    void save(const QImage &image, const QString &name);

    // Handles events for `ms` milliseconds.
    static void settle(int ms);

    QStringList written() const { return m_written; }

private:
    QString m_folder;
    QStringList m_written;
};
