#include "platform/Waiter.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <thread>

namespace {
// Swallows user input while installed on the application object.
// QEventLoop::ExcludeUserInputEvents is not enough: it only keeps input queued
// until the next ordinary turn of the loop, so a click made during a pause would
// still act afterwards.
class InputBlocker : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return true;
        case QEvent::Close:
            // A close asked for by the window frame is user input; a close by the
            // program is not. The swallowed request is refused, not left accepted:
            // whoever asked (the window system, Qt closing every window) would
            // otherwise take the window for closed, and Qt's close-all loop asks
            // again for ever.
            if (!event->spontaneous())
                return false;
            event->ignore();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};
} // namespace

QtWaiter::QtWaiter(const Clock &clock)
    : m_clock(clock)
    , m_inputBlocker(new InputBlocker)
{ }

QtWaiter::~QtWaiter()
{
    if (m_pauseDepth > 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_inputBlocker);
    delete m_inputBlocker;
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
        app->installEventFilter(m_inputBlocker);
    run(deadline, false);
    if (app && --m_pauseDepth == 0)
        app->removeEventFilter(m_inputBlocker);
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
