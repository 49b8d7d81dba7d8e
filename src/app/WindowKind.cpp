#include "app/WindowKind.h"

#include "app/MainWindow.h"

#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>

namespace {

// A title bar alone: no window-menu box, minimise, maximise or close button.
constexpr Qt::WindowFlags DialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Keeps its window at the size its layout gives it, and shows it again when a
// window manager has minimised it, unless the window is modeless and its owner
// has been minimised too.
class DialogFrame : public QObject {
public:
    DialogFrame(QWidget &window, bool fixedSize)
        : QObject(&window)
        , m_window(window)
        , m_fixedSize(fixedSize)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_window)
            return false;
        switch (event->type()) {
        case QEvent::Polish:
            // The constructor has built the layout; it is activated next.
            fixSize(false);
            break;
        case QEvent::Show:
            // Before the window system maps the window with its size limits.
            fixSize(true);
            break;
        case QEvent::WindowStateChange:
            if (m_window.isMinimized() && !minimisedWithOwner())
                // After the window system has finished with the state change.
                QMetaObject::invokeMethod(this, &DialogFrame::restore, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void fixSize(bool now)
    {
        if (!m_fixedSize)
            return;
        QLayout *layout = m_window.layout();
        if (!layout || layout->sizeConstraint() == QLayout::SetFixedSize)
            return;
        layout->setSizeConstraint(QLayout::SetFixedSize);
        if (now)
            layout->activate();
    }

    bool minimisedWithOwner() const
    {
        // A modal dialog never is: its owner is blocked while it is up.
        if (m_window.isModal())
            return false;
        const QWidget *owner = m_window.parentWidget();
        return owner && owner->window()->isMinimized();
    }

    void restore()
    {
        if (m_window.isMinimized())
            m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    }

    QWidget &m_window;
    bool m_fixedSize;
};

} // namespace

void makeDataSetWindow(QDialog &window, MainWindow &owner)
{
    window.setParent(&owner, DialogFlags);
    // The menu items act through the window too; an action fires only in the
    // active window of a widget it belongs to, so never in a dialog over it.
    window.addActions(owner.menuShortcutActions());
    new DialogFrame(window, true);
}

void makeResizableDataSetWindow(QDialog &window, MainWindow &owner)
{
    window.setParent(&owner, DialogFlags | Qt::WindowMaximizeButtonHint);
    window.addActions(owner.menuShortcutActions());
    new DialogFrame(window, false);
}

void makeFixedDialog(QDialog &dialog)
{
    dialog.setWindowFlags(DialogFlags);
    new DialogFrame(dialog, true);
}

int titleBarWidth(const QWidget &window)
{
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // An icon and up to three buttons, each about two lines of text wide.
    return metrics.horizontalAdvance(window.windowTitle()) + 8 * metrics.height();
}
