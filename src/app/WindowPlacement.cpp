#include "app/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Watches its window until the first show event, centres it, and goes. The show
// event reaches this filter before the window's own showEvent(); the move marks
// the window as placed, so QDialog::showEvent() does not move it over its parent.
class FirstShowCentring : public QObject {
public:
    explicit FirstShowCentring(QWidget *window)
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
                m_window->move(screen->availableGeometry().center() - m_window->rect().center());
            m_window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void centreOnFirstShow(QWidget *window)
{
    new FirstShowCentring(window);
}
