#include "app/TabChain.h"

#include <QWidget>

namespace {
bool takesTab(const QWidget *w)
{
    return w && (w->focusPolicy() & Qt::TabFocus);
}
} // namespace

void setTabChain(const QList<QWidget *> &controls)
{
    // QWidget::setTabOrder ignores a pair with a control that takes no focus,
    // which would leave the next control where it was made.
    QWidget *previous = nullptr;
    for (QWidget *w : controls) {
        if (!takesTab(w))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

QList<QWidget *> tabStopsOf(const QWidget *frame)
{
    QList<QWidget *> stops;
    const QList<QWidget *> children = frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children)
        if (takesTab(w))
            stops.append(w);
    return stops;
}
