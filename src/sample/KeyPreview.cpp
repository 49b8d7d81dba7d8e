#include "sample/KeyPreview.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

KeyPreview::KeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> handler)
    : QObject(window)
    , m_handler(std::move(handler))
{
    window->installEventFilter(this);
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        return m_handler(static_cast<QKeyEvent *>(event));
    // A control added later (a window built in steps, a box a layout takes in)
    // is watched as well; its own children follow the same way.
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child != this)
            child->installEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}
