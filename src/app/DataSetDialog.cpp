/*
 * Implements the shared life of a data-set window. It is deleted on close and clears the main
 * window's pointer to it when destroyed. It guards prompts against its own deletion and logs rows
 * in number form. Close requests pass through keepOpenForCommand, then the Close command for
 * window-system closes, then the unsaved-data question and endDataSet.
 */
#include "app/DataSetDialog.h"

#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/MainWindow.h"
#include "app/WindowKind.h"
#include "dataset/DataSetModel.h"

#include <QCloseEvent>
#include <QPointer>

DataSetDialog::DataSetDialog(MainWindow &window, const QString &name)
    : QDialog(&window)
    , m_window(window)
{
    setObjectName(name);
    makeDataSetWindow(*this, window);
    // Because the window is deleted on close, the destructor must clear the main window's pointer.
    setAttribute(Qt::WA_DeleteOnClose);
}

DataSetDialog::~DataSetDialog()
{
    // The main window must not keep pointing at a window that is gone.
    if (m_window.dataSetWindow() == this)
        m_window.setDataSetWindow(nullptr);
}

AppState &DataSetDialog::state() const
{
    return *m_window.context().state;
}

std::optional<PromptAnswer> DataSetDialog::ask(const Prompt &prompt)
{
    // The prompter runs an event loop that may delete this dialog; the QPointer becomes null if
    // so.
    QPointer<DataSetDialog> self(this);
    const PromptAnswer answer = m_window.context().prompter->ask(prompt);
    // After deletion no member may be touched, so the answer is dropped.
    if (!self)
        return std::nullopt;
    return answer;
}

void DataSetDialog::logRow(int row, int columns, const QString &note) const
{
    ActivityLog *log = m_window.context().log;
    if (!log)
        return;
    QStringList cells;
    for (int column = 0; column < columns; ++column)
        cells.append(model().numberForm(row, column));
    log->append(QStringLiteral("row"),
        windowTitle() + QStringLiteral(": row ") + QString::number(row)
            + (note.isEmpty() ? QString() : QLatin1Char(' ') + note) + QStringLiteral(": ")
            + cells.join(QStringLiteral(" | ")));
}

void DataSetDialog::closeEvent(QCloseEvent *event)
{
    if (keepOpenForCommand()) {
        event->ignore();
        return;
    }
    // A close from the window system is refused here and replayed as closeCommand once this
    // handler has returned.
    if (event->spontaneous()) {
        event->ignore();
        QMetaObject::invokeMethod(this, &DataSetDialog::closeCommand, Qt::QueuedConnection);
        return;
    }
    if (!m_window.confirmDiscardUnsavedData()) {
        event->ignore();
        return;
    }
    // The window's own clean-up runs before the data set ends.
    dataSetEnding();
    endDataSet(event);
}

void DataSetDialog::endDataSet(QCloseEvent *event)
{
    m_window.EndDataSet();
    m_window.activateWindow();
    event->accept();
}
