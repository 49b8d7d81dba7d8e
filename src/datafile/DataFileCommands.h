#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class MainWindow;

// The File menu's Open, Save and Save As. They reach the outside world through
// the main window's context (file dialogs, message boxes, busy pointer, status
// line) and the data set through the main window's data-set window.
class DataFileCommands {
public:
    // `now` gives the date and time written into line 3 of a saved file.
    explicit DataFileCommands(MainWindow &window, std::function<QDateTime()> now = {});

    // mnuOpen: asks for a file and opens it.
    void open();
    // mnuSave: writes to DataFilePath, or runs Save As when there is none.
    void save();
    // mnuSaveAs: asks for a file name, then saves there.
    void saveAs();

    // Reads the file and opens its data set's windows, reporting every outcome.
    void OpenDataFile(const QString &path);

    static const QString Filter;

private:
    void saveToPath();

    MainWindow &m_window;
    std::function<QDateTime()> m_now;
};
