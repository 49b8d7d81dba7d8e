#include "platform/Waiter.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

// Clicks, key presses and wheel turns: held back during a pause and delivered
// once it ends.
bool isHeldInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

// Other user input, thrown away during a pause: a shortcut or a context menu
// acts on its own, long after the keys or the click that made it, and frame,
// touch and tablet input has no place in this program's windows.
bool isDroppedInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

} // namespace

// Installed on the application object during a pause. QEventLoop's
// ExcludeUserInputEvents is not enough: it only keeps input queued until the
// next ordinary turn of the loop, where it would still act, and a pause may last
// no longer than that turn. Here input is held in copies until the pause ends,
// then posted back to its receivers in the order it came; a receiver deleted
// meanwhile is skipped. The windows of a command are disabled, so input meant
// for them still does nothing when it arrives, while a control left enabled for
// the purpose (the drift test's Stop) takes the click that was made during the
// pause. A window that a modal dialog blocks by then does not take it either:
// Qt's own window handling refuses it.
class QtWaiter::InputHolder : public QObject {
public:
    void release()
    {
        std::vector<Held> held;
        held.swap(m_held);
        for (Held &h : held)
            if (h.receiver)
                QCoreApplication::postEvent(h.receiver, h.event.release());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (isHeldInput(type)) {
            m_held.push_back({ watched, std::unique_ptr<QEvent>(event->clone()) });
            return true;
        }
        if (isDroppedInput(type))
            return true;
        if (type == QEvent::Close) {
            // A close asked for by the window frame is user input; a close by the
            // program is not. The swallowed request is refused, not left accepted:
            // whoever asked (the window system, Qt closing every window) would
            // otherwise take the window for closed, and Qt's close-all loop asks
            // again for ever.
            if (!event->spontaneous())
                return false;
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> m_held;
};

QtWaiter::QtWaiter(const Clock &clock)
    : m_clock(clock)
    , m_inputHolder(std::make_unique<InputHolder>())
{ }

QtWaiter::~QtWaiter()
{
    if (m_pauseDepth > 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_inputHolder.get());
}

void QtWaiter::run(double deadline, bool wakeable)
{
    Frame frame { nullptr, wakeable, false };
    while (!frame.woken && !m_stopping) {
        const double remaining = deadline - m_clock.now();
        if (remaining <= 0)
            break;
        if (!QCoreApplication::instance()) {
            // No event loop to wait in: nothing else can happen meanwhile anyway.
            std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
            continue;
        }
        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Rounded up, so the timer never ends the turn before the deadline.
        timer.start(int(std::min(std::ceil(remaining * 1000.0), 3600.0 * 1000.0)));
        frame.loop = &loop;
        m_frames.push_back(&frame);
        // Once the application has been told to quit, every event loop started
        // afterwards returns -1 at once: waiting on would spin at full speed.
        if (loop.exec() == -1)
            m_stopping = true;
        m_frames.pop_back();
        frame.loop = nullptr;
    }
}

void QtWaiter::waitUntil(double deadline)
{
    run(deadline, true);
}

void QtWaiter::pauseUntil(double deadline)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && m_pauseDepth++ == 0)
        app->installEventFilter(m_inputHolder.get());
    run(deadline, false);
    if (app && --m_pauseDepth == 0) {
        app->removeEventFilter(m_inputHolder.get());
        m_inputHolder->release();
    }
}

void QtWaiter::processPendingEvents()
{
    QCoreApplication::processEvents();
}

void QtWaiter::wake()
{
    // Only the innermost wait: a pause keeps its length.
    if (m_frames.empty() || !m_frames.back()->wakeable)
        return;
    Frame *frame = m_frames.back();
    frame->woken = true;
    if (frame->loop)
        frame->loop->quit();
}
