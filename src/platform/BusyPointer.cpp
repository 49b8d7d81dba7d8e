/*
 * Counts nested busy requests and pushes or pops the override cursor for each one, but only when a
 * GUI application exists.
 */
#include "platform/BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

void QtBusyPointer::setBusy(bool busy)
{
    if (busy) {
        ++m_depth;
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_depth > 0) {
        --m_depth;
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
}
