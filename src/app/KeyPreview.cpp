#include "app/KeyPreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

KeyPreview::KeyPreview(QWidget *window, std::initializer_list<KeyButton> keys)
    : QObject(window)
    , m_window(window)
{
    for (const KeyButton &key : keys)
        m_keys.emplace_back(key.first, key.second);
    window->installEventFilter(this);
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(this);
}

bool KeyPreview::isOwnKey(QObject *watched) const
{
    // A key typed into a message box or dialog that is a child of the window
    // belongs to that box.
    const auto *widget = qobject_cast<const QWidget *>(watched);
    return widget && widget->window() == m_window;
}

bool KeyPreview::mayAct(const QKeyEvent *event) const
{
    if (event->isAutoRepeat() || m_pressing)
        return false;
    // A key held down under X may come as releases and presses that Qt leaves
    // unmarked (seen under Xvfb while a command ran): each repeated pair shares
    // one time stamp, which no second press of a finger can.
    if (event->timestamp() != 0 && m_releasedAt.value(event->key(), 0) == event->timestamp())
        return false;
    const QWidget *modal = QApplication::activeModalWidget();
    return !modal || modal == m_window;
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        const auto *keyEvent = static_cast<const QKeyEvent *>(event);
        if (!keyEvent->isAutoRepeat() && isOwnKey(watched))
            m_releasedAt.insert(keyEvent->key(), keyEvent->timestamp());
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *keyEvent = static_cast<const QKeyEvent *>(event);
        const int key = keyEvent->key();
        if (!isOwnKey(watched))
            return false;
        const auto found = std::find_if(
            m_keys.begin(), m_keys.end(), [key](const auto &entry) { return entry.first == key; });
        if (found == m_keys.end())
            return false;
        // The key is the window's alone; whether it acts now or not, no control
        // of the window sees it.
        if (!mayAct(keyEvent))
            return true;
        const QPointer<QAbstractButton> button = found->second;
        if (!button)
            return true;
        // The button's command may run meter waits and prompts that handle events,
        // and may close the window: this filter goes with it.
        const QPointer<KeyPreview> self(this);
        m_pressing = true;
        button->click();
        if (self)
            m_pressing = false;
        return true;
    }
    // A control added later (a window built in steps, a box a layout takes in)
    // is watched as well; its own children follow the same way.
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child != this)
            child->installEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}
