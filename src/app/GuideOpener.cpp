#include "app/GuideOpener.h"

#include "app/GuideSections.h"
#include "app/GuideWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

GuideOpener::GuideOpener(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

GuideOpener::~GuideOpener()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void GuideOpener::openForActiveWindow()
{
    openFor(QApplication::activeWindow());
}

void GuideOpener::openFor(QWidget *window)
{
    QWidget *top = window ? window->window() : nullptr;
    // F1 in the guide itself: it is open already, at the reader's page.
    if (m_window && top == m_window.get())
        return;
    QString page;
    // A message box or a dialog the guide does not name is explained with the
    // window it belongs to.
    for (QWidget *w = top; w && page.isEmpty();
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        page = GuideSections::pageForWindow(w->objectName());
    show(page.isEmpty() ? GuideSections::startPage() : page);
}

void GuideOpener::show(const QString &page)
{
    if (!m_window)
        m_window = std::make_unique<GuideWindow>();
    attachTo(QApplication::activeModalWidget());
    m_window->showPage(page);
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void GuideOpener::attachTo(QWidget *modal)
{
    QWidget *host = modal ? modal->window() : nullptr;
    if (m_host != host) {
        if (m_host)
            disconnect(m_host, &QObject::destroyed, this, nullptr);
        m_host = host;
        // Hidden is seen through the event filter; a dialog deleted while it is
        // shown is seen here.
        if (host)
            connect(host, &QObject::destroyed, this, &GuideOpener::hostGone, Qt::QueuedConnection);
    }
    // The transient parent belongs to the native window, which is made now if
    // the guide has never been shown.
    m_window->winId();
    QWindow *handle = m_window->windowHandle();
    QWindow *parent = host ? host->windowHandle() : nullptr;
    if (handle && handle->transientParent() != parent)
        handle->setTransientParent(parent);
}

void GuideOpener::hostGone()
{
    if (!m_window)
        return;
    // The modal dialog below the one that went (a message box's dialog), if
    // any, now blocks the other windows: the guide goes with it.
    attachTo(m_window->isVisible() ? QApplication::activeModalWidget() : nullptr);
}

bool GuideOpener::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        constexpr Qt::KeyboardModifiers Held
            = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        // A key reaches a widget after its native window, and a filter of the
        // application sees both: the widget's turn is the one taken.
        if (key->key() != Qt::Key_F1 || (key->modifiers() & Held) || !watched->isWidgetType())
            return false;
        if (!key->isAutoRepeat())
            openFor(static_cast<QWidget *>(watched));
        // Taken either way: no control of the window acts on F1 as well.
        return true;
    }
    case QEvent::Hide:
        if (m_host && watched == m_host)
            // Once the dialog is off the list of modal windows.
            QMetaObject::invokeMethod(this, &GuideOpener::hostGone, Qt::QueuedConnection);
        return false;
    default:
        return false;
    }
}
