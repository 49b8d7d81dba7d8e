#include "app/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Room left between a placed window and what it keeps clear of.
constexpr int Gap = 4;

QPoint centredIn(const QRect &screen, const QSize &frame)
{
    return screen.center() - QRect(QPoint(), frame).center();
}

// The main window a window of the application belongs to: the top of its chain
// of owners, when that is the main window.
const QMainWindow *mainWindowOf(const QWidget *window)
{
    const QWidget *top = window->parentWidget();
    while (top && top->parentWidget())
        top = top->parentWidget();
    return qobject_cast<const QMainWindow *>(top);
}

QRect onScreen(const QWidget *widget, const QRect &local)
{
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// The main window's landmarks, while it is on screen and has them.
std::optional<MainWindowLandmarks> landmarksOf(const QMainWindow *main)
{
    if (!main || !main->isVisible() || main->isMinimized())
        return std::nullopt;
    const auto *panel = main->findChild<const QWidget *>(QStringLiteral("StatusPanel"));
    if (!panel || !panel->isVisible())
        return std::nullopt;
    MainWindowLandmarks landmarks;
    landmarks.statusPanel = onScreen(panel, panel->rect());
    const QMenuBar *bar = main->menuBar();
    for (QAction *action : bar->actions()) {
        const QRect title = bar->actionGeometry(action);
        if (!action->isVisible() || title.isEmpty())
            continue;
        if (landmarks.menuTitles.isNull())
            landmarks.fileMenuTitle = onScreen(bar, title);
        landmarks.menuTitles |= onScreen(bar, title);
    }
    return landmarks;
}

// The frame a window will have: its size now, with the main window's frame
// around it until the window manager has given it its own.
QSize frameSizeOf(const QWidget *window, const QMainWindow *main)
{
    if (window->frameGeometry() != window->geometry() || !main)
        return window->frameGeometry().size();
    const QRect inner = main->geometry();
    const QRect outer = main->frameGeometry();
    return window->size() + QSize(outer.width() - inner.width(), outer.height() - inner.height());
}

// Watches its window until the first show event, places it, and goes. The show
// event reaches this filter before the window's own showEvent(); the move marks
// the window as placed, so QDialog::showEvent() does not move it over its parent.
class FirstShowPlacement : public QObject {
public:
    explicit FirstShowPlacement(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            if (QScreen *screen = QGuiApplication::primaryScreen())
                place(screen->availableGeometry());
            m_window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    void place(const QRect &screen)
    {
        const QMainWindow *main = mainWindowOf(m_window);
        const std::optional<MainWindowLandmarks> landmarks = landmarksOf(main);
        if (!landmarks) {
            m_window->move(centredIn(screen, m_window->size()));
            return;
        }
        m_window->move(placeClearOf(screen, *landmarks, frameSizeOf(m_window, main)));
    }

    QWidget *m_window;
};

} // namespace

void centreOnFirstShow(QWidget *window)
{
    new FirstShowPlacement(window);
}

QPoint placeClearOf(const QRect &screen, const MainWindowLandmarks &landmarks, const QSize &frame)
{
    const QPoint centred = centredIn(screen, frame);
    const QRect &panel = landmarks.statusPanel;
    const QRect &menus = landmarks.menuTitles;
    const int width = frame.width();
    const int height = frame.height();
    const std::vector<int> across { centred.x(), panel.left() - Gap - width,
        panel.right() + Gap + 1, landmarks.fileMenuTitle.right() + Gap + 1, menus.right() + Gap + 1,
        screen.left(), screen.right() - width + 1 };
    const std::vector<int> down { centred.y(), panel.top() - Gap - height, menus.bottom() + Gap + 1,
        screen.top(), screen.bottom() - height + 1 };

    const auto clear = [](const QRect &window, const QRect &landmark) {
        return landmark.isEmpty() || !window.intersects(landmark.adjusted(-Gap, -Gap, Gap, Gap));
    };
    // The places in sight of each level, nearest the centre first.
    const std::vector<std::vector<QRect>> levels { { panel, menus },
        { panel, landmarks.fileMenuTitle }, { panel } };
    for (const std::vector<QRect> &keep : levels) {
        std::optional<QPoint> best;
        qint64 bestDistance = 0;
        for (int y : down) {
            for (int x : across) {
                const QRect window(QPoint(x, y), frame);
                if (!screen.contains(window))
                    continue;
                if (!std::all_of(keep.begin(), keep.end(),
                        [&](const QRect &landmark) { return clear(window, landmark); }))
                    continue;
                const QPoint off = window.center() - screen.center();
                const qint64 distance = qint64(off.x()) * off.x() + qint64(off.y()) * off.y();
                if (!best || distance < bestDistance) {
                    best = QPoint(x, y);
                    bestDistance = distance;
                }
            }
        }
        if (best)
            return *best;
    }
    // No place keeps the panel in sight: centred, with the title bar on screen.
    return QPoint(std::max(centred.x(), screen.left()), std::max(centred.y(), screen.top()));
}
