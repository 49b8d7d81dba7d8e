#pragma once

#include "dataset/DataSetWindow.h"
#include "platform/Prompter.h"

#include <QDialog>

#include <optional>

class MainWindow;
class QCloseEvent;
struct AppState;
struct DataFileContent;

// What the windows that own a data set (the measurement windows and the
// drift-test window) do alike: a modeless data-set window owned by the main
// window, deleted on close, that the main window stops pointing at when it
// goes; the prompts that may outlive it; and the end of a Close that ends the
// data set. Each window keeps its own controls and its own rules.
class DataSetDialog : public QDialog, public DataSetWindow {
    Q_OBJECT
public:
    ~DataSetDialog() override;

    // The opening steps, run once the window is shown: the table from
    // `content` when a file is being opened, otherwise (null) a new data set on
    // a freshly reset and zeroed meter; then the data menus. The window keeps
    // nothing of `content` once this returns.
    virtual void openDataSet(const DataFileContent *content) = 0;

    // The window's Close command: closes every window of the data set.
    virtual void closeCommand() = 0;

protected:
    // `name` is the window's objectName.
    DataSetDialog(MainWindow &window, const QString &name);

    AppState &state() const;
    MainWindow &mainWindow() const { return m_window; }

    // Asks through the prompter; none when the window went away meanwhile (the
    // prompt runs an event loop).
    std::optional<PromptAnswer> ask(const Prompt &prompt);

    // Writes data row `row` to the activity log as it now stands, its first
    // `columns` cells in number form after the window's title, so that the log
    // tells which reading went where: "QM5T Batch Lake 7: row 3: S-12 | 25.0".
    // The cells are set apart by " | ": with a decimal comma, ", " would not
    // tell one cell from the next. Called once the change has gone to the
    // recovery copy (dataSetChanged), so that a program ended between the two
    // leaves no row in the log that a restore cannot bring back.
    // A `note` goes after the row number: "row 3 corrected: 50 | 14.0".
    void logRow(int row, int columns, const QString &note = QString()) const;

    // The close steps: a command under way keeps the window (keepOpenForCommand);
    // a close from the window system takes the Close command's way, so the
    // hidden setup dialog closes too and the menus end in their start state;
    // otherwise the unsaved-data question, then dataSetEnding and the end of
    // the data set.
    void closeEvent(QCloseEvent *event) override;
    // Whether a command under way keeps the window open; the window tells the
    // close loop why before it answers true.
    virtual bool keepOpenForCommand() = 0;
    // The window's own clean-up once the data set is to end.
    virtual void dataSetEnding() { }
    // Ends the data set and gives the main window the focus back.
    void endDataSet(QCloseEvent *event);

private:
    MainWindow &m_window;
};
