#pragma once

#include "app/AppContext.h"

#include <QDateTime>
#include <QString>

#include <functional>

class DataSetSession;

// The File menu's Open, Save, Save As and Export as CSV. They reach the outside
// world through the application's context (file dialogs, message boxes, busy
// pointer, status line) and the data set through the session's data-set
// window.
class DataFileCommands {
public:
    // `now` gives the date and time written into line 3 of a saved file.
    DataFileCommands(
        DataSetSession &session, const AppContext &context, std::function<QDateTime()> now = {});

    // mnuOpen: asks for a file and opens it.
    void open();
    // mnuSave: writes to DataFilePath, or runs Save As when there is none.
    void save();
    // mnuSaveAs: asks for a file name, then saves there.
    void saveAs();
    // mnuExportCsv: writes the open data set's table as CSV to a file chosen in
    // a save dialog, laid out for spreadsheets with the screen's decimal
    // separator (csvLayoutForScreen). A CSV file is not the data file: the data
    // set is not marked saved.
    void exportCsv();

    // Reads the file and opens its data set's windows, reporting every outcome.
    // True when the windows opened (with every row, or the rows before a damaged
    // section).
    bool OpenDataFile(const QString &path);

    static const QString Filter;
    static const QString CsvFilter;

private:
    void saveToPath();
    // The question asked before uncorrected readings are written; false when the
    // user cancelled (the status line then shows `cancelledStatus`).
    bool confirmUncorrected(const QString &cancelledStatus);

    DataSetSession &m_session;
    AppContext m_context;
    std::function<QDateTime()> m_now;
};
