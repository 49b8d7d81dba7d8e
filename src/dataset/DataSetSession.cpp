/*
 * Gives the rest of the application one view of the open data set. The sensor, path and saved flag
 * are read live from the shared state record, and the rows are reached through the window that
 * open() stores. Each open, mark, close or exit call only sets that pointer or the record and
 * emits the matching signal.
 */
#include "dataset/DataSetSession.h"

#include "app/AppState.h"
#include "dataset/DataSetWindow.h"

DataSetSession::DataSetSession(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{ }

const DataSetModel *DataSetSession::model() const
{
    // With no window stored, whether before open() or after close() or forgetWindow(), there are
    // no rows to hand out.
    return m_window ? &m_window->model() : nullptr;
}

QString DataSetSession::sensor() const
{
    return m_state.ActiveSensor;
}

bool DataSetSession::isSaved() const
{
    return m_state.DataSaved;
}

QString DataSetSession::path() const
{
    return m_state.DataFilePath;
}

void DataSetSession::open(DataSetWindow *window)
{
    m_window = window;
    Q_EMIT opened();
}

void DataSetSession::markChanged()
{
    Q_EMIT changed();
}

void DataSetSession::markSaved(const QString &path)
{
    // The record is written before either signal, so slots of saved and of changed already read
    // the new path and a true saved flag.
    m_state.DataFilePath = path;
    m_state.DataSaved = true;
    Q_EMIT saved();
    Q_EMIT changed();
}

void DataSetSession::close()
{
    m_window = nullptr;
    Q_EMIT closed();
}

void DataSetSession::exit()
{
    Q_EMIT exiting();
}

bool DataSetSession::load(const DataFileContent &content)
{
    // False without calling anything while no opener is installed; otherwise the opener's own
    // answer.
    return m_opener && m_opener(content);
}
